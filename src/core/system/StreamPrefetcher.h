#pragma once
// Decodes the frames of a stream ahead of use on one worker thread into a
// small set of cache frames. A derived class makes its cache frames, sets the
// frame count and then calls Start; the main thread asks for frames with
// RequestFrames and takes a decoded one with FetchFrame, which uploads it.
//
//   prefetcher.RequestFrames(n, 2);            // n and the one after it
//   int32_t slot = prefetcher.FetchFrame(n, true);
//   if (slot >= 0) draw(prefetcher.GetCacheFrame(slot));
//
// Frame indices wrap at the frame count when frames are requested. The lock
// of the worker guards the states, ages and the queue; a cache frame being
// decoded is touched only by the worker until it is marked decoded.

#include "core/system/DynamicArray.h"

#include <cstdint>

namespace Tessarine::Core {

class BaseStreamCacheFrame;
class StreamPrefetcherThread;

class StreamPrefetcher {
public:
    StreamPrefetcher() = default;
    // Stops the worker and deletes the cache frames. A derived class whose
    // DecodeFrame uses its own members calls Stop in its own destructor.
    virtual ~StreamPrefetcher();
    StreamPrefetcher(const StreamPrefetcher&) = delete;
    StreamPrefetcher& operator=(const StreamPrefetcher&) = delete;

    // Ends the worker (waiting for it) and deletes every cache frame;
    // nothing without a worker.
    virtual void Stop();
    // Worker thread: decodes the frame into the cache frame's mapped memory.
    // False when the frame could not be read or decoded.
    virtual bool DecodeFrame(BaseStreamCacheFrame* cacheFrame, int32_t frame) = 0;
    // Main thread, right after a cache frame's upload.
    virtual void FinishFrame(BaseStreamCacheFrame* cacheFrame) { (void)cacheFrame; }

    // Creates and starts the worker; the cache frames must exist.
    bool Start();

    // Queues the frames first .. first + count - 1 (modulo the frame count,
    // at most one per cache frame) that no cache frame holds yet.
    void RequestFrames(uint32_t first, uint32_t count);
    // The cache frame holding the frame, uploaded, or -1: when no cache frame
    // holds it, when it is still being decoded and wait is false, or when its
    // decode failed (the caller keeps showing what it showed before).
    int32_t FetchFrame(uint32_t frame, bool wait);

    int32_t GetFrameCount() const { return m_frameCount; }
    uint32_t GetCacheFrameCount() const { return uint32_t(m_cacheFrames.GetCount()); }
    BaseStreamCacheFrame* GetCacheFrame(uint32_t index) const;
    StreamPrefetcherThread* GetThread() const { return m_thread; }

protected:
    friend class StreamPrefetcherThread;

    // Worker: the first queued cache-frame index, removed, or -1.
    int32_t TakeQueued();

    int32_t m_frameCount = 0;
    DynamicArray<BaseStreamCacheFrame*> m_cacheFrames;
    StreamPrefetcherThread* m_thread = nullptr;
    DynamicArray<int32_t> m_queue;
};

} // namespace Tessarine::Core
