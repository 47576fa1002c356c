#pragma once
// One second-generation Kinect sensor as the manager lists it: the frame
// counters of its capture side, its image sizes and the six bodies it
// tracks, each with a tracked flag and the number of frames handed out
// since the capture side last refreshed it. The GPU handler reads the sizes
// and copies frames; a device runtime derives from this record to supply
// them. The record alone delivers no frame.

#include "core/system/Kinect2Body.h"

#include <cstdint>
#include <string>

namespace Tessarine::Core {

struct Kinect2FrameTargets;

class Kinect2Device {
public:
    static constexpr int32_t kNumBodies = 6;
    // A body handed out this many frames without fresh data is stale.
    static constexpr int32_t kStaleFrames = 20;

    virtual ~Kinect2Device() = default;

    // A frame was written that has not been consumed: frame data exists and
    // the written counter differs from the consumed counter + 1.
    virtual bool HasNewFrame();
    virtual uint32_t GetColourWidth() const { return uint32_t(m_colourWidth); }
    virtual uint32_t GetColourHeight() const { return uint32_t(m_colourHeight); }
    virtual uint32_t GetDepthWidth() const { return uint32_t(m_depthWidth); }
    virtual uint32_t GetDepthHeight() const { return uint32_t(m_depthHeight); }
    virtual bool IsColourEnabled() const { return false; }
    // The record keeps no images: nothing is written.
    virtual void CopyFrame(const Kinect2FrameTargets& targets);

    const void* m_frameData = nullptr; // null until the sensor delivers a frame
    std::wstring m_name;
    Kinect2Body m_bodies[kNumBodies];
    int32_t m_bodyTracked[kNumBodies] = {};
    int32_t m_bodyFrameCounter[kNumBodies] = {};
    int32_t m_colourWidth = 640;
    int32_t m_colourHeight = 480;
    int32_t m_depthWidth = 512;
    int32_t m_depthHeight = 424;
    int32_t m_writtenFrame = 0;
    int32_t m_consumedFrame = -10;
};

} // namespace Tessarine::Core
