/*
 * Runs time-driven modifier and trigger nodes with chosen times and steps and compares the values
 * they give. Modifier tests mostly go through ModifierDriver: EvaluateAt brings the envelopes to a
 * time, Frame, ProcessFrame or Step advances the state a node keeps, and Apply reads the result.
 * That state carries over between the calls of a test, so the order of the calls is part of what
 * is checked. The trigger tests run SceneFrame, an update followed by a render, and read the
 * child's times from a TimeProbe.
 */
#include "ModifierTestSupport.h"
#include "scenegraph/modifiers/BeatPulseModifierNode.h"
#include "scenegraph/modifiers/ClockTimeModifierNode.h"
#include "scenegraph/time/ClockTimeSource.h"
#include "scenegraph/modifiers/ContinuousModifierNode.h"
#include "scenegraph/modifiers/EnvelopeModifierNode.h"
#include "scenegraph/modifiers/SmoothEnvelopeModifierNode.h"
#include "scenegraph/logic/TriggerNode.h"
#include "scenegraph/modifiers/TriggerableEnvelopeModifierNode.h"

#include <cmath>
#include <ctime>
#include <vector>

using namespace SgTest;

namespace {

constexpr double kTimePi = 3.141592653589793;
using ClockTime = ClockTimeModifierNode::ClockTime;

// The time comes first so that tests without a date can leave it out. Months count from 0, as in
// std::tm: At(13, 0, 0, 0, 0, 15) is 13:00 on 15 January.
ClockTime At(int32_t hour, int32_t minute, int32_t second = 0, int32_t millisecond = 0, int32_t month = 0,
             int32_t day = 0)
{
    // The braces follow the field order of ClockTime, month and day first, not the order of the
    // parameters.
    return ClockTime{month, day, hour, minute, second, millisecond};
}

// A feed entry's time as the clock's time source.
class FeedStandIn : public BaseNode, public ClockTimeSource {
public:
    uint32_t GetTypeId() const override { return 1433 * 1579; }
    // Fills the outputs even when it returns false, so a caller must go by the result and not by
    // changed values.
    bool GetClockSourceTime(int32_t& hour, int32_t& minute, int32_t& dateKey) override
    {
        hour = m_hour;
        minute = m_minute;
        dateKey = m_dateKey;
        return m_has;
    }
    int32_t m_hour = 0, m_minute = 0, m_dateKey = 0;
    bool m_has = true;
};

// Records the time it sees each time it renders.
class TimeProbe : public BaseNode {
public:
    // One entry for each render, so the size of the list tells whether the node was shown in a
    // frame.
    void Render(RenderContext* context, BaseRenderManager*) override { m_times.push_back(context->m_time); }
    std::vector<float> m_times;
};

// One frame of the scene at t after a frame of dt seconds.
void SceneFrame(BaseNode& root, RenderContext& context, BaseRenderManager& manager, float t, float dt)
{
    context.BeginFrame();
    context.m_renderManager = &manager;
    context.m_time = context.m_previousTime = context.m_absoluteTime = t;
    context.m_deltaTime = dt;
    context.m_ownerTime = context.m_time;
    // Update comes before render within one call, so a trigger that fires at t already shows its
    // child in the frame at t.
    root.Update(nullptr, &context, &manager);
    root.RenderHierarchy(nullptr, &context, &manager);
}

} // namespace

