/*
 * Queues blocks for one background thread, which starts with the first hand-over and calls each
 * block's release function. ReleaseLater passes blocks to a single static releaser, whose mutex
 * guards the queue, the stop flag and the start of the thread. Once that static is destroyed, a
 * flag outside it makes later calls release on the spot.
 */
#include "platform/os/DeferredRelease.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Tessarine::Platform {

namespace {

// Set once the releaser is gone (at exit): blocks are then released where
// they are handed over.
constinit std::atomic<bool> g_releaserGone{false};

class BlockReleaser {
public:
    BlockReleaser() = default;
    BlockReleaser(const BlockReleaser&) = delete;
    BlockReleaser& operator=(const BlockReleaser&) = delete;

    ~BlockReleaser()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable()) m_thread.join();
        for (const Pending& pending : m_pending) pending.release(pending.block);
        m_pending.clear();
        g_releaserGone.store(true);
    }

    void Release(void* block, void (*release)(void*))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        bool queued = false;
        if (!m_stopping) {
            try {
                // Started under the lock, so two first callers cannot both create the thread.
                if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
                m_pending.push_back({block, release});
                queued = true;
            } catch (...) {
                // No thread or no room in the queue: released here instead.
            }
        }
        // The release below runs without the mutex, so a slow one does not hold up other callers.
        lock.unlock();
        if (queued) {
            m_wake.notify_one();
        } else {
            release(block);
        }
    }

private:
    struct Pending {
        void* block;
        void (*release)(void*);
    };

    void Run()
    {
        std::vector<Pending> taken;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
            // The wait ends with an empty queue only when stopping, so blocks queued before the
            // stop are still released.
            if (m_pending.empty()) return;
            // The swap empties the queue at once; callers wait for the swap, not for the frees.
            taken.swap(m_pending);
            lock.unlock();
            for (const Pending& pending : taken) pending.release(pending.block);
            taken.clear();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Pending> m_pending;
    std::thread m_thread;
    bool m_stopping = false;
};

BlockReleaser& Releaser()
{
    static BlockReleaser releaser;
    return releaser;
}

} // namespace

void ReleaseLater(void* block, void (*release)(void*))
{
    if (!block || !release) return;
    if (g_releaserGone.load()) {
        release(block);
        return;
    }
    Releaser().Release(block, release);
}

} // namespace Tessarine::Platform
