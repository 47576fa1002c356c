/*
 * Smooths the positions and rotations of a set of joints, frame by frame. Init sizes the per-joint
 * state, and Update turns two flat float arrays into one transform per joint for UpdateJoint,
 * which blends it with that joint's previous result. The new result goes both to the outputs and
 * back into the state, so every frame builds on the one before and frames must arrive in order.
 */
#include "core/system/JointSmoothingFilter.h"

#include "core/math/QuaternionFunctions.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Core {

namespace {

// The conjugate divided by the squared length, which is right for quaternions that are not of unit
// length too. The negated test also catches NaN.
Quaternion Inverse(const Quaternion& q)
{
    const float n = QuaternionDot(q, q);
    if (!(n > 0.0f)) return Quaternion();
    return Quaternion(-q.x / n, -q.y / n, -q.z / n, q.w / n);
}

// Unit length; a zero quaternion becomes the identity.
Quaternion Normalised(const Quaternion& q)
{
    const float n = std::sqrt(QuaternionDot(q, q));
    if (!(n > 0.0f)) return Quaternion();
    return Quaternion(q.x / n, q.y / n, q.z / n, q.w / n);
}

float Length(const float p[3]) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

} // namespace

// Adds the positions and multiplies the rotations; b's position is not turned by a's rotation, as
// it would be when chaining bones.
JointTransform JointTransform::Compose(const JointTransform& a, const JointTransform& b)
{
    JointTransform r;
    for (int c = 0; c < 3; ++c) r.m_position[c] = a.m_position[c] + b.m_position[c];
    r.m_rotation = a.m_rotation * b.m_rotation;
    return r;
}

// Undoes Compose for the same b: the rotation left over is the one that, multiplied by b's, gives
// a's.
JointTransform JointTransform::Difference(const JointTransform& a, const JointTransform& b)
{
    JointTransform r;
    for (int c = 0; c < 3; ++c) r.m_position[c] = a.m_position[c] - b.m_position[c];
    r.m_rotation = a.m_rotation * Inverse(b.m_rotation);
    return r;
}

JointTransform JointTransform::Scaled(const JointTransform& a, float s)
{
    JointTransform r;
    for (int c = 0; c < 3; ++c) r.m_position[c] = a.m_position[c] * s;
    // Goes the fraction s of the way from no rotation to a's: a turn of 40 degrees scaled by 0.5
    // is one of 20.
    r.m_rotation = QuaternionSlerp(Quaternion(), a.m_rotation, s);
    return r;
}

void JointSmoothingFilter::Init(int32_t jointCount)
{
    const size_t count = size_t(std::max(jointCount, 0));
    m_states.assign(count, JointFilterState{});
    m_outputs.assign(count, JointTransform{});
    // Sets the default parameters, so a caller's own values must be set after Init.
    SetParameters(0.9f, 0.0f, 0.0f, 0.05f, 0.001f);
}

void JointSmoothingFilter::SetParameters(float smoothing, float correction, float prediction, float jitterRadius,
                                         float maxDeviationRadius)
{
    m_smoothing = smoothing;
    m_correction = correction;
    m_prediction = prediction;
    m_jitterRadius = std::max(jitterRadius, kMinJitterRadius);
    m_maxDeviationRadius = maxDeviationRadius;
    // Changing parameters restarts the filter: every joint loses its history and its output until
    // the next Update.
    std::fill(m_states.begin(), m_states.end(), JointFilterState{});
    std::fill(m_outputs.begin(), m_outputs.end(), JointTransform{});
}

void JointSmoothingFilter::Update(const float* positions, const float* orientations)
{
    // Without both arrays the outputs keep their last values. The arrays must hold 3 and 4 floats
    // for each joint, the rotation as x, y, z, w.
    if (!positions || !orientations) return;
    // Catches a radius written straight into the member.
    if (!(m_jitterRadius >= kMinJitterRadius)) m_jitterRadius = kMinJitterRadius;
    for (size_t i = 0; i < m_states.size(); ++i) {
        JointTransform input;
        std::copy(positions + 3 * i, positions + 3 * i + 3, input.m_position);
        const float* q = orientations + 4 * i;
        input.m_rotation = Quaternion(q[0], q[1], q[2], q[3]);
        UpdateJoint(int32_t(i), input);
    }
}

void JointSmoothingFilter::UpdateJoint(int32_t joint, const JointTransform& input)
{
    JointFilterState& state = m_states[size_t(joint)];
    const float s = m_smoothing, c = m_correction, jitter = m_jitterRadius;
    const JointTransform previousFiltered = state.m_filtered;
    const JointTransform previousTrend = state.m_trend;
    JointTransform filtered, trend;

    // The first frame has nothing to blend with, so the input passes through unchanged.
    if (state.m_frameCount == 0) {
        filtered = input;
        trend = JointTransform{};
        state.m_frameCount = 1;
    } else if (state.m_frameCount == 1) {
        // The second frame takes the midpoint of the two raw inputs: positions 2 and 4 give 3.
        filtered = JointTransform::Scaled(JointTransform::Compose(input, state.m_raw), 0.5f);
        const JointTransform diff = JointTransform::Difference(filtered, previousFiltered);
        trend = JointTransform::Compose(JointTransform::Scaled(diff, c), JointTransform::Scaled(previousTrend, 1 - c));
        state.m_frameCount = 2;
    } else {
        const float d = Length(JointTransform::Difference(input, previousFiltered).m_position);
        JointTransform jitterFree = input;
        // Inputs within the jitter radius of the last result are pulled towards it, more strongly
        // the closer they are. With a radius of 0.05 and a distance of 0.01, t is 0.8, so only 0.2
        // of the input counts. At the radius itself t is 0, so there is no jump at the border.
        if (!(jitter < d)) {
            const float t = 1.0f - d / jitter;
            for (int k = 0; k < 3; ++k)
                jitterFree.m_position[k] = input.m_position[k] * (1 - t) + previousFiltered.m_position[k] * t;
            jitterFree.m_rotation = QuaternionSlerp(input.m_rotation, previousFiltered.m_rotation, t);
        }
        // With a smoothing of 0.9 a joint covers a tenth of the remaining distance per frame: a
        // step from 0 to 1 gives 0.1, then 0.19.
        for (int k = 0; k < 3; ++k)
            filtered.m_position[k] = jitterFree.m_position[k] * (1 - s) + previousFiltered.m_position[k] * s;
        // Brought back to unit length because this rotation feeds the next frame, where length
        // errors would otherwise add up.
        filtered.m_rotation = Normalised(QuaternionSlerp(jitterFree.m_rotation, previousFiltered.m_rotation, s));

        const JointTransform diff = JointTransform::Difference(filtered, previousFiltered);
        for (int k = 0; k < 3; ++k)
            trend.m_position[k] = diff.m_position[k] * c + previousTrend.m_position[k] * (1 - c);
        // The weight is 1 - c because the slerp starts at the new difference: a correction of 1
        // takes that alone, 0 keeps the old trend.
        trend.m_rotation = QuaternionSlerp(diff.m_rotation, previousTrend.m_rotation, 1 - c);
    }
    // Keeps the unfiltered input, which the second frame needs for its midpoint.
    state.m_raw = input;
    state.m_filtered = filtered;
    state.m_trend = trend;
    m_outputs[size_t(joint)] = filtered;
}

} // namespace Tessarine::Core
