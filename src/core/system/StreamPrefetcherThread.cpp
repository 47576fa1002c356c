#include "core/system/StreamPrefetcherThread.h"

#include "core/system/BaseStreamCacheFrame.h"
#include "core/system/StreamPrefetcher.h"
#include "platform/os/Event.h"

#include <chrono>
#include <thread>

namespace Tessarine::Core {

namespace {
// How long an idle worker waits for new work before it looks again.
constexpr uint32_t IdleWaitMilliseconds = 2;
} // namespace

StreamPrefetcherThread::StreamPrefetcherThread(StreamPrefetcher* prefetcher)
    : m_prefetcher(prefetcher), m_decodedEvent(new Platform::Event(false)), m_workEvent(new Platform::Event(false))
{
}

StreamPrefetcherThread::~StreamPrefetcherThread()
{
    // The thread must have ended before its events go.
    Quit();
    RequestStop();
    Join();
    delete m_decodedEvent;
    delete m_workEvent;
}

void StreamPrefetcherThread::Run()
{
    while (!m_quit.load(std::memory_order_acquire)) {
        if (!m_prefetcher || IsStopRequested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(IdleWaitMilliseconds));
            continue;
        }
        BaseStreamCacheFrame* cacheFrame = nullptr;
        int32_t frame = -1;
        Lock();
        const int32_t index = m_prefetcher->TakeQueued();
        if (index >= 0) {
            cacheFrame = m_prefetcher->m_cacheFrames[index];
            cacheFrame->m_state = BaseStreamCacheFrame::StateDecoding;
            frame = cacheFrame->m_frameIndex;
        }
        Unlock();
        if (!cacheFrame) {
            // Nothing queued: wait for the owner's signal (or look again soon).
            m_workEvent->Wait(IdleWaitMilliseconds);
            continue;
        }
        const bool decoded = m_prefetcher->DecodeFrame(cacheFrame, frame);
        Lock();
        cacheFrame->m_decodeFailed = !decoded;
        cacheFrame->m_state = BaseStreamCacheFrame::StateDecoded;
        Unlock();
        m_decodedEvent->Set();
    }
}

} // namespace Tessarine::Core
