#pragma once
// One operating-system thread running a body once. Stacks are never smaller
// than kMinimumStackSize, whatever the caller asks for: Linux code paths
// (the C library, the GL driver) need far more than a few dozen kilobytes.
//
// The body's end is observable from any thread (WaitForExit); Join waits for
// it and reaps the thread. A thread neither joined nor detached when the
// object dies is detached: its bookkeeping is shared with the running body,
// so the body never touches freed memory of this object.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <pthread.h>

namespace Tessarine::Platform {

// The processors this process may run on (its affinity), at least one.
uint32_t AllowedProcessors();
// AllowedProcessors as the process first asked it: work that two calls must
// split alike (a result sized by its parts, then the parts' work) splits by
// this for the process's whole life.
uint32_t ProcessProcessors();
// With yield, lets the calling thread run only where no other thread wants
// the processor (the scheduler's batch class, the lowest nice level): work
// that may fill idle processors but must not slow the thread it works
// beside; without, puts it back among the others. False when the system
// refused (a process without the right to raise a thread's priority keeps
// it low).
bool YieldThisThreadToOthers(bool yield);

class NativeThread {
public:
    static constexpr size_t kMinimumStackSize = size_t(1) << 20;
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    NativeThread() = default;
    ~NativeThread();

    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;

    // Runs the body on a new thread. False when the system refuses a thread,
    // or when this object has started one already.
    bool Start(std::function<void()> body, size_t stackSize = kMinimumStackSize);
    bool IsStarted() const { return m_state != nullptr; }
    // Waits until the body has returned and reaps the thread; returns at
    // once when nothing was started or the thread was joined already.
    void Join();
    // True when nothing was started or the body has returned within the time
    // (kInfinite waits without limit).
    bool WaitForExit(uint32_t milliseconds) const;

private:
    struct State;
    static void* Main(void* arg);

    std::shared_ptr<State> m_state;
    pthread_t m_thread{};
    bool m_joined = false;
};

} // namespace Tessarine::Platform
