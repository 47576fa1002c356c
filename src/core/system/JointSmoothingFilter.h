#pragma once
// Smooths the joints of a tracked skeleton frame by frame. Per joint the
// input is first freed of jitter (a move shorter than the jitter radius is
// blended toward the last filtered value, the shorter the more), then
// smoothed exponentially toward the last filtered value; a trend of the
// change is kept per joint but does not enter the output. The first two
// frames after a reset take the input (then the mean of the first two) as
// they come. Prediction and the maximum deviation radius are stored only:
// with the values the skeleton nodes pass (0 and 0) letting them act would
// undo the smoothing.
//
//   JointSmoothingFilter filter;
//   filter.Init(25);
//   filter.m_smoothing = 0.5f;
//   filter.Update(positions, orientations);   // 25 x 3 and 25 x 4 floats
//   const JointTransform& hand = filter.GetOutput(11);
//
// Main thread only: each filter belongs to the node that drives it.

#include "core/math/Quaternion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarine::Core {

struct JointTransform {
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    Quaternion m_rotation;

    // Positions added, rotations multiplied (a first).
    static JointTransform Compose(const JointTransform& a, const JointTransform& b);
    // Positions subtracted, a's rotation times the inverse of b's (a zero
    // rotation inverts to the identity).
    static JointTransform Difference(const JointTransform& a, const JointTransform& b);
    // Position times s, rotation interpolated from the identity by s.
    static JointTransform Scaled(const JointTransform& a, float s);
};

struct JointFilterState {
    JointTransform m_raw;
    JointTransform m_filtered;
    JointTransform m_trend;
    int32_t m_frameCount = 0;
};

class JointSmoothingFilter {
public:
    static constexpr float kMinJitterRadius = 0.0001f;

    // Empty (no joints, all parameters 0) until Init.
    JointSmoothingFilter() = default;

    // jointCount fresh joints, then SetParameters(0.9, 0, 0, 0.05, 0.001).
    void Init(int32_t jointCount);
    // Stores the parameters (a jitter radius below the minimum is stored as
    // the minimum) and resets every joint and output to the identity.
    void SetParameters(float smoothing, float correction, float prediction, float jitterRadius,
                       float maxDeviationRadius);
    // One frame: positions jointCount x 3 floats, orientations jointCount x 4
    // floats (x, y, z, w), in joint order.
    void Update(const float* positions, const float* orientations);

    int32_t GetJointCount() const { return int32_t(m_states.size()); }
    const JointTransform& GetOutput(int32_t joint) const { return m_outputs[std::size_t(joint)]; }
    const std::vector<JointTransform>& GetOutputs() const { return m_outputs; }
    const JointFilterState& GetState(int32_t joint) const { return m_states[std::size_t(joint)]; }

    float m_smoothing = 0.0f;
    float m_correction = 0.0f;
    float m_prediction = 0.0f;
    float m_jitterRadius = 0.0f;
    float m_maxDeviationRadius = 0.0f;

private:
    void UpdateJoint(int32_t joint, const JointTransform& input);

    std::vector<JointFilterState> m_states;
    std::vector<JointTransform> m_outputs;
};

} // namespace Tessarine::Core
