#pragma once
// The web control page: a browser loads a small web application from the
// engine ("/", "/index.html", "/gui.css", "/gui.js", "/oo.js", "/misc.js",
// embedded at build time), which asks "./control" for the current
// document's exposed properties and shows one control per property; each
// change comes back as "./control?uid=ID&value=TEXT" and is applied to the
// document at the next frame.
//
// Threads: requests arrive on the server's connection threads, the document
// belongs to the main thread. Requests only queue values and transport
// actions; the description of the controls is built by the main thread in
// ApplyQueuedValues (between frames) for the requests waiting for it. A
// request that waits longer than the wait limit (no frames) gets no answer.

#include "core/system/WebServer2.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Document;

class WebGui : public Core::WebServer2 {
public:
    enum TransportAction : int32_t { kNoAction = 0, kPlay = 1, kPause = 2, kRewind = 3 };
    static constexpr uint32_t kDefaultDescriptionWaitMs = 5000;

    WebGui();
    // Stops serving before the queues go.
    ~WebGui() override;

    bool GetFile(const char* path, const char*& data, int32_t& size, std::string& contentType) override;
    std::string HandleQuery(const std::string& path) override;

    // Main thread, once a frame: every queued value goes, in order, to the
    // exposed entry of that unique id in every live document; then the
    // description of the controls is built when a request waits for it.
    void ApplyQueuedValues();
    // The last queued action (kNoAction when none); the queue is emptied.
    int32_t TakeTransportAction();
    bool HasQueuedValues() const;
    bool HasTransportActions() const;

    // How long a request waits for the main thread's description.
    void SetDescriptionWait(uint32_t milliseconds) { m_descriptionWaitMs = milliseconds; }

    // The JSON description of the document's controls; "" without a
    // document or when it has no scenes. Main thread.
    static std::string DescribeControls(const Document* document);

private:
    struct QueuedValue {
        std::string m_uniqueId;
        std::string m_value;
    };

    std::string WaitForDescription();

    mutable std::mutex m_lock;
    std::condition_variable m_descriptionReady;
    std::vector<QueuedValue> m_queuedValues;
    std::vector<int32_t> m_transportActions;
    uint64_t m_descriptionsWanted = 0;
    uint64_t m_descriptionsMade = 0;
    std::string m_description;
    bool m_closing = false;
    uint32_t m_descriptionWaitMs = kDefaultDescriptionWaitMs;
};

} // namespace Tessarine::FXBase
