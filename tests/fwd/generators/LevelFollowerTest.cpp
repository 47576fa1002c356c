// The level follower of the sound and MIDI texture generators on the CPU:
// how many 4 ms steps a frame runs (at most a second of them), how the
// history's carried time turns into whole sixtieths, and the follower's
// rates and clamps against their closed forms.
#include "fwd/generators/LevelFollower.h"
#include "fwd/generators/LevelHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Tessarine;

namespace {

Fwd::LevelFollowerSettings FollowerDefaults()
{
    // The document's defaults.
    Fwd::LevelFollowerSettings s;
    s.attack = 0.5f;
    s.decay = 0.5f;
    s.minValue = 0.0f;
    s.maxValue = 1.0f;
    s.maxClamp = 100.0f;
    s.spikiness = 1.0f;
    s.scale = 1.0f;
    return s;
}

// Runs count steps of 4 ms with the same input in every band; band 0's state.
Fwd::FFTBandState FollowerRun(const Fwd::LevelFollowerSettings& s, float input, int32_t count,
                              Fwd::FFTBandState state = {})
{
    float raw[16];
    for (float& r : raw) r = input;
    for (int32_t i = 0; i < count; ++i) Fwd::LevelFollower::Step(s, Fwd::LevelFollower::kStep, state, raw);
    return state;
}

} // namespace

TEST(LevelFollowerTest, AFrameRunsItsFourMillisecondStepsUpToOneSecondOfThem)
{
    const struct {
        float dt;
        int32_t steps;
    } cases[] = {
            {0.0f, 0},
            {-0.1f, 0},
            {std::numeric_limits<float>::quiet_NaN(), 0},
            {0.001f, 1}, // the first step always runs
            {0.004f, 1},
            {0.0079f, 1},
            {1.0f / 60.0f, 4},
            {1.0f / 30.0f, 8},
            // The step time is summed in single precision, which runs a little
            // ahead of whole multiples of 4 ms: one step fewer than the quotient.
            {0.1f, 24},
            {0.5f, 124},
            {1.0f, 249},
            // A stalled frame or a jump of the clock: still one second of steps.
            {5.0f, 250},
            {1.0e9f, 250},
            {std::numeric_limits<float>::infinity(), 250},
    };
    for (const auto& c : cases) EXPECT_EQ(Fwd::LevelFollower::StepCount(c.dt), c.steps) << c.dt;
}

TEST(LevelFollowerTest, TheHistoryTakesWholeSixtiethsAndCarriesAtMostASixth)
{
    const struct {
        const char* what;
        double carried, dt;
        int32_t steps;
        double left;
    } cases[] = {
            {"a sixtieth", 0.0, 1.0 / 60.0, 1, 0.0},
            {"two sixtieths", 0.0, 1.0 / 30.0, 2, 0.0},
            {"half a sixtieth waits", 0.0, 1.0 / 120.0, 0, 1.0 / 120.0},
            {"and completes the next", 1.0 / 120.0, 1.0 / 120.0, 1, 0.0},
            {"a 0.5 s frame: capped at a sixth, ten steps, nothing left", 0.0, 0.5, 10, 0.0},
            {"carried time counts under the cap", 0.01, 0.5, 10, 0.0},
            {"a frame of a 25th", 0.0, 0.04, 2, 0.04 - 2.0 / 60.0},
    };
    for (const auto& c : cases) {
        double carried = c.carried;
        EXPECT_EQ(Fwd::LevelHistory::TakeSteps(carried, c.dt), c.steps) << c.what;
        EXPECT_NEAR(carried, c.left, 1e-9) << c.what;
    }
}

TEST(LevelFollowerTest, TheFollowerRisesAtTheAttackRateAndFallsAtTheDecayRate)
{
    Fwd::LevelFollowerSettings s = FollowerDefaults();
    // A full input: the held level stays 1 and the follower closes on it by
    // 1 - exp(-240 x attack x 4 ms) a step.
    for (const float attack : {0.5f, 0.05f, 0.001f}) {
        s.attack = attack;
        for (const int32_t n : {1, 4, 40}) {
            const Fwd::FFTBandState state = FollowerRun(s, 1.0f, n);
            const double expected = 1.0 - std::exp(-240.0 * attack * 0.004 * n);
            EXPECT_NEAR(state.follower[0], expected, 2e-5) << attack << " x " << n;
            EXPECT_NEAR(state.output[15], expected, 2e-5) << attack << " x " << n;
            EXPECT_NEAR(state.peak, expected, 2e-5);
        }
    }
    // Attack 0 counts as 0.001.
    s.attack = 0.0f;
    EXPECT_NEAR(FollowerRun(s, 1.0f, 4).follower[0], 1.0 - std::exp(-240.0 * 0.001 * 0.016), 2e-6);

    // Silence after the rise: the follower falls by the decay factor a step.
    s = FollowerDefaults();
    s.decay = 0.1f;
    const Fwd::FFTBandState risen = FollowerRun(s, 1.0f, 40);
    const Fwd::FFTBandState fallen = FollowerRun(s, 0.0f, 10, risen);
    EXPECT_NEAR(fallen.follower[3], risen.follower[3] * std::exp(-240.0 * 0.1 * 0.004 * 10), 2e-5);
    EXPECT_FLOAT_EQ(fallen.peak, risen.peak);
}

