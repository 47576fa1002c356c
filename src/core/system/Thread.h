#pragma once
// Base of every long-running worker. A subclass fills Run; the owner calls
// Start, later RequestStop and Join, and only then deletes the object.
//
// Run loops until IsStopRequested(), sleeping between turns or waiting on
// the stop event (WaitForStopEvent), which RequestStop ends at once. The
// stop event resets itself: one wait consumes the signal, so the flag is
// what Run tests to leave its loop. Data shared with the owner is touched
// between Lock and Unlock, which take the lock only once the thread has
// started. A Thread runs at most once: the flag is never cleared.

#include <atomic>
#include <cstdint>

namespace Tessarine::Platform {
class CriticalSection;
class Event;
class NativeThread;
} // namespace Tessarine::Platform

namespace Tessarine::Core {

class Thread {
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    Thread();
    // Joins a thread that is still running (after asking it to stop and
    // logging the misuse): the body must never outlive the object.
    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The thread body.
    virtual void Run() = 0;

    // Starts the thread once; later calls do nothing and return true. False
    // (with a log record) when the system refuses a thread.
    bool Start();
    // Signals the stop event and sets the stop flag; true.
    bool RequestStop();
    // Waits until Run has returned; returns at once when never started. True.
    bool Join();
    // True when never started or Run has returned within the time.
    bool WaitForExit(uint32_t milliseconds);
    // The shared-data lock, taken only once the thread has started; true.
    bool Lock();
    bool Unlock();

    bool IsStopRequested() const { return m_stopRequested.load(std::memory_order_acquire) != 0; }
    bool IsStarted() const { return m_thread != nullptr; }

protected:
    // Waits on the stop event; true when it was signalled within the time.
    bool WaitForStopEvent(uint32_t milliseconds);

private:
    Platform::NativeThread* m_thread = nullptr; // null until Start
    Platform::CriticalSection* m_lock;
    Platform::Event* m_stopEvent; // auto-reset
    std::atomic<int32_t> m_stopRequested{0};
};

} // namespace Tessarine::Core
