#include "core/system/Thread.h"

#include "core/system/LogMessage.h"
#include "platform/os/CriticalSection.h"
#include "platform/os/Event.h"
#include "platform/os/NativeThread.h"

namespace Tessarine::Core {

namespace {
const char* const kThreadSource = "System\\Thread";
} // namespace

Thread::Thread() : m_lock(new Platform::CriticalSection), m_stopEvent(new Platform::Event(false)) {}

Thread::~Thread()
{
    if (m_thread && !m_thread->WaitForExit(0)) {
        TESS_LOG(2, kThreadSource, "false") << "thread destroyed while running; stopping it";
        RequestStop();
    }
    if (m_thread) m_thread->Join();
    delete m_thread;
    delete m_lock;
    delete m_stopEvent;
}

bool Thread::Start()
{
    if (m_thread) return true;
    // Known as started before the worker runs, so that its first Lock is a
    // real one.
    m_thread = new Platform::NativeThread;
    if (!m_thread->Start([this] { Run(); }, Platform::NativeThread::kMinimumStackSize)) {
        delete m_thread;
        m_thread = nullptr;
        TESS_LOG(2, kThreadSource, "false") << "unable to create thread";
        return false;
    }
    return true;
}

bool Thread::RequestStop()
{
    // The flag first: a worker woken by the event must already see it, or it
    // would take the (auto-reset) event, find no request and wait forever.
    m_stopRequested.store(1, std::memory_order_release);
    m_stopEvent->Set();
    return true;
}

bool Thread::Join()
{
    if (m_thread) m_thread->Join();
    return true;
}

bool Thread::WaitForExit(uint32_t milliseconds)
{
    if (!m_thread) return true;
    return m_thread->WaitForExit(milliseconds == kInfinite ? Platform::NativeThread::kInfinite : milliseconds);
}

bool Thread::Lock()
{
    if (m_thread) m_lock->Enter();
    return true;
}

bool Thread::Unlock()
{
    if (m_thread) m_lock->Leave();
    return true;
}

bool Thread::WaitForStopEvent(uint32_t milliseconds)
{
    return m_stopEvent->Wait(milliseconds == kInfinite ? Platform::Event::kInfinite : milliseconds);
}

} // namespace Tessarine::Core
