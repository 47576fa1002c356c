#pragma once
// Smooths tracked skeleton joints frame by frame: per joint a
// double-exponential (level and trend) filter of the position, with small
// moves inside the jitter radius damped toward the last output, a forecast
// by the trend, and the distance of the output from the raw position
// limited by the maximum deviation radius (0: no limit); orientations
// follow the same smoothing as normalised blends.
//
// Parameters: smoothing 0..1 (0 passes the input through), correction of
// the trend 0..1, prediction in frames, jitter radius and maximum deviation
// radius in the input's units.

#include "core/math/Quaternion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarine::Core {

class SkeletonJointFilter {
public:
    struct Output {
        float m_position[3] = {0, 0, 0};
        Quaternion m_orientation;
    };

    SkeletonJointFilter() = default;

    // Every joint's state cleared, outputs at the origin with no rotation.
    void Setup(int32_t jointCount);
    // Stores the parameters (a jitter radius below 0.0001 becomes 0.0001)
    // and clears every joint's history and output.
    void Reset(float smoothing, float correction, float prediction, float jitterRadius, float maxDeviationRadius);
    // One frame of raw joints (as many as set up).
    void Update(const float (*positions)[3], const Quaternion* orientations);

    int32_t GetJointCount() const { return int32_t(m_outputs.size()); }
    const Output& GetOutput(int32_t joint) const { return m_outputs[std::size_t(joint)]; }

    float m_smoothing = 0.0f;
    float m_correction = 0.0f;
    float m_prediction = 0.0f;
    float m_jitterRadius = 0.025f;
    float m_maxDeviationRadius = 0.0f;

private:
    struct History {
        float m_filtered[3] = {0, 0, 0};
        float m_trend[3] = {0, 0, 0};
        Quaternion m_orientation;
        int32_t m_frames = 0;
    };

    std::vector<History> m_history;
    std::vector<Output> m_outputs;
};

} // namespace Tessarine::Core
