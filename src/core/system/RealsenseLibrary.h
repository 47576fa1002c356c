#pragma once
// What the RealSense 1 manager needs of the camera library (librealsense
// 1.x): a context listing devices, and devices whose streams are enabled
// with fixed modes, started, polled for frames and read. No such library
// exists on this platform; a runtime, or a test, supplies one through these
// classes. Failing calls throw RealsenseError (Realsense2Library.h).

#include "core/system/Realsense2Library.h"

#include <cstdint>
#include <string>

namespace Tessarine::Core {

class RealsenseDevice {
public:
    enum Stream : int32_t { kDepth = 0, kColour = 1, kInfrared = 2 };
    enum Format : int32_t { kFormatZ16 = 1, kFormatRGB8 = 5, kFormatY8 = 9 };

    virtual ~RealsenseDevice() = default;
    virtual void EnableStream(Stream stream, int32_t width, int32_t height, Format format, int32_t rate) = 0;
    virtual bool IsStreamEnabled(Stream stream) const = 0;
    virtual int32_t GetStreamWidth(Stream stream) const = 0;
    virtual int32_t GetStreamHeight(Stream stream) const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // True when new frames arrived.
    virtual bool PollForFrames() = 0;
    // Milliseconds.
    virtual double GetFrameTimestamp(Stream stream) const = 0;
    // The stream's newest image (width x height pixels of its format).
    virtual const void* GetFrameData(Stream stream) const = 0;
};

class RealsenseLibrary {
public:
    virtual ~RealsenseLibrary() = default;
    virtual int32_t GetDeviceCount() = 0;
    // Null when there is no device at the index.
    virtual RealsenseDevice* GetDevice(int32_t index) = 0;
};

} // namespace Tessarine::Core