TEST(ClockTimeModifierTest, ValueModes)
{
    // Rotations are shares of a full turn, 2 pi: 15 s is a quarter of a minute and gives 0.5 pi,
    // 15:00 on a 12-hour dial is 15 / 12 turns or 2.5 pi, and 1:30 is 1.5 / 12 turns or 0.25 pi.
    // The plain values are shares of 1, as 45 s gives 0.75.
    const struct {
        int32_t mode;
        ClockTime time;
        // The day-count rows fit a count from 9:00 on day 10 of month 8: 12:30 is 3.5 hours in. On
        // day 20 the hours of 23:00 are held at 12, half a turn, and the ten days add half a turn
        // each. Mode 12 has no reading of its own and gives 0.
        double expected;
    } cases[] = {
        {ClockTimeModifierNode::kSecondsAsRotation, At(1, 2, 15), 0.5 * kTimePi},
        {ClockTimeModifierNode::kMinutesAsRotation, At(1, 30), kTimePi},
        {ClockTimeModifierNode::kHoursAs12HourRotation, At(15, 0), 2.5 * kTimePi}, // not reduced to 12
        {ClockTimeModifierNode::kHoursAs24HourRotation, At(6, 0), 0.5 * kTimePi},
        {ClockTimeModifierNode::kHoursMinutesAs24HourRotation, At(18, 0), 1.5 * kTimePi},
        {ClockTimeModifierNode::kHoursMinutesAs12HourRotation, At(1, 30), 0.25 * kTimePi},
        {ClockTimeModifierNode::kSecondsAsValue, At(0, 0, 45), 0.75},
        {ClockTimeModifierNode::kMillisecondsAsValue, At(0, 0, 0, 250), 0.25},
        {ClockTimeModifierNode::kDayCount, At(12, 30, 0, 0, 8, 10), 3.5 * 2 * kTimePi / 24 + 0.0},
        {ClockTimeModifierNode::kDayCount, At(23, 0, 0, 0, 8, 20), 12 * 2 * kTimePi / 24 + 10 * kTimePi},
        {12, At(5, 5), 0.0},
    };
    for (const auto& c : cases) {
        ClockTimeModifierNode clock;
        clock.m_valueMode = c.mode;
        EXPECT_NEAR(clock.ComputeClockValue(c.time), c.expected, 1e-5) << "mode " << c.mode;
    }
    ClockTimeModifierNode clock;
    EXPECT_TRUE(clock.IsKindOf(13 * 1583));
    NodeInputList inputs;
    clock.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Time Source Node");
}

TEST(ClockTimeModifierTest, SystemClockAndItsFallbackRule)
{
    ClockTimeModifierNode clock;
    clock.m_valueMode = ClockTimeModifierNode::kSecondsAsValue;
    // Taken before the step, so the clock can only show the same second or a later one.
    const time_t before = time(nullptr);
    clock.Step(0.016f);
    std::tm local{};
    localtime_r(&before, &local);
    const int32_t expected = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const int32_t shown = clock.m_shown.hour * 3600 + clock.m_shown.minute * 60 + clock.m_shown.second;
    // Adding a day before the modulo covers a midnight between the two readings: 0 - 86399 + 86400
    // = 1. Up to 2 s of delay are accepted.
    EXPECT_LE((shown - expected + 86400) % 86400, 2);
    EXPECT_EQ(clock.m_shown.month, local.tm_mon);
    // The system time is not eased: the target and the shown time are the same.
    EXPECT_EQ(clock.m_target.second, clock.m_shown.second);

    // Standard time UTC+1, daylight time UTC+2 from the last Sunday of
    // March 1:00 UTC to the last Sunday of October 1:00 UTC.
    const struct {
        int64_t utc;
        ClockTime local;
    } cases[] = {
        {1673784000, At(13, 0, 0, 0, 0, 15)},   // 2023-01-15 12:00 UTC
        {1688212800, At(14, 0, 0, 0, 6, 1)},    // 2023-07-01 12:00 UTC
        {1679792399, At(1, 59, 59, 0, 2, 26)},  // 2023-03-26 00:59:59 UTC
        {1679792400, At(3, 0, 0, 0, 2, 26)},    // 2023-03-26 01:00:00 UTC
        {1698541199, At(2, 59, 59, 0, 9, 29)},  // 2023-10-29 00:59:59 UTC
        {1698541200, At(2, 0, 0, 0, 9, 29)},    // 2023-10-29 01:00:00 UTC
        {1703980800, At(1, 0, 0, 0, 11, 31)},   // 2023-12-31 00:00 UTC
    };
    // The pairs one second apart sit on both sides of each change. In March 1:59:59 is followed by
    // 3:00:00, in October 2:59:59 by 2:00:00. The milliseconds have no part in the rule and pass
    // through as given.
    for (const auto& c : cases) {
        ClockTime out;
        ClockTimeModifierNode::FallbackLocalTime(c.utc, 7, out);
        EXPECT_EQ(out.month, c.local.month) << c.utc;
        EXPECT_EQ(out.day, c.local.day) << c.utc;
        EXPECT_EQ(out.hour, c.local.hour) << c.utc;
        EXPECT_EQ(out.minute, c.local.minute) << c.utc;
        EXPECT_EQ(out.second, c.local.second) << c.utc;
        EXPECT_EQ(out.millisecond, 7);
    }
}

