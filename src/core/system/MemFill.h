#pragma once
// A memory block still being written by another thread (an archive entry
// inflated while its reader reads it): how many of its first bytes are
// written, published by the writer as it goes, and the waits of its
// readers. The writer ends with Finish (the bytes whole and checked, or
// not); a reader that waits for bytes never written is woken with false.
// A reader that gives up early asks the writer to stop (Cancel), and the
// block's owner waits for the writer to leave the block before freeing it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Tessarine::Core {

class MemFill {
public:
    // The block's whole size; what went wrong, for the reader to say.
    explicit MemFill(uint64_t size) : m_size(size) {}

    MemFill(const MemFill&) = delete;
    MemFill& operator=(const MemFill&) = delete;

    uint64_t Size() const { return m_size; }

    // ---- the writer ----

    // The first `end` bytes are written.
    void Publish(uint64_t end);
    // The writer has left the block: the bytes are whole and checked (ok),
    // or they never will be (a damaged entry, a quit request: stoppedAt is
    // how far the writing came).
    void Finish(bool ok, bool quit = false, uint64_t stoppedAt = 0);
    // A reader gave up: the writer stops at its next piece.
    bool Cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // ---- the readers ----

    // Waits until the first `end` bytes are written (at most the size);
    // false once the block failed, whether those bytes came or not, so that
    // a reader never goes on over bytes of a failed entry.
    bool WaitFor(uint64_t end);
    // Waits for the writer's end: true when the block came whole and
    // checked.
    bool WaitWhole() { return WaitFor(m_size); }
    // Asks the writer to stop, and waits for it to leave the block.
    void Cancel();
    // After a false wait: whether a quit request stopped the writing, and
    // how far it came.
    bool StoppedByQuit() const { return m_quit; }
    uint64_t GetStoppedAt() const { return m_stoppedAt; }
    // What a reader says of a failed block, as whoever handed the stream
    // over words it (set before the stream is given).
    void SetFailureNote(std::function<void(const MemFill&)> note) { m_note = std::move(note); }
    // Waits for the writer's end: false when the block came whole; else the
    // note is said (the first time) and the answer is true.
    bool SayFailure();

private:
    enum class State : uint8_t { Writing, Whole, Failed };

    const uint64_t m_size;
    std::atomic<uint64_t> m_written{0};
    std::atomic<State> m_state{State::Writing};
    std::atomic<bool> m_cancelled{false};
    bool m_quit = false;
    uint64_t m_stoppedAt = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void(const MemFill&)> m_note;
};

} // namespace Tessarine::Core
