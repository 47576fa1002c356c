/*
 * Lets readers wait on a block's progress while one writer fills it. Publish and Finish change the
 * atomics under the mutex and then notify; WaitFor tries them without the lock before it sleeps.
 */
#include "core/system/MemFill.h"

#include <algorithm>
#include <utility>

namespace Tessarine::Core {

void MemFill::Publish(uint64_t end)
{
    {
        // Without the lock, a reader between its check and its sleep would miss the notification.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_written.store(std::min(end, m_size), std::memory_order_release);
    }
    m_changed.notify_all();
}

void MemFill::Finish(bool ok, bool quit, uint64_t stoppedAt)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = !ok && quit;
        m_stoppedAt = stoppedAt;
        if (ok) m_written.store(m_size, std::memory_order_release);
        // Stored last: a reader that sees Failed also sees the plain fields set above.
        m_state.store(ok ? State::Whole : State::Failed, std::memory_order_release);
    }
    m_changed.notify_all();
}

bool MemFill::WaitFor(uint64_t end)
{
    end = std::min(end, m_size);
    // Bytes short of the end are there once written; the last one only
    // once the whole block checked out.
    const auto answered = [&](bool& answer) {
        const State state = m_state.load(std::memory_order_acquire);
        // With size 100 and all 100 bytes published, WaitFor(99) is true but WaitFor(100) still
        // waits for Finish.
        if (state != State::Writing) answer = state == State::Whole;
        else if (end < m_size && m_written.load(std::memory_order_acquire) >= end) answer = true;
        else return false;
        return true;
    };
    bool answer = false;
    // The writer's pieces are large: most waits find their bytes there.
    if (answered(answer)) return answer;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return answered(answer); });
    return answer;
}

void MemFill::Cancel()
{
    m_cancelled.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_state.load(std::memory_order_acquire) != State::Writing; });
}

bool MemFill::SayFailure()
{
    if (WaitWhole()) return false;
    // The exchange empties m_note, so a second call says nothing.
    if (std::function<void(const MemFill&)> note = std::exchange(m_note, nullptr)) note(*this);
    return true;
}

} // namespace Tessarine::Core
