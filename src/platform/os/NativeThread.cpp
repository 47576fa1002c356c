/*
 * Reports and lowers the claims threads make on processors, and runs one body on a pthread whose
 * end others can wait for. Start hands the new thread its own reference to a shared State; Main
 * runs the body there and then marks it finished under the mutex. WaitForExit watches that mark,
 * while Join reaps the pthread itself, so the two may be used together.
 */
#include "platform/os/NativeThread.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Tessarine::Platform {

uint32_t AllowedProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // A failed query answers one processor, so a caller dividing by the result never meets zero.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return 1;
    return uint32_t(std::max(1, CPU_COUNT(&allowed)));
}

bool YieldThisThreadToOthers(bool yield)
{
    // On Linux the nice level is a thread's own (its id as the process).
    const sched_param none{};
    const bool batch = sched_setscheduler(0, yield ? SCHED_BATCH : SCHED_OTHER, &none) == 0;
    // The nice call comes first in the expression so that it is made even when the class change
    // failed.
    return setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), yield ? 19 : 0) == 0 && batch;
}

uint32_t ProcessProcessors()
{
    // Set on the first call; later affinity changes go unseen.
    static const uint32_t processors = AllowedProcessors();
    return processors;
}

struct NativeThread::State {
    std::function<void()> body;
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
};

NativeThread::~NativeThread()
{
    if (m_state && !m_joined) pthread_detach(m_thread);
}

void* NativeThread::Main(void* arg)
{
    // The thread owns one reference to the shared state for its whole life.
    std::unique_ptr<std::shared_ptr<State>> holder(static_cast<std::shared_ptr<State>*>(arg));
    State& state = **holder;
    state.body();
    // Destroys what the body captured before the finish is announced, so a waiter that wakes finds
    // those captures gone.
    state.body = nullptr;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.finished = true;
    }
    state.finishedChanged.notify_all();
    return nullptr;
}

bool NativeThread::Start(std::function<void()> body, size_t stackSize)
{
    if (m_state) return false;
    auto state = std::make_shared<State>();
    state->body = std::move(body);

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setstacksize(&attr, stackSize < kMinimumStackSize ? kMinimumStackSize : stackSize);
    // pthread_create passes only a raw pointer, so the reference travels in a heap-made holder:
    // Main deletes it, or the failure branch below when no thread took it.
    auto* arg = new std::shared_ptr<State>(state);
    pthread_t thread;
    const int result = pthread_create(&thread, &attr, &NativeThread::Main, arg);
    pthread_attr_destroy(&attr);
    if (result != 0) {
        delete arg;
        return false;
    }
    m_thread = thread;
    m_state = std::move(state);
    m_joined = false;
    return true;
}

void NativeThread::Join()
{
    if (!m_state || m_joined) return;
    pthread_join(m_thread, nullptr);
    m_joined = true;
}

bool NativeThread::WaitForExit(uint32_t milliseconds) const
{
    if (!m_state) return true;
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (milliseconds == kInfinite) {
        // The predicate is tested before sleeping, so a body that ended earlier is not missed.
        m_state->finishedChanged.wait(lock, [this] { return m_state->finished; });
        return true;
    }
    return m_state->finishedChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                             [this] { return m_state->finished; });
}

} // namespace Tessarine::Platform
