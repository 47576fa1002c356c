/*
 * Implements the event as a flag under a mutex with a condition variable: Set raises the flag and
 * wakes waiters, and Wait consumes it for auto-reset events.
 */
#include "platform/os/Event.h"

#include <chrono>

namespace Tessarine::Platform {

void Event::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
    }
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

bool Event::Wait(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto signalled = [this] { return m_signalled; };
    bool result;
    if (milliseconds == kInfinite) {
        m_changed.wait(lock, signalled);
        result = true;
    } else {
        result = m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled);
    }
    // Still under the lock, so no second waiter can see the same signal.
    if (result && !m_manualReset) m_signalled = false;
    return result;
}

} // namespace Tessarine::Platform