TEST(ClockTimeModifierTest, LoopingUserTimeRunsFastAndWraps)
{
    ClockTimeModifierNode clock;
    clock.m_timeMode = ClockTimeModifierNode::kLoopingUserSetTime;
    clock.SetUserTime(0, 0, 0, 0);
    clock.SetUserEndTime(23, 59, 0, 0);
    clock.SetUserDate(4, 9);
    // The loop runs on from the time shown, so this sets where it starts; the user time is just
    // where it returns to.
    clock.m_shown = At(10, 0);
    clock.Step(1.0f); // 30 s of clock time
    EXPECT_EQ(clock.m_shown.hour, 10);
    EXPECT_EQ(clock.m_shown.second, 30);
    EXPECT_EQ(clock.m_shown.month, 4);
    EXPECT_EQ(clock.m_shown.day, 9);
    // 30 + 75 = 105 s, which is 1 min 45 s.
    clock.Step(2.5f); // 75 s more: carries into the minutes
    EXPECT_EQ(clock.m_shown.minute, 1);
    EXPECT_EQ(clock.m_shown.second, 45);
    EXPECT_EQ(clock.m_target.minute, 1);

    // 30 s more makes 24:00:20, past the end time of 23:59. The wrap happens on the next step,
    // which lands on the user time exactly and drops its own 30 s.
    clock.m_shown = At(23, 59, 50);
    clock.Step(1.0f);
    EXPECT_EQ(clock.m_shown.hour, 24); // hours are not wrapped...
    EXPECT_EQ(clock.m_shown.second, 20);
    clock.Step(1.0f); // ...the loop goes back to the user time instead
    EXPECT_EQ(clock.m_shown.hour, 0);
    EXPECT_EQ(clock.m_shown.minute, 0);
    EXPECT_EQ(clock.m_shown.second, 0);
}

TEST(ClockTimeModifierTest, UserTimeChangesEaseOverTheTransition)
{
    ClockTimeModifierNode clock;
    Always(clock);
    clock.m_timeMode = ClockTimeModifierNode::kUserSetTime;
    clock.m_valueMode = ClockTimeModifierNode::kHoursAs24HourRotation;
    clock.SetUserTime(6, 0, 0, 0);
    ModifierDriver driver;
    driver.EvaluateAt(clock, 0.0f);
    clock.Step(0.0f); // no transition time: taken at once
    // 6 of 24 hours is a quarter turn.
    EXPECT_NEAR(driver.Apply(clock), 0.5 * kTimePi, 1e-5);

    clock.m_transitionTime.SetDefault(2.0f);
    driver.EvaluateAt(clock, 0.0f);
    // Noon is half a turn, so the value has to go from 0.5 pi to pi within 2 s.
    clock.SetUserTime(12, 0, 0, 0);
    // With r seconds left of 2, the new value has the weight 0.5 x (1 + cos(pi x r / 2)). r = 2
    // gives 0, r = 1 gives 0.5 and so 0.75 pi, r = 0.5 gives about 0.85 and so 0.93 pi, and r = 0
    // gives 1. The frame that notices the change starts the countdown, so its 0 s step shows the
    // old value.
    const struct {
        float dt;
        double expected;
    } frames[] = {
        {0.0f, 0.5 * kTimePi},  // the change arrives: still the old value
        {1.0f, 0.75 * kTimePi}, // half-way on the raised cosine
        {0.5f, (0.5 + 0.5 * (1.0 + std::cos(0.25 * kTimePi)) * 0.5) * kTimePi},
        {0.5f, kTimePi}, // the countdown lands on 0: the new value
        {1.0f, kTimePi},
    };
    for (const auto& f : frames) {
        clock.Step(f.dt);
        EXPECT_NEAR(driver.Apply(clock), f.expected, 1e-4) << "remaining " << clock.m_transitionRemaining;
    }

    // A transition time set to 0 mid-way ends at the target, never NaN.
    clock.SetUserTime(18, 0, 0, 0);
    // Starts a new transition to 18:00 so that time is left on the countdown when the length drops
    // to 0. The share of time left would then divide by 0.
    clock.Step(0.1f);
    clock.m_transitionTime.SetDefault(0.0f);
    EXPECT_NEAR(driver.Apply(clock), 1.5 * kTimePi, 1e-4);
}

