#pragma once
// The capture system's objects as the capture handlers and the transform
// filter see them: reference-counted graph objects, the media control, the
// capture device filters, the filter graph, buffer allocators and media
// samples. A capture system plugs in by implementing them; on Linux there
// is none, and only tests make them.

#include "core/video/CaptureMediaType.h"

#include <cstdint>

namespace Tessarine::TessarineVideo {

class BaseTransformVideoFilter;

class CaptureGraphObject {
public:
    virtual ~CaptureGraphObject() = default;
    // Drops one reference; answers the references left.
    virtual uint32_t Release() = 0;
};

class CaptureMediaControl : public CaptureGraphObject {
public:
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // The graph has reached a settled state and can be stopped.
    virtual bool IsReady() = 0;
};

class CaptureDeviceFilter : public CaptureGraphObject {
public:
    virtual void Pause() = 0;
};

class CaptureFilterGraph : public CaptureGraphObject {
public:
    virtual void RemoveFilter(BaseTransformVideoFilter* filter) = 0;
};

class CaptureAllocator {
public:
    virtual ~CaptureAllocator() = default;
    // Asks for buffers; fills what was granted and answers a result code.
    virtual int32_t SetProperties(const AllocatorRequest& asked, AllocatorRequest* granted) = 0;
};

// One buffer travelling through the graph. Flag queries answer Ok (set),
// False (clear) or a failure code.
class CaptureMediaSample {
public:
    virtual ~CaptureMediaSample() = default;
    virtual uint8_t* GetPointer() = 0;
    // False when the sample carries no such times.
    virtual bool GetTime(int64_t* start, int64_t* end) = 0;
    virtual void SetTime(const int64_t* start, const int64_t* end) = 0;
    virtual bool GetMediaTime(int64_t* start, int64_t* end) = 0;
    virtual void SetMediaTime(const int64_t* start, const int64_t* end) = 0;
    virtual int32_t IsSyncPoint() = 0;
    virtual void SetSyncPoint(bool set) = 0;
    // A copy the caller frees, or null when the type did not change.
    virtual MediaTypeRecord* GetMediaType() = 0;
    virtual void SetMediaType(const MediaTypeRecord* type) = 0;
    virtual int32_t IsPreroll() = 0;
    virtual void SetPreroll(bool set) = 0;
    virtual int32_t IsDiscontinuity() = 0;
    virtual void SetDiscontinuity(bool set) = 0;
    virtual int32_t GetActualDataLength() = 0;
    virtual void SetActualDataLength(int32_t length) = 0;
};

} // namespace Tessarine::TessarineVideo
