#pragma once
// One depth sensor's body tracking as the Kinect handler keeps it: a ring of
// four skeleton frames, each with eight skeleton records of twenty joints
// (the joint order of the skeleton node's joint table). The capture side
// writes frames; the frame thread reads the latest.

#include "core/math/Quaternion.h"

#include <cstdint>

namespace Tessarine::Core {

struct KinectSkeleton {
    static constexpr int32_t kNumJoints = 20;

    float m_positions[kNumJoints][3] = {};
    Quaternion m_orientations[kNumJoints];
    int32_t m_trackingState = 0; // nonzero: tracked
};

struct KinectSkeletonFrame {
    static constexpr int32_t kNumSkeletons = 8;

    KinectSkeleton m_skeletons[kNumSkeletons];
    int32_t m_valid = 0;
    // Frames the entry has been handed out since it was written; an entry
    // 20 or more frames old is stale.
    int32_t m_counter = 0;
};

class KinectSensor {
public:
    static constexpr int32_t kNumFrames = 4;
    static constexpr int32_t kStaleCount = 20;

    KinectSensor() = default;

    // Stores the frame (marked valid, counter 0) at the write cursor and
    // moves the cursor on.
    void WriteFrame(const KinectSkeletonFrame& frame);
    // The entry before the write cursor; null when it is not valid or stale.
    const KinectSkeletonFrame* GetLatestSkeletonFrame() const;
    // The entry before the write cursor, for the capture side's
    // bookkeeping (its counter).
    KinectSkeletonFrame& GetLatestEntry();

private:
    KinectSkeletonFrame m_frames[kNumFrames];
    int32_t m_writeIndex = 0;
};

} // namespace Tessarine::Core
