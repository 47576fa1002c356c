/*
 * Turns raw levels into smoothed outputs, one fixed time step at a time, with all running state
 * held in the caller's arrays.
 */
#include "fwd/generators/LevelFollower.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// The value when it is above the bound, else the bound.
float AtLeast(float value, float bound) { return value > bound ? value : bound; }

} // namespace

int32_t LevelFollower::StepCount(float dt)
{
    // Written as a negation so that NaN also runs no step. A frame of 0.010 s runs two steps, as
    // only 0.002 s remain after the second; one of 0.001 s still runs one.
    if (!(dt > 0.0f)) return 0;
    int32_t count = 0;
    float t = 0.0f;
    do {
        ++count;
        t += kStep;
    } while (dt - t >= kStep && count < kMaxStepsPerFrame);
    return count;
}

void LevelFollower::Step(const LevelFollowerSettings& s, float dt, int32_t count, const float* raw, float* held,
                         float* follower, float* shaped, float* output, float& peak)
{
    const float power = AtLeast(s.spikiness, 0.02f);
    // The exponential keeps each gain below 1 for any rate: attack 1 over 0.004 s gives about
    // 0.62.
    const float kA = 1.0f - std::exp(-240.0f * AtLeast(s.attack, 0.001f) * dt);
    const float kD = 1.0f - std::exp(-240.0f * AtLeast(s.decay, 0.001f) * dt);
    // Smoothness 0 gives a gain of 0, so the clamped value passes straight through.
    const float kS = 1.0f - std::exp(-240.0f * AtLeast(s.smoothness, 0.0f) * dt);
    const float range = AtLeast(s.maxValue - s.minValue, 0.0001f);
    for (int32_t i = 0; i < count; ++i) {
        float u = raw ? raw[i] : 0.0f;
        // NaN input counts as silence.
        if (!(u == u)) u = 0.0f;
        if (s.useChangeThreshold && s.changeThreshold > u) u = 0.0f;
        if (u < s.minValue) u = s.minValue;
        else if (u > s.maxValue) u = s.maxValue;
        float n = (u - s.minValue) / range;
        // A NaN setting must not poison the running state for good.
        if (!(n == n)) n = 0.0f;
        // The held level jumps up to a louder input at once but fades at the attack rate.
        held[i] = (1.0f - kA) * held[i];
        if (n > held[i]) held[i] = n;
        if (held[i] > follower[i]) follower[i] = (1.0f - kA) * follower[i] + kA * held[i];
        else follower[i] = (1.0f - kD) * follower[i];
        float v = std::pow(follower[i], power);
        if (!(v > 0.0f)) v = 0.0f;
        v *= s.scale;
        if (!(v == v)) v = 0.0f;
        // Taken before the clamp and the smoothing, so the peak can exceed maxClamp.
        peak = std::max(peak, v);
        const float c = v < 0.0f ? 0.0f : v > s.maxClamp ? s.maxClamp : v;
        shaped[i] = (1.0f - kS) * c + kS * shaped[i];
        output[i] = shaped[i] + s.offset;
    }
}

} // namespace Tessarine::Fwd