TEST(ClockTimeModifierTest, FeedEntryTimeAsTheSource)
{
    ClockTimeModifierNode clock;
    clock.m_timeMode = ClockTimeModifierNode::kUserSetTime;
    clock.SetUserTime(6, 0, 0, 0);
    FeedStandIn feed;
    feed.m_hour = 21;
    feed.m_minute = 15;
    // Month and day packed as month x 31 + day: 167 / 31 is 5 with 12 left over.
    feed.m_dateKey = 5 * 31 + 12;
    clock.m_timeSourceNode.AddLink(&feed);
    // A linked source takes the place of the user time, although the mode still asks for the user
    // time.
    clock.Step(0.1f);
    EXPECT_EQ(clock.m_shown.hour, 21);
    EXPECT_EQ(clock.m_shown.minute, 15);
    EXPECT_EQ(clock.m_shown.month, 5);
    EXPECT_EQ(clock.m_shown.day, 12);

    // The feed still writes 21:15 into the outputs, so reading 6 shows that the clock dropped
    // them.
    feed.m_has = false; // no entry: the user time
    clock.Step(0.1f);
    EXPECT_EQ(clock.m_shown.hour, 6);

    // A node of another kind is not asked.
    TimeProbe other;
    clock.m_timeSourceNode.ClearLinks();
    clock.m_timeSourceNode.AddLink(&other);
    // Changed from 6 so that the check cannot pass on the time left from the step before.
    clock.SetUserTime(7, 0, 0, 0);
    clock.Step(0.1f);
    EXPECT_EQ(clock.m_shown.hour, 7);
}

