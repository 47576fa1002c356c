#pragma once
// The worker of a stream prefetcher: takes queued cache frames one at a time
// and decodes them outside the lock, until told to quit.

#include "core/system/Thread.h"

#include <atomic>

namespace Tessarine::Platform { class Event; }

namespace Tessarine::Core {

class StreamPrefetcher;

class StreamPrefetcherThread : public Thread {
public:
    explicit StreamPrefetcherThread(StreamPrefetcher* prefetcher);
    ~StreamPrefetcherThread() override;

    void Run() override;

    // Tells the loop to end after its current turn.
    void Quit() { m_quit.store(true, std::memory_order_release); }
    // Signalled after every decode, and by the owner when work is queued.
    Platform::Event& GetDecodedEvent() { return *m_decodedEvent; }
    Platform::Event& GetWorkEvent() { return *m_workEvent; }

private:
    StreamPrefetcher* m_prefetcher;
    std::atomic<bool> m_quit{false};
    Platform::Event* m_decodedEvent; // auto-reset
    Platform::Event* m_workEvent;    // auto-reset
};

} // namespace Tessarine::Core
