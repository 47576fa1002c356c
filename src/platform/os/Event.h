#pragma once
// A signal between threads. An auto-reset event lets exactly one wait
// through per Set and clears itself; a manual-reset event stays signalled
// until Reset.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Tessarine::Platform {

class Event {
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    explicit Event(bool manualReset) : m_manualReset(manualReset) {}

    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // True when the event was signalled within the time (0 polls, kInfinite
    // waits without limit); an auto-reset event is cleared by the wait that
    // sees it.
    bool Wait(uint32_t milliseconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
    bool m_manualReset;
};

} // namespace Tessarine::Platform