TEST(BeatPulseModifierTest, PulseShapeOverTime)
{
    BeatPulseModifierNode pulse;
    // Brings the envelope defaults into the values that ComputePulse reads; no context is needed
    // for that.
    pulse.EvaluateEnvelopes(nullptr, 0.0f, false);
    // Defaults: p = 4 x 130 / 60 x t + 0.1, peak where p mod 1 = "Attack".
    EXPECT_NEAR(pulse.ComputePulse(0.0f), 1.0f, 1e-6f);
    // One pulse lasts 60 / 520 s, about 0.115 s, so three periods on is again a peak.
    const float period = 60.0f / (4.0f * 130.0f);
    EXPECT_NEAR(pulse.ComputePulse(period * 3.0f), 1.0f, 1e-4f);
    // p = -0.05 + 0.1 = 0.05, half of the 0.1 attack.
    EXPECT_NEAR(pulse.ComputePulse(-0.05f * period), 0.5f, 1e-4f); // half-way up the rise

    // With 60 beats a minute, one beat and no attack, p equals t. The pulse then falls in a line
    // from 1 at 0 to 0 at 0.5, so 0.25 gives 0.5. For t = -0.75 the sum 9999.25 leaves the same
    // 0.25.
    pulse.m_bpm.SetValue(60.0f);
    pulse.m_numBeats.SetValue(1.0f);
    pulse.m_attack.SetValue(0.0f);
    pulse.m_decay.SetValue(0.5f);
    const struct {
        float t;
        float expected;
    } cases[] = {{0.0f, 1.0f}, {0.25f, 0.5f}, {0.5f, 0.0f}, {0.75f, 0.0f}, {1.0f, 1.0f},
                 {-0.75f, 0.5f} /* negative p: 10000 added first */};
    for (const auto& c : cases)
        EXPECT_NEAR(pulse.ComputePulse(c.t), c.expected, 1e-4f) << "t " << c.t;
    pulse.m_pulseSharpness.SetValue(2.0f);
    pulse.m_scale.SetValue(3.0f);
    // The sharpness is an exponent and the scale comes after it: 0.5 squared x 3 = 0.75.
    EXPECT_NEAR(pulse.ComputePulse(0.25f), 0.75f, 1e-4f);
    // The offset delays the pulse by a quarter beat, so 0.5 now reads what 0.25 did.
    pulse.m_numBeatsOffset.SetValue(0.25f);
    EXPECT_NEAR(pulse.ComputePulse(0.5f), 0.75f, 1e-4f);
}

TEST(BeatPulseModifierTest, TimeSources)
{
    BeatPulseModifierNode pulse;
    Always(pulse);
    pulse.m_bpm.SetDefault(60.0f);
    pulse.m_numBeats.SetDefault(1.0f);
    pulse.m_attack.SetDefault(0.0f);
    pulse.m_decay.SetDefault(0.5f);
    ModifierDriver driver;
    driver.EvaluateAt(pulse, 0.0f);

    EXPECT_NEAR(driver.Apply(pulse, 0.0f, 0.25f), 0.5f, 1e-4f); // the owner's time
    pulse.m_inputTime = 1;
    // Differs from the owner's time on purpose: 0.5 gives 0, while the 0.25 passed to Apply would
    // give 0.5.
    driver.context.m_time2 = 0.5f;
    EXPECT_NEAR(driver.Apply(pulse, 0.0f, 0.25f), 0.0f, 1e-4f);

    pulse.m_timeMode = 0; // its own timer
    driver.Frame(pulse, 0.25f);
    EXPECT_NEAR(pulse.m_timer, 0.25, 1e-6);
    // The timer's 0.25 s gives 0.5; the 0.9 passed in would give 0 and is ignored.
    EXPECT_NEAR(driver.Apply(pulse, 0.0f, 0.9f), 0.5f, 1e-4f);
    pulse.m_resetTimer.SetDefault(1.0f);
    driver.Frame(pulse, 0.25f);
    // While the reset is on, the timer ends at 0 although each frame brings another 0.25 s.
    driver.Frame(pulse, 0.25f);
    EXPECT_NEAR(pulse.m_timer, 0.0, 1e-6);
    pulse.ResetState();
    EXPECT_EQ(pulse.m_timer, 0.0);

    std::vector<float> curve;
    // Three samples from 0 to 50 lie at 0, 25 and 50 hundredths of a second.
    pulse.SampleCurve(curve, 0.0f, 50.0f, 3, 0.0f);
    ASSERT_EQ(curve.size(), 3u);
    EXPECT_NEAR(curve[0], 1.0f, 1e-4f);
    EXPECT_NEAR(curve[1], 0.5f, 1e-4f); // 25 hundredths
}

