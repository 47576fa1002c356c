#include "core/system/StreamPrefetcher.h"

#include "core/system/BaseStreamCacheFrame.h"
#include "core/system/LogMessage.h"
#include "core/system/StreamPrefetcherThread.h"
#include "platform/os/Event.h"
#include "core/system/OwnedPointers.h"

#include <algorithm>

namespace Tessarine::Core {

namespace {
// How long a waiting fetch sleeps between looks at the frame's state.
constexpr uint32_t FetchWaitMilliseconds = 1;
} // namespace

StreamPrefetcher::~StreamPrefetcher()
{
    StreamPrefetcher::Stop();
}

void StreamPrefetcher::Stop()
{
    if (m_thread) {
        m_thread->Quit();
        m_thread->RequestStop();
        m_thread->Join();
        delete m_thread;
        m_thread = nullptr;
    }
    // Cache frames made for a prefetcher that never started go as well.
    Core::DeleteOwned(m_cacheFrames);
    m_cacheFrames.SetCount(0);
    m_queue.SetCount(0);
}

bool StreamPrefetcher::Start()
{
    if (m_thread) return true;
    m_thread = new StreamPrefetcherThread(this);
    if (!m_thread->Start()) {
        delete m_thread;
        m_thread = nullptr;
        return false;
    }
    return true;
}

BaseStreamCacheFrame* StreamPrefetcher::GetCacheFrame(uint32_t index) const
{
    return index < uint32_t(m_cacheFrames.GetCount()) ? m_cacheFrames[int32_t(index)] : nullptr;
}

int32_t StreamPrefetcher::TakeQueued()
{
    const int32_t count = m_queue.GetCount();
    if (count == 0) return -1;
    int32_t* items = m_queue.GetItems();
    const int32_t first = items[0];
    std::copy(items + 1, items + count, items);
    m_queue.SetCount(count - 1);
    return first;
}

void StreamPrefetcher::RequestFrames(uint32_t first, uint32_t count)
{
    if (!m_thread) return;
    const int32_t cacheFrames = m_cacheFrames.GetCount();
    if (m_frameCount <= 0 || cacheFrames == 0) return;
    const uint32_t wanted = std::min(count, uint32_t(cacheFrames));
    const uint32_t frameCount = uint32_t(m_frameCount);
    bool missing = false;

    m_thread->Lock();
    // Frames already held stay young.
    for (uint32_t i = 0; i < wanted; ++i) {
        const int32_t frame = int32_t((uint64_t(first) + i) % frameCount);
        for (BaseStreamCacheFrame* cacheFrame : m_cacheFrames)
            if (cacheFrame->m_frameIndex == frame) cacheFrame->m_age = 0;
    }
    // Frames not held take the oldest idle or decoded cache frame.
    for (uint32_t i = 0; i < wanted; ++i) {
        const int32_t frame = int32_t((uint64_t(first) + i) % frameCount);
        bool held = false;
        for (BaseStreamCacheFrame* cacheFrame : m_cacheFrames)
            if (cacheFrame->m_frameIndex == frame) held = true;
        if (held) continue;
        missing = true;
        int32_t reuse = -1;
        for (int32_t c = 0; c < cacheFrames; ++c) {
            const BaseStreamCacheFrame* candidate = m_cacheFrames[c];
            if (candidate->m_state != BaseStreamCacheFrame::StateIdle &&
                candidate->m_state != BaseStreamCacheFrame::StateDecoded)
                continue;
            if (reuse < 0 || candidate->m_age > m_cacheFrames[reuse]->m_age) reuse = c;
        }
        if (reuse < 0) reuse = 0;
        BaseStreamCacheFrame* cacheFrame = m_cacheFrames[reuse];
        if (cacheFrame->m_state != BaseStreamCacheFrame::StateIdle &&
            cacheFrame->m_state != BaseStreamCacheFrame::StateDecoded)
            continue;
        cacheFrame->m_age = 0;
        cacheFrame->m_state = BaseStreamCacheFrame::StateQueued;
        cacheFrame->m_frameIndex = frame;
        cacheFrame->m_decodeFailed = false;
        cacheFrame->Map();
        m_queue.PushBack(reuse);
    }
    for (BaseStreamCacheFrame* cacheFrame : m_cacheFrames) {
        if (cacheFrame->m_state == BaseStreamCacheFrame::StateIdle ||
            cacheFrame->m_state == BaseStreamCacheFrame::StateDecoded)
            cacheFrame->m_age = std::min(cacheFrame->m_age + 1, BaseStreamCacheFrame::MaxAge);
    }
    m_thread->Unlock();

    if (missing) m_thread->GetWorkEvent().Set();
}

int32_t StreamPrefetcher::FetchFrame(uint32_t frame, bool wait)
{
    if (!m_thread) return -1;
    RequestFrames(frame, 1);

    int32_t index = -1;
    m_thread->Lock();
    for (int32_t c = 0; c < m_cacheFrames.GetCount(); ++c)
        if (m_cacheFrames[c]->m_frameIndex >= 0 && uint32_t(m_cacheFrames[c]->m_frameIndex) == frame) index = c;
    m_thread->Unlock();
    if (index < 0) {
        TESS_LOG(1, "System\\StreamPrefetcher", "") << "couldnt fetch";
        return -1;
    }

    BaseStreamCacheFrame* cacheFrame = m_cacheFrames[index];
    for (;;) {
        m_thread->Lock();
        const int32_t state = cacheFrame->m_state;
        m_thread->Unlock();
        if (state == BaseStreamCacheFrame::StateIdle || state == BaseStreamCacheFrame::StateDecoded) break;
        if (!wait) return -1;
        m_thread->GetDecodedEvent().Wait(FetchWaitMilliseconds);
    }

    if (cacheFrame->m_state == BaseStreamCacheFrame::StateDecoded) {
        if (cacheFrame->m_decodeFailed) {
            // Nothing usable arrived: the frame is given up (a later request
            // tries again) and the caller keeps the frame it showed before.
            m_thread->Lock();
            cacheFrame->m_state = BaseStreamCacheFrame::StateIdle;
            cacheFrame->m_frameIndex = -1;
            cacheFrame->m_age = BaseStreamCacheFrame::MaxAge;
            cacheFrame->m_decodeFailed = false;
            m_thread->Unlock();
            return -1;
        }
        cacheFrame->Upload();
        FinishFrame(cacheFrame);
        m_thread->Lock();
        cacheFrame->m_state = BaseStreamCacheFrame::StateIdle;
        cacheFrame->m_age = 0;
        m_thread->Unlock();
    }
    return index;
}

} // namespace Tessarine::Core
