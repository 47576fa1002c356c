#pragma once
// One cache frame of a stream prefetcher: the resources one decoded frame of
// a stream lives in, with the frame it holds, its age and its state. The
// main thread maps it before it is queued and uploads it once decoded; in
// between only the prefetcher's worker writes into it.

#include <cstdint>

namespace Tessarine::Core {

class BaseStreamCacheFrame {
public:
    enum State : int32_t {
        StateIdle = 0,
        StateQueued = 1,
        StateDecoding = 2,
        StateDecoded = 3,
    };
    static constexpr int32_t MaxAge = 1000;

    BaseStreamCacheFrame() = default;
    virtual ~BaseStreamCacheFrame() = default;
    BaseStreamCacheFrame(const BaseStreamCacheFrame&) = delete;
    BaseStreamCacheFrame& operator=(const BaseStreamCacheFrame&) = delete;

    // Main thread, when the frame is queued: makes the frame's memory
    // writable for the decoder.
    virtual bool Map() = 0;
    // Main thread, when a decoded frame is fetched: hands the decoded memory
    // to its consumer.
    virtual bool Upload() = 0;

    int32_t m_frameIndex = -1;
    int32_t m_age = MaxAge;
    int32_t m_state = StateIdle;
    // Set by the worker when the last decode into this frame failed.
    bool m_decodeFailed = false;
};

} // namespace Tessarine::Core
