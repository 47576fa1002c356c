#pragma once
// An event for threads that only signal each other: Set wakes a Wait; an
// auto-reset event lets one wait through per Set, a manual-reset one stays
// signalled until Reset. A closed event never signals.

#include <cstdint>

namespace Tessarine::Platform {
class Event;
} // namespace Tessarine::Platform

namespace Tessarine::Core {

class SyncEvent {
public:
    explicit SyncEvent(bool manualReset);
    ~SyncEvent();

    SyncEvent(const SyncEvent&) = delete;
    SyncEvent& operator=(const SyncEvent&) = delete;

    // Non-zero when an open event was closed, 0 when it was closed already.
    int32_t Close();
    void Set();
    void Reset();
    // Waits without limit, or only polls; true when the event was signalled.
    bool Wait(bool infinite);

private:
    Platform::Event* m_event;
};

} // namespace Tessarine::Core