TEST(ContinuousModifierTest, IntegratesOrLocksToTime)
{
    ContinuousModifierNode continuous;
    Always(continuous);
    continuous.m_speed.SetDefault(2.0f);
    continuous.m_scale.SetDefault(0.5f);
    ModifierDriver driver;
    driver.EvaluateAt(continuous, 0.0f);
    // Four steps of 0.25 s at speed 2 add up to 2.0, which the scale halves to 1.0.
    for (int i = 0; i < 4; ++i)
        driver.Frame(continuous, 0.25f);
    EXPECT_NEAR(driver.Apply(continuous), 1.0f, 1e-5f);

    continuous.m_timeMode = ContinuousModifierNode::kLockedToTimecode;
    // Locked, the sum is time x speed = 3 x 2 = 6 and replaces the 2.0 gathered before.
    driver.SetTime(3.0f);
    continuous.ProcessFrame(&driver.context, nullptr);
    EXPECT_NEAR(driver.Apply(continuous), 6.0f * 0.5f, 1e-5f);

    // An animated speed keeps the sum where it was.
    continuous.m_speed.SetTrack(LinearTrack({{0, 1}, {10, 5}}), 0);
    // The speed at 5 s is 3, and time x speed would jump to 15. The sum stays at 6 instead, which
    // the scale turns into 3.0.
    driver.EvaluateAt(continuous, 5.0f);
    continuous.ProcessFrame(&driver.context, nullptr);
    EXPECT_NEAR(driver.Apply(continuous), 3.0f, 1e-5f);

    continuous.m_resetTimer.SetDefault(1.0f);
    driver.EvaluateAt(continuous, 5.0f);
    continuous.ProcessFrame(&driver.context, nullptr);
    EXPECT_EQ(continuous.m_sum, 0.0);
}

TEST(EnvelopeModifierTest, IncomingOperations)
{
    // A value equal to the threshold counts as above it. The modulo operations use the threshold
    // as divisor: the plain one keeps the sign of -0.25, the positive one moves it up to 0.75, and
    // a divisor of 0 leaves the value as it is. An operation number without a meaning, such as 17,
    // also passes the value through.
    const struct {
        int32_t operation;
        float value, threshold, expected;
    } cases[] = {
        {EnvelopeModifierNode::kNone, 0.3f, 0.5f, 0.3f},
        {EnvelopeModifierNode::kInvert, 0.25f, 0.5f, 0.75f},
        {EnvelopeModifierNode::kAboveThreshold, 0.5f, 0.5f, 1.0f},
        {EnvelopeModifierNode::kAboveThreshold, 0.4f, 0.5f, 0.0f},
        {EnvelopeModifierNode::kBelowThreshold, 0.5f, 0.5f, 0.0f},
        {EnvelopeModifierNode::kBelowThreshold, 0.4f, 0.5f, 1.0f},
        {EnvelopeModifierNode::kAbsolute, -2.0f, 0.5f, 2.0f},
        {EnvelopeModifierNode::kModulo, -0.25f, 1.0f, -0.25f},
        {EnvelopeModifierNode::kPositiveModulo, -0.25f, 1.0f, 0.75f},
        {EnvelopeModifierNode::kPositiveModulo, 2.5f, 1.0f, 0.5f},
        {EnvelopeModifierNode::kModulo, 2.5f, 0.0f, 2.5f},
        {17, 0.3f, 0.5f, 0.3f},
    };
    for (const auto& c : cases) {
        EnvelopeModifierNode node;
        node.m_incomingOperation = c.operation;
        node.m_valueEnvelope.SetDefault(c.value);
        node.m_threshold.SetDefault(c.threshold);
        // A scale other than 1 shows that it is applied after the operation: inverting 0.25 gives
        // 0.75 and then 1.5, while scaling first would give 0.5.
        node.m_scale.SetDefault(2.0f);
        Always(node);
        ModifierDriver driver;
        driver.EvaluateAt(node, 1.0f);
        EXPECT_NEAR(driver.Apply(node), 2.0f * c.expected, 1e-6f) << "operation " << c.operation;
    }
}

