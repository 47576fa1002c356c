#pragma once
// The envelope follower that the sound and MIDI texture generators run on
// each of their levels (16 sound bands, 128 notes): a threshold and a
// min/max range normalise the input, a held level with attack and a
// follower with attack and decay track it, a power shapes it ("Spikiness"),
// then a scale, a clamp, smoothing and an offset give the output. The
// follower advances in fixed 4 ms steps so that its rates behave alike at
// any frame rate.

#include <cstdint>

namespace Tessarine::Fwd {

// The follower's settings, read from the generator's envelopes once per frame.
struct LevelFollowerSettings {
    float scale = 1.0f;
    float offset = 0.0f;
    float attack = 0.0f;
    float decay = 0.0f;
    float smoothness = 0.0f;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float maxClamp = 1.0f;
    float spikiness = 0.0f;
    // Inputs below it count as 0; the MIDI texture has none.
    bool useChangeThreshold = true;
    float changeThreshold = 0.0f;
};

// Per level: held, follower, shaped and output values; and the largest
// shaped value since the last reset.
template <int32_t N>
struct LevelFollowerState {
    static constexpr int32_t kCount = N;
    float held[N] = {};
    float follower[N] = {};
    float shaped[N] = {};
    float output[N] = {};
    float peak = 0.0f;
    void Reset() { *this = LevelFollowerState(); }
};

using FFTBandState = LevelFollowerState<16>;
using MIDINoteState = LevelFollowerState<128>;

class LevelFollower {
public:
    static constexpr float kStep = 0.004f;
    // A frame runs at most one second of steps: a long frame (a stall, a
    // jump of the clock) must not make the next frame longer still.
    static constexpr int32_t kMaxStepsPerFrame = 250;

    // The number of 4 ms steps a frame of dt seconds runs: none for dt <= 0;
    // else the step at 0 and each further one while at least 4 ms of the
    // frame remain after it (the step time counted in single precision),
    // at most kMaxStepsPerFrame.
    static int32_t StepCount(float dt);

    // One follower step of dt seconds over count levels.
    static void Step(const LevelFollowerSettings& settings, float dt, int32_t count, const float* raw, float* held,
                     float* follower, float* shaped, float* output, float& peak);

    template <int32_t N>
    static void Step(const LevelFollowerSettings& settings, float dt, LevelFollowerState<N>& state, const float* raw)
    {
        Step(settings, dt, N, raw, state.held, state.follower, state.shaped, state.output, state.peak);
    }

    // The steps of 4 ms that a frame of dt seconds runs (StepCount), all
    // over the same input.
    template <int32_t N>
    static void StepFrame(const LevelFollowerSettings& settings, float dt, LevelFollowerState<N>& state,
                          const float* raw)
    {
        const int32_t steps = StepCount(dt);
        for (int32_t i = 0; i < steps; ++i) Step(settings, kStep, state, raw);
    }
};

} // namespace Tessarine::Fwd
