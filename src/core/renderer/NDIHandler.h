#pragma once
// The NDI layer's device-independent handler: the senders, the receivers and
// the sources found on the network. It is the only place that would talk to
// an NDI runtime; on this platform there is none, so the binding is inert:
// Initialise succeeds but leaves the handler unavailable, and every sender or
// receiver lookup answers none. Render thread only.

#include "core/system/DynamicArray.h"
#include "core/system/Thread.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Tessarine::Core {

class NDITexture;

struct NDISourceEntry {
    std::string m_name;
    std::string m_address;
};

struct NDISenderRecord {
    std::string m_name;
    void* m_binding = nullptr;
    uint8_t* m_frameBuffers[3] = {nullptr, nullptr, nullptr};
    uint32_t m_nextBuffer = 0;
};

class NDIReceiverThread;

struct NDIFrameSlot {
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_binding[3] = {0, 0, 0};
    const uint8_t* m_pixels = nullptr; // rows of width x 4 bytes
    NDITexture* m_textureSet = nullptr;
    bool m_uploaded = false;
};

struct NDIReceiverRecord {
    NDIReceiverRecord();
    ~NDIReceiverRecord();
    NDIReceiverRecord(const NDIReceiverRecord&) = delete;
    NDIReceiverRecord& operator=(const NDIReceiverRecord&) = delete;

    std::string m_sourceName;
    std::string m_sourceAddress;
    NDIFrameSlot m_slots[2];
    uint32_t m_binding = 0;
    std::atomic<uint32_t> m_currentSlot{0};
    NDIReceiverThread* m_thread = nullptr;
};

// Lists the network's sources. Without a runtime its run returns at once.
class NDIFindSourcesThread : public Thread {
public:
    void Run() override {}
    std::atomic<bool> m_refreshRequested{true};
};

// Serves one sender; loops until told to stop.
class NDISenderThread : public Thread {
public:
    void Run() override;
};

// Serves one receiver; loops until told to stop, idling while paused.
class NDIReceiverThread : public Thread {
public:
    void Run() override;
    std::atomic<bool> m_paused{true};
};

class NDIHandler {
public:
    static constexpr const char* kDefaultSenderName = "Orvane NDI Sender";

    NDIHandler();
    virtual ~NDIHandler();
    NDIHandler(const NDIHandler&) = delete;
    NDIHandler& operator=(const NDIHandler&) = delete;

    // Prepares the runtime binding. True; with the inert binding the handler
    // stays unavailable.
    bool Initialise();
    bool IsAvailable() const { return m_available && m_runtimeInstance != 0; }

    // None when unavailable, for an empty name, or when the runtime refuses.
    NDISenderRecord* FindOrCreateSender(const std::string& name, uint32_t width, uint32_t height);
    // None when unavailable or both texts are empty; a source not found on
    // the network asks the finder to look again.
    NDIReceiverRecord* FindOrCreateReceiver(const std::string& sourceName, const std::string& sourceAddress);
    const NDISourceEntry* FindSource(const std::string& sourceName, const std::string& sourceAddress);
    int32_t GetSourceCount() const { return m_sources.GetCount(); }
    const NDISourceEntry* GetSource(int32_t index) const;

    const std::string& GetSenderName() const { return m_senderName; }
    bool IsSenderEnabled() const { return m_senderEnabled; }
    int32_t GetReceiverCount() const { return m_receivers.GetCount(); }
    NDIReceiverRecord* GetReceiver(int32_t index) const;

protected:
    // The runtime's side of creating a sender or a receiver; the inert
    // binding refuses both.
    virtual bool BindSender(NDISenderRecord& sender, uint32_t width, uint32_t height);
    virtual bool BindReceiver(NDIReceiverRecord& receiver, const NDISourceEntry& source);

    DynamicArray<NDISourceEntry> m_sources;
    DynamicArray<NDIReceiverRecord*> m_receivers;
    DynamicArray<NDISenderRecord*> m_senders;
    std::string m_senderName;
    uint32_t m_runtimeInstance = 0;
    bool m_available = false;
    bool m_senderEnabled = false;
    NDIFindSourcesThread* m_finder = nullptr;
};

} // namespace Tessarine::Core