TEST(SmoothEnvelopeModifierTest, FollowsWithAttackAndDecay)
{
    SmoothEnvelopeModifierNode smooth;
    Always(smooth);
    smooth.m_valueEnvelope.SetDefault(1.0f);
    smooth.m_attack.SetDefault(10.0f);
    smooth.m_decay.SetDefault(1.0f);
    ModifierDriver driver;
    driver.EvaluateAt(smooth, 0.0f);
    driver.Frame(smooth, 1.0f / 60.0f);
    // The follower moves by rate x step x distance: 10 x 1/60 x (1 - 0).
    EXPECT_NEAR(smooth.m_follower, 10.0f / 60.0f, 1e-6f);
    // Without the limit on the step the factor would be 10 x 0.5 = 5, and the follower would shoot
    // far past its target.
    driver.Frame(smooth, 0.5f); // counts as 0.1 s: f = 1
    EXPECT_NEAR(smooth.m_follower, 1.0f, 1e-6f);

    smooth.m_valueEnvelope.SetDefault(0.0f); // falling: the decay rate
    driver.EvaluateAt(smooth, 1.0f);
    driver.Frame(smooth, 0.05f);
    // 1 x 0.05 of the distance from 1 to 0 comes off.
    EXPECT_NEAR(smooth.m_follower, 0.95f, 1e-6f);
    smooth.m_scale.SetDefault(2.0f);
    driver.EvaluateAt(smooth, 1.0f);
    EXPECT_NEAR(driver.Apply(smooth), 1.9f, 1e-5f);

    // No longer direct, Apply adds follower x scale x step to an integral: 0.95 x 2 x 0.5 = 0.95.
    // Each call adds another step, so the second reads 1.9 with no frame in between.
    smooth.m_direct = 0;
    driver.context.m_deltaTime = 0.5f;
    EXPECT_NEAR(driver.Apply(smooth), 0.95f, 1e-5f);
    EXPECT_NEAR(driver.Apply(smooth), 1.9f, 1e-5f);
    smooth.ResetState();
    EXPECT_EQ(smooth.m_follower, 0.0f);
    EXPECT_EQ(smooth.m_integral, 0.0);
}

TEST(TriggerableEnvelopeModifierTest, RisingEdgesReplayTheKeys)
{
    TriggerableEnvelopeModifierNode node;
    Always(node);
    node.m_triggerMode = TriggerableEnvelopeModifierNode::kOnRising;
    // Keys in hundredths, as documents bind them: 0 -> 10 over 2 s.
    node.m_valueEnvelope.SetTrack(LinearTrack({{0, 0}, {200, 10}}), 0);
    node.m_valueEnvelope.SetTimeScale(100.0f);
    // 200 hundredths divided by the time scale of 100.
    EXPECT_FLOAT_EQ(node.GetPlayLength(), 2.0f);
    // Key pairs one hundredth apart, such as 249 and 250, make near-vertical steps. The frames
    // fall on multiples of 25 hundredths, so none of them reads a value on a slope.
    node.m_trigger.SetTrack(LinearTrack({{0, 0}, {249, 0}, {250, 1}, {299, 1}, {300, 0}, {349, 0}, {350, 1},
                                         {399, 1}, {400, 0}, {499, 0}, {500, 1}}),
                            0);
    node.m_trigger.SetTimeScale(100.0f);

    ModifierDriver driver;
    const float dt = 0.25f;
    std::vector<float> values;
    for (int i = 1; i <= 21; ++i) {
        const float t = float(i) * dt;
        driver.SetTime(t);
        driver.context.m_deltaTime = dt;
        // Evaluate handles the edge and the play time for this frame; Apply then reads the
        // outcome, so the two must stay in this order.
        node.Evaluate(nullptr, &driver.context);
        values.push_back(driver.Apply(node));
    }
    // The keys play from the start; rising edges at 2.5 s (fires: the keys
    // have ended), 3.5 s (the keys still play: ignored) and 5 s (fires).
    // A firing frame reads the keys at 0, and so does the frame after it,
    // which sees the time since the trigger before that frame's step.
    const float expected[] = {0.0f,  1.25f, 2.5f, 3.75f, 5.0f, 6.25f, 7.5f,  8.75f, 10.0f, 0.0f, 0.0f,
                              1.25f, 2.5f,  3.75f, 5.0f, 6.25f, 7.5f, 8.75f, 10.0f, 0.0f,  0.0f};
    // Must hold before the loop below, which indexes both lists with the same counter.
    ASSERT_EQ(values.size(), std::size(expected));
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-3f) << "frame " << i + 1;
}

