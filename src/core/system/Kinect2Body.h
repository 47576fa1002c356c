#pragma once
// One body tracked by a second-generation Kinect: 25 joint positions in
// sensor space and 25 joint rotations (x, y, z, w), in the joint order of
// the Kinect 2 skeleton node, two values the device reports with it, and
// whether the body is tracked and fresh.

#include <cstdint>

namespace Tessarine::Core {

struct Kinect2Body {
    static constexpr int32_t kNumJoints = 25;

    float m_positions[kNumJoints][3] = {};
    float m_orientations[kNumJoints][4] = {};
    int32_t m_valueA = 0;
    int32_t m_valueB = 0;
    // 1 when the device reports the body tracked and its data is younger
    // than 20 frames.
    int32_t m_valid = 0;
};

} // namespace Tessarine::Core
