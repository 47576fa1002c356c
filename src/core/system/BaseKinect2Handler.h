#pragma once
// Device-independent base of the second-generation Kinect handler: the six
// bodies the skeleton nodes read, copied once a frame from the manager's
// device 0.

#include "core/system/Kinect2Body.h"

namespace Tessarine::Core {

class BaseKinect2Handler {
public:
    static constexpr int32_t kNumBodies = 6;

    virtual ~BaseKinect2Handler() = default;

    // With a manager and a device 0: copies each of its six bodies (joints
    // and values), marks a body valid when the device tracks it and its
    // data is younger than 20 frames, and counts one more frame for each.
    // Without them the bodies keep what they hold. Main thread, once a frame.
    void UpdateBodies();

    const Kinect2Body& GetBody(int32_t index) const { return m_bodies[index]; }

    Kinect2Body m_bodies[kNumBodies];
};

} // namespace Tessarine::Core