TEST(TriggerNodeTest, RestartsAndShowsChildrenForTheRetriggerTime)
{
    TriggerNode trigger;
    TimeProbe child;
    Always(trigger);
    Always(child);
    trigger.AddChild(&child);
    trigger.m_condition.SetTrack(LinearTrack({{0, 0}, {0.99f, 0}, {1, 1}, {1.49f, 1}, {1.5f, 0}, {2.49f, 0},
                                              {2.5f, 1}, {2.9f, 1}, {3, 0}, {3.99f, 0}, {4, 1}, {10, 1}}),
                                 0);
    trigger.m_conditionThreshold.SetDefault(0.5f);
    trigger.m_retriggerTime.SetDefault(2.0f);
    EXPECT_TRUE(trigger.IsKindOf(1741));
    // The children run on the time since the trigger, not on the time line of their parent.
    EXPECT_FALSE(trigger.ChildrenInheritTimeRange());

    RenderContext context;
    ManagerRef manager;
    Prepare(trigger);
    // The child's time is t less the time of the trigger. At 2.75 it is 1.75, counted from 1.0 and
    // not from the second rise at 2.5. At 3.25 the 2 s are over, and the condition is low, so the
    // rise at 4.0 can fire again.
    const struct {
        float t;
        bool shown;
        float childTime;
    } frames[] = {
        {0.5f, false, 0}, {1.0f, true, 0.0f}, {1.5f, true, 0.5f},
        {2.75f, true, 1.75f}, // the condition rose again at 2.5 s: ignored while showing
        {3.25f, false, 0},    // "Retrigger Time" over
        {4.0f, true, 0.0f},   {4.5f, true, 0.5f},
    };
    float last = 0.0f;
    for (const auto& f : frames) {
        // Emptied for each frame so that the size checked below counts this frame's renders alone.
        child.m_times.clear();
        SceneFrame(trigger, context, manager, f.t, f.t - last);
        last = f.t;
        ASSERT_EQ(child.m_times.size(), f.shown ? 1u : 0u) << "time " << f.t;
        if (f.shown) {
            EXPECT_NEAR(child.m_times[0], f.childTime, 1e-4f) << "time " << f.t;
        }
    }
}

TEST(TriggerNodeTest, ZeroRetriggerTimeShowsOneFrameAndRearms)
{
    TriggerNode trigger;
    TimeProbe child;
    Always(trigger);
    Always(child);
    trigger.AddChild(&child);
    // The condition stays high and never rises again, so the three renders at child time 0 come
    // from the trigger re-arming itself after each frame.
    trigger.m_condition.SetDefault(1.0f);
    RenderContext context;
    ManagerRef manager;
    Prepare(trigger);
    for (int i = 1; i <= 3; ++i)
        SceneFrame(trigger, context, manager, float(i) * 0.5f, 0.5f);
    ASSERT_EQ(child.m_times.size(), 3u);
    for (float t : child.m_times)
        EXPECT_NEAR(t, 0.0f, 1e-6f);

    // The start of the time line re-arms a trigger that is showing.
    trigger.m_retriggerTime.SetDefault(100.0f);
    SceneFrame(trigger, context, manager, 2.0f, 0.5f);
    // Kept to prove that the trigger time was not 0 already. With a retrigger time of 100 s the
    // trigger is still showing when the time goes back to 0.
    const float triggered = trigger.m_triggerTime;
    SceneFrame(trigger, context, manager, 0.0f, 0.0f);
    EXPECT_NEAR(trigger.m_triggerTime, 0.0f, 1e-6f);
    EXPECT_NE(triggered, trigger.m_triggerTime);
}