TEST(LevelFollowerTest, ThresholdRangeShapeClampSmoothingAndOffset)
{
    const double rise4 = 1.0 - std::exp(-240.0 * 0.5 * 0.016); // four default attack steps from 0 to 1
    const struct {
        const char* what;
        void (*set)(Fwd::LevelFollowerSettings&);
        float input;
        double output;
    } cases[] = {
            {"defaults", [](Fwd::LevelFollowerSettings&) {}, 1.0f, rise4},
            {"half the range", [](Fwd::LevelFollowerSettings& s) { s.maxValue = 2.0f; }, 1.0f, rise4 / 2},
            {"inputs above the range count as its top", [](Fwd::LevelFollowerSettings&) {}, 7.0f, rise4},
            {"below the change threshold is 0 even under Min Value",
             [](Fwd::LevelFollowerSettings& s) {
                 s.changeThreshold = 0.6f;
                 s.minValue = 0.7f;
             },
             0.5f, 0.0},
            {"without the threshold (MIDI) the input counts",
             [](Fwd::LevelFollowerSettings& s) {
                 s.changeThreshold = 0.6f;
                 s.useChangeThreshold = false;
             },
             0.5f, rise4 / 2},
            {"Min Value equal to Max Value divides by 0.0001",
             [](Fwd::LevelFollowerSettings& s) { s.minValue = s.maxValue = 0.5f; }, 0.9f, 0.0},
            {"spikiness 2 squares", [](Fwd::LevelFollowerSettings& s) { s.spikiness = 2.0f; }, 1.0f, rise4 * rise4},
            {"spikiness 0 acts as 0.02", [](Fwd::LevelFollowerSettings& s) { s.spikiness = 0.0f; }, 1.0f,
             std::pow(rise4, 0.02)},
            {"scale", [](Fwd::LevelFollowerSettings& s) { s.scale = 3.0f; }, 1.0f, 3 * rise4},
            {"a negative scale clamps to 0", [](Fwd::LevelFollowerSettings& s) { s.scale = -1.0f; }, 1.0f, 0.0},
            {"Max Clamp 0 leaves only the offset",
             [](Fwd::LevelFollowerSettings& s) {
                 s.maxClamp = 0.0f;
                 s.offset = 0.25f;
             },
             1.0f, 0.25},
            {"Max Clamp below the value", [](Fwd::LevelFollowerSettings& s) { s.maxClamp = 0.5f; }, 1.0f, 0.5},
            {"offset", [](Fwd::LevelFollowerSettings& s) { s.offset = -0.5f; }, 1.0f, rise4 - 0.5},
            {"NaN input is silence", [](Fwd::LevelFollowerSettings&) {}, std::numeric_limits<float>::quiet_NaN(), 0.0},
    };
    for (const auto& c : cases) {
        Fwd::LevelFollowerSettings s = FollowerDefaults();
        c.set(s);
        EXPECT_NEAR(FollowerRun(s, c.input, 4).output[7], c.output, 3e-5) << c.what;
    }

    // NaN settings for a while leave a state that recovers once they are
    // numbers again (a NaN held level or shaped value would stay NaN).
    for (void (*poison)(Fwd::LevelFollowerSettings&) :
         {+[](Fwd::LevelFollowerSettings& s) { s.minValue = std::nanf(""); },
          +[](Fwd::LevelFollowerSettings& s) { s.maxValue = std::nanf(""); },
          +[](Fwd::LevelFollowerSettings& s) { s.scale = std::nanf(""); },
          +[](Fwd::LevelFollowerSettings& s) { s.attack = s.decay = s.smoothness = s.spikiness = std::nanf(""); }}) {
        Fwd::LevelFollowerSettings bad = FollowerDefaults();
        poison(bad);
        const Fwd::FFTBandState poisoned = FollowerRun(bad, 1.0f, 4);
        const Fwd::FFTBandState recovered = FollowerRun(FollowerDefaults(), 1.0f, 400, poisoned);
        EXPECT_TRUE(std::isfinite(poisoned.shaped[0]) && std::isfinite(poisoned.peak));
        EXPECT_NEAR(recovered.output[0], 1.0, 1e-4);
    }

    // Smoothing: the shaped value keeps k = 1 - exp(-240 x smoothness x 4 ms)
    // of its previous value a step, so it lags the unsmoothed output (k).
    Fwd::LevelFollowerSettings smooth = FollowerDefaults();
    smooth.smoothness = 0.5f;
    const Fwd::FFTBandState lagging = FollowerRun(smooth, 1.0f, 1);
    const double k = 1.0 - std::exp(-240.0 * 0.5 * 0.004);
    EXPECT_NEAR(lagging.shaped[0], (1.0 - k) * k, 2e-6);
    EXPECT_NEAR(FollowerRun(smooth, 1.0f, 2).shaped[0], (1.0 - k) * (1.0 - (1.0 - k) * (1.0 - k)) + k * (1.0 - k) * k,
                2e-6);
}
