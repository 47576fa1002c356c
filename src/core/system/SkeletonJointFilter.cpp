/*
 * Runs each joint through its own filter, one step per frame. Setup sizes the two parallel arrays,
 * Reset clears them at the same size, and Update advances m_history and derives m_outputs from it.
 * The forecast and the deviation limit shape only the output and are not fed back, so they do not
 * disturb later frames.
 */
#include "core/system/SkeletonJointFilter.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Core {

namespace {

float Distance(const float a[3], const float b[3])
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// a (1 - t) + b t along the shorter arc, normalised; a when the blend
// vanishes.
Quaternion Blend(const Quaternion& a, const Quaternion& b, float t)
{
    // q and -q are the same rotation; flipping b on a negative dot product keeps the blend off the
    // long way round.
    const float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f ? -1.0f : 1.0f;
    Quaternion q(a.x * (1 - t) + sign * b.x * t, a.y * (1 - t) + sign * b.y * t, a.z * (1 - t) + sign * b.z * t,
                 a.w * (1 - t) + sign * b.w * t);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0.0f))
        return a;
    return Quaternion(q.x / length, q.y / length, q.z / length, q.w / length);
}

} // namespace

void SkeletonJointFilter::Setup(int32_t jointCount)
{
    const size_t count = size_t(std::max(jointCount, 0));
    m_history.assign(count, History{});
    m_outputs.assign(count, Output{});
}

void SkeletonJointFilter::Reset(float smoothing, float correction, float prediction, float jitterRadius,
                                float maxDeviationRadius)
{
    m_smoothing = smoothing;
    m_correction = correction;
    m_prediction = prediction;
    m_jitterRadius = std::max(jitterRadius, 0.0001f);
    m_maxDeviationRadius = maxDeviationRadius;
    std::fill(m_history.begin(), m_history.end(), History{});
    std::fill(m_outputs.begin(), m_outputs.end(), Output{});
}

void SkeletonJointFilter::Update(const float (*positions)[3], const Quaternion* orientations)
{
    // The parameters are public and may change between frames, so the ranges are enforced at use.
    const float smoothing = std::clamp(m_smoothing, 0.0f, 1.0f);
    const float correction = std::clamp(m_correction, 0.0f, 1.0f);
    const float jitter = std::max(m_jitterRadius, 0.0001f);
    for (size_t j = 0; j < m_history.size(); ++j) {
        History& h = m_history[j];
        Output& out = m_outputs[j];
        const float* raw = positions[j];
        // The first frame becomes the level as it is; filtering from the zeroed history would drag
        // the joint from the origin.
        if (h.m_frames == 0) {
            std::copy(raw, raw + 3, h.m_filtered);
            std::fill(h.m_trend, h.m_trend + 3, 0.0f);
            h.m_orientation = orientations[j];
        } else {
            // Moves within the jitter radius are damped toward the last level.
            float input[3];
            const float moved = Distance(raw, h.m_filtered);
            // With a radius of 0.025 a move of 0.005 gives keep 0.2, so the input moves only
            // 0.001; at the radius keep reaches 1, so there is no jump.
            const float keep = moved <= jitter ? moved / jitter : 1.0f;
            for (int c = 0; c < 3; ++c)
                input[c] = raw[c] * keep + h.m_filtered[c] * (1.0f - keep);
            for (int c = 0; c < 3; ++c) {
                const float previous = h.m_filtered[c];
                h.m_filtered[c] = input[c] * (1.0f - smoothing) + (previous + h.m_trend[c]) * smoothing;
                // Needs the level just updated: from level 1 and trend 0, input 2 with both
                // factors 0.5 gives level 1.5 and trend 0.25.
                h.m_trend[c] = (h.m_filtered[c] - previous) * correction + h.m_trend[c] * (1.0f - correction);
            }
            h.m_orientation = Blend(orientations[j], h.m_orientation, smoothing);
        }
        ++h.m_frames;

        float predicted[3];
        for (int c = 0; c < 3; ++c)
            predicted[c] = h.m_filtered[c] + h.m_trend[c] * m_prediction;
        const float deviation = Distance(predicted, raw);
        if (m_maxDeviationRadius > 0.0f && deviation > m_maxDeviationRadius) {
            // Pulls the output back along the same line: radius 0.1 and deviation 0.4 give f =
            // 0.25.
            const float f = m_maxDeviationRadius / deviation;
            for (int c = 0; c < 3; ++c)
                predicted[c] = raw[c] + (predicted[c] - raw[c]) * f;
        }
        std::copy(predicted, predicted + 3, out.m_position);
        out.m_orientation = h.m_orientation;
    }
}

} // namespace Tessarine::Core
