/*
 * Checks the values that modifiers hand on, either by calling their arithmetic directly or through
 * a driver that evaluates a modifier and then applies it to a starting number. Settings given as
 * envelope defaults take effect at an evaluation, while values written with SetValue can be read
 * at once, which is why some tests call Step without a driver. Modifiers that keep state are run
 * frame by frame, and several of them step on the values of the frame before, so expected results
 * often lag by one frame. The last test compares a modifier that may skip its envelope evaluations
 * with a twin that does not, bit for bit.
 */
#include "ModifierTestSupport.h"
#include "core/math/PerlinNoise.h"
#include "scenegraph/modifiers/AccumulatorModifierNode.h"
#include "scenegraph/modifiers/CombinerModifierNode.h"
#include "scenegraph/modifiers/ConditionModifierNode.h"
#include "scenegraph/modifiers/DelayModifierNode.h"
#include "scenegraph/modifiers/ExtractorModifierNode.h"
#include "scenegraph/modifiers/GradientRemapModifierNode.h"
#include "scenegraph/modifiers/InputSelectorModifierNode.h"
#include "scenegraph/modifiers/InputSensorModifierNode.h"
#include "scenegraph/modifiers/LimiterModifierNode.h"
#include "scenegraph/modifiers/MathModifierNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/modifiers/QuantiseModifierNode.h"
#include "scenegraph/modifiers/RangeRemapModifierNode.h"
#include "scenegraph/modifiers/TableModifierNode.h"
#include "support/LogCapture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace SgTest;

namespace {

constexpr float kValuePi = 3.14159265f;

// The value a freshly evaluated modifier hands on (Add, blend 1, onto 0).
float ValueOf(BaseModifierNode& modifier, float t = 1.0f, float ownerTime = 0.0f)
{
    Always(modifier);
    // The driver and its context are new for each call, but the modifier belongs to the caller, so
    // whatever state it keeps carries over to the next reading.
    ModifierDriver driver;
    driver.EvaluateAt(modifier, t);
    return driver.Apply(modifier, 0.0f, ownerTime);
}

} // namespace

TEST(MathModifierTest, WavesAtGivenTimes)
{
    // x counts whole cycles, not radians: 0.25 is the sine's peak and 0.75 its trough. The
    // triangle rises to 1 at 0.5 and falls again, so 0.25 and 0.75 both give 0.5. A function
    // number that is not known gives 0.
    const struct {
        int32_t function;
        int32_t absolute;
        float x;
        float expected;
    } cases[] = {
        {MathModifierNode::kSine, 0, 0.25f, 1.0f},
        {MathModifierNode::kSine, 0, 0.75f, -1.0f},
        {MathModifierNode::kSine, 1, 0.75f, 1.0f}, // absolute: never below "Offset"
        {MathModifierNode::kCosine, 0, 0.5f, -1.0f},
        {MathModifierNode::kSquare, 0, 0.0f, 0.0f}, // sin 0 < 0.05
        {MathModifierNode::kSquare, 0, 0.25f, 1.0f},
        {MathModifierNode::kSquareInverted, 0, 0.0f, 1.0f},
        {MathModifierNode::kSaw, 0, 2.25f, 0.25f},
        {MathModifierNode::kTriangle, 0, 0.25f, 0.5f},
        {MathModifierNode::kTriangle, 0, 0.75f, 0.5f},
        {MathModifierNode::kTriangle, 0, 0.5f, 1.0f},
        {42, 0, 0.3f, 0.0f},
    };
    for (const auto& c : cases) {
        MathModifierNode math;
        math.m_function = c.function;
        math.m_absolute = c.absolute;
        // ComputeWave works on the envelopes' current values, so they have to be evaluated first,
        // even when they hold nothing but defaults.
        math.EvaluateEnvelopes(nullptr, 0.0f, false);
        EXPECT_NEAR(math.ComputeWave(c.x), c.expected, 1e-5f) << "function " << c.function << " x " << c.x;
    }

    MathModifierNode math;
    math.m_scale.SetDefault(2.0f);
    math.m_offset.SetDefault(0.5f);
    math.m_timeOffset.SetDefault(0.25f);
    math.m_absolute = 0;
    math.EvaluateEnvelopes(nullptr, 0.0f, false);
    // The time offset moves x before the wave is taken, and scale and offset follow: the wave at 0
    // + 0.25 is 1, and 1 x 2 + 0.5 = 2.5.
    EXPECT_NEAR(math.ComputeWave(0.0f), 2.5f, 1e-5f);
}

TEST(MathModifierTest, NoiseReadsTheSharedTables)
{
    MathModifierNode math;
    math.m_function = MathModifierNode::kInterpolatedNoise;
    math.m_absolute = 0;
    math.EvaluateEnvelopes(nullptr, 0.0f, false);
    // At whole numbers the interpolation must give the table entry itself, with nothing mixed in
    // from its neighbours.
    for (int32_t t : {0, 1, 7, 4095})
        EXPECT_FLOAT_EQ(math.ComputeWave(float(t)), MathModifierNode::GetRandomTableEntry(t)) << t;
    // The table repeats in both directions: 4096 reads entry 0 again, and index -1 reads entry
    // 4095.
    EXPECT_FLOAT_EQ(math.ComputeWave(4096.0f), MathModifierNode::GetRandomTableEntry(0));
    EXPECT_FLOAT_EQ(MathModifierNode::GetRandomTableEntry(-1), MathModifierNode::GetRandomTableEntry(4095));

    double sum = 0.0;
    for (int32_t i = 0; i < MathModifierNode::kRandomTableSize; ++i) {
        const float r = MathModifierNode::GetRandomTableEntry(i);
        ASSERT_GE(r, -1.0f);
        ASSERT_LE(r, 1.0f);
        sum += r;
    }
    // The entries are signed, so their mean must lie near 0; otherwise the noise would shift
    // whatever it is added to.
    EXPECT_NEAR(sum / MathModifierNode::kRandomTableSize, 0.0, 0.05);
    // Between keys the curve passes smoothly from one entry to the next.
    const float mid = math.ComputeWave(3.5f);
    EXPECT_TRUE(std::isfinite(mid));

    math.m_function = MathModifierNode::kRandomNoise;
    const float a = math.ComputeWave(0.013f);
    // The value is a hash of a whole-numbered time step, here step 1, so the same time gives the
    // same noise again.
    EXPECT_FLOAT_EQ(a, HashToUnit(1));
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, 1.0f);
    EXPECT_TRUE(std::isfinite(math.ComputeWave(-3.0e30f))); // far outside the integer range

    math.m_function = MathModifierNode::kPerlinNoise;
    math.m_octaves = 40; // clamped to 16
    const float p = math.ComputeWave(0.37f);
    // The wave sets its octave count on the shared generator. The direct Fractal1 call below
    // relies on that and has to come after ComputeWave to use the same 16 octaves.
    EXPECT_EQ(Core::g_perlinNoise.GetOctaves(), 16);
    EXPECT_FLOAT_EQ(p, 2.0f * Core::g_perlinNoise.Fractal1(0.37f));
}

TEST(MathModifierTest, TimerIntegralAndReset)
{
    MathModifierNode math;
    Always(math);
    math.m_function = MathModifierNode::kSaw;
    math.m_timeMode = 0;
    math.m_speed.SetDefault(0.5f);
    ModifierDriver driver;
    // Evaluating once before the first frame gives the step a speed to read. The three frames then
    // add 3 x 0.25 x 0.5 = 0.375.
    driver.EvaluateAt(math, 0.0f);
    for (int i = 0; i < 3; ++i)
        driver.Frame(math, 0.25f);
    EXPECT_NEAR(math.m_timer, 0.375, 1e-6);
    EXPECT_NEAR(driver.Apply(math), 0.375f, 1e-6f);

    // A rising "Reset Timer" zeroes the timer once.
    math.m_resetTimer.SetDefault(1.0f);
    driver.Frame(math, 0.25f); // the step still sees last frame's 0
    driver.Frame(math, 0.25f);
    EXPECT_NEAR(math.m_timer, 0.0, 1e-6);
    driver.Frame(math, 0.25f);
    // "Reset Timer" is still 1, but the rise alone counts, so the timer runs again: 0.25 s x speed
    // 0.5 = 0.125.
    EXPECT_NEAR(math.m_timer, 0.125, 1e-6);

    // Locked to the target's time: "Speed" x owner time.
    math.m_timeMode = 1;
    // The timer's own count plays no part in this mode: 0.5 x 1.5 = 0.75, which the saw hands on
    // unchanged.
    EXPECT_NEAR(driver.Apply(math, 0.0f, 1.5f), 0.75f, 1e-6f);

    // Integrated: every application adds frame delta x wave.
    math.m_direct = 0;
    driver.context.m_deltaTime = 0.5f;
    // The saw gives 0.75 at owner time 1.5, so one application adds 0.5 x 0.75 = 0.375. Applying
    // has a side effect here: the same call repeated gives 0.75.
    EXPECT_NEAR(driver.Apply(math, 0.0f, 1.5f), 0.375f, 1e-6f);
    EXPECT_NEAR(driver.Apply(math, 0.0f, 1.5f), 0.75f, 1e-6f);
    math.ResetState();
    EXPECT_EQ(math.m_integral, 0.0);
    EXPECT_EQ(math.m_timer, 0.0);

    std::vector<float> curve;
    // Five samples include both ends, so they lie 0.25 apart. The curve is drawn over x itself:
    // sample 1 is 0.25, not scaled by the speed of 0.5.
    math.SampleCurve(curve, 0.0f, 1.0f, 5, 0.0f);
    ASSERT_EQ(curve.size(), 5u);
    EXPECT_NEAR(curve[1], 0.25f, 1e-6f);
    EXPECT_NEAR(curve[4], 0.0f, 1e-6f); // saw wraps at 1
}

TEST(ValueModifierTest, RemapsInTables)
{
    TableModifierNode table;
    table.AddRow(0.0f, 1.0f, 10.0f, 20.0f);
    table.AddRow(0.5f, 2.0f, -1.0f, -2.0f); // overlaps: the first row wins
    EXPECT_FLOAT_EQ(table.Remap(0.5f), 15.0f);
    // A row's upper end is not part of it, so 1.0 falls through to the second row. It lies a third
    // of the way from 0.5 to 2, which gives -1 - 1/3.
    EXPECT_FLOAT_EQ(table.Remap(1.0f), -1.0f + 0.5f / 1.5f * -1.0f);
    // An input that no row covers passes through unchanged, as does every input once the table is
    // empty.
    EXPECT_FLOAT_EQ(table.Remap(5.0f), 5.0f);
    table.ClearRows();
    EXPECT_FLOAT_EQ(table.Remap(0.5f), 0.5f);

    const struct {
        int32_t operation;
        float a, b, expected;
    } combine[] = {
        {CombinerModifierNode::kAdd, 0.75f, 0.5f, 1.25f},
        {CombinerModifierNode::kAddSaturated, 0.75f, 0.5f, 1.0f},
        {CombinerModifierNode::kSubtract, 0.25f, 0.5f, -0.25f},
        {CombinerModifierNode::kSubtractSaturated, 0.25f, 0.5f, 0.0f},
        {CombinerModifierNode::kMultiply, 3.0f, 0.5f, 1.5f},
        {CombinerModifierNode::kMin, 3.0f, -0.5f, -0.5f},
        {CombinerModifierNode::kMax, 3.0f, -0.5f, 3.0f},
        {CombinerModifierNode::kDivide, 3.0f, 0.5f, 6.0f},
        {CombinerModifierNode::kDivide, 3.0f, 0.0f, 0.0f},
        {8, 3.0f, 1.0f, 0.0f},
    };
    // The saturated forms cut the result to 0..1: 1.25 becomes 1 and -0.25 becomes 0. Dividing by
    // zero gives 0 rather than infinity, and so does an unknown operation.
    for (const auto& c : combine)
        EXPECT_FLOAT_EQ(CombinerModifierNode::Combine(c.operation, c.a, c.b), c.expected) << c.operation;

    const struct {
        float value, scale;
        int32_t rounding;
        float expected;
    } quantise[] = {
        {0.74f, 0.5f, QuantiseModifierNode::kNearest, 0.5f}, {0.75f, 0.5f, QuantiseModifierNode::kNearest, 1.0f},
        {-0.25f, 1.0f, QuantiseModifierNode::kNearest, 0.0f}, {-0.5f, 1.0f, QuantiseModifierNode::kNearest, 0.0f},
        {-0.75f, 1.0f, QuantiseModifierNode::kNearest, -1.0f}, {1.2f, 1.0f, QuantiseModifierNode::kUp, 2.0f},
        {-1.2f, 1.0f, QuantiseModifierNode::kDown, -2.0f},     {1.3f, 0.0f, QuantiseModifierNode::kNearest, 1.3f},
        {1.3f, 0.5f, 7, 1.3f},
    };
    // Nearest sends halves upwards, also below zero: 0.75 / 0.5 = 1.5 becomes 2 steps, or 1.0,
    // while -0.5 becomes 0 and not -1. A scale of 0 or an unknown mode returns the value as it
    // came.
    for (const auto& c : quantise)
        EXPECT_NEAR(QuantiseModifierNode::Quantise(c.value, c.scale, c.rounding), c.expected, 1e-6f)
            << c.value << " / " << c.scale << " mode " << c.rounding;

    const struct {
        float value, lower, upper, expected;
    } limits[] = {{0.5f, 0.0f, 1.0f, 0.5f}, {-1.0f, 0.0f, 1.0f, 0.0f}, {2.0f, 0.0f, 1.0f, 1.0f}, {0.5f, 0.8f, 0.2f, 0.8f}};
    // When the bounds are crossed the lower one wins: 0.5 between 0.8 and 0.2 gives 0.8.
    for (const auto& c : limits)
        EXPECT_FLOAT_EQ(LimiterModifierNode::Limit(c.value, c.lower, c.upper), c.expected);
}

TEST(ValueModifierTest, EnvelopeDrivenRemapsThroughApplication)
{
    RangeRemapModifierNode range;
    range.m_valueEnvelope.SetDefault(3.0f);
    range.m_inLower.SetDefault(2.0f);
    range.m_inUpper.SetDefault(4.0f);
    range.m_outLower.SetDefault(10.0f);
    range.m_outUpper.SetDefault(20.0f);
    // 3 lies halfway between 2 and 4, so the result is halfway between 10 and 20.
    EXPECT_FLOAT_EQ(ValueOf(range), 15.0f);
    range.m_valueEnvelope.SetDefault(9.0f);
    EXPECT_FLOAT_EQ(ValueOf(range), 20.0f); // clamped
    range.m_inUpper.SetDefault(2.0f);
    EXPECT_FLOAT_EQ(ValueOf(range), 10.0f); // empty input range: "Out Lower"
    EXPECT_EQ(range.m_valueEnvelope.GetFlagWord(), 1u);

    GradientRemapModifierNode gradient;
    gradient.m_valueEnvelope.SetDefault(0.5f);
    EXPECT_FLOAT_EQ(ValueOf(gradient), 0.0f); // no keys
    gradient.m_gradient.m_keys[0] = {0.0f, 0.0f};
    gradient.m_gradient.m_keys[1] = {1.0f, 1.0f};
    gradient.m_gradient.m_numKeys = 2;
    EXPECT_NEAR(ValueOf(gradient), 0.5f, 1e-6f);
    gradient.m_valueEnvelope.SetDefault(0.25f);
    // With t = 0.25, 10t^3 - 15t^4 + 6t^5 = 0.15625 - 0.05859375 + 0.005859375 = 0.103515625. The
    // midpoint 0.5 above would come out the same with a straight line, so this is the case that
    // shows the curve.
    EXPECT_NEAR(ValueOf(gradient), 0.103515625f, 1e-6f); // smootherstep
    gradient.m_valueEnvelope.SetDefault(3.0f);
    // Past the last key the gradient holds that key's value.
    EXPECT_NEAR(ValueOf(gradient), 1.0f, 1e-6f);

    // Unless flagged, the table reads its keys a start earlier than the
    // other modifiers do.
    TableModifierNode table;
    table.m_valueEnvelope.SetTrack(LinearTrack({{0, 0}, {10, 10}}), 0);
    table.AddRow(0.0f, 100.0f, 0.0f, 1000.0f);
    table.m_startTime = 100;
    table.m_endTime = 1000;
    ModifierDriver driver;
    driver.EvaluateAt(table, 3.0f);
    // The bar starts at 1 s, so global 3 s is local 2 s. The keys are read at 1 s and give 1,
    // which the row maps from 0..100 to 0..1000 as 10.
    EXPECT_NEAR(driver.Apply(table), 10.0f, 1e-4f); // keys read at 2 - 1 s
    // No evaluation follows this change: the application reads the keys itself, so the flag takes
    // effect at once and the value 2 becomes 20.
    table.m_flags = 1;
    EXPECT_NEAR(driver.Apply(table), 20.0f, 1e-4f); // at the local time 2 s
}

TEST(ValueModifierTest, ExtractorReadsAnotherNodesEnvelope)
{
    Node source;
    Always(source);
    source.GetTransformEnvelope(Node::kRotationHeading)->SetValue(kValuePi / 2);
    source.GetTransformEnvelope(Node::kPositionY)->SetValue(3.0f);

    ExtractorModifierNode extractor;
    extractor.m_scale.SetDefault(2.0f);
    extractor.m_offset.SetDefault(1.0f);
    // Without a readable source the extracted value counts as 0, but scale and offset still apply:
    // 0 x 2 + 1 = 1. The same 1 is expected for indices out of range and for an inactive source.
    EXPECT_FLOAT_EQ(ValueOf(extractor), 1.0f); // nothing linked
    extractor.m_sourceNode.AddLink(&source);
    extractor.m_envelopeIndex = -1;
    EXPECT_FLOAT_EQ(ValueOf(extractor), 1.0f);
    extractor.m_envelopeIndex = Node::kPositionY;
    EXPECT_FLOAT_EQ(ValueOf(extractor), 7.0f);
    extractor.m_envelopeIndex = Node::kRotationHeading;
    // The envelope holds radians, but a rotation is handed on in degrees: pi / 2 becomes 90, and
    // 90 x 2 + 1 = 181.
    EXPECT_NEAR(ValueOf(extractor), 181.0f, 1e-3f); // degrees
    extractor.m_envelopeIndex = 400;
    EXPECT_FLOAT_EQ(ValueOf(extractor), 1.0f);
    extractor.m_envelopeIndex = Node::kPositionY;
    source.m_active = 0;
    EXPECT_FLOAT_EQ(ValueOf(extractor), 1.0f);

    NodeInputList inputs;
    extractor.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Source Node");
}

TEST(ValueModifierTest, InputSelectorRunsTheSelectedModifier)
{
    ValueModifier a, b;
    Always(a);
    Always(b);
    a.m_amount.SetDefault(5.0f);
    b.m_amount.SetDefault(7.0f);
    // The two inputs differ in operation and blend as well as amount. Selecting b must give 0 - 7
    // x 0.5 = -3.5, which shows that its whole application runs and not just its amount is read.
    b.m_operation = kModifierSubtract;
    b.m_blendAmount.SetDefault(0.5f);

    InputSelectorModifierNode selector;
    EXPECT_TRUE(selector.IsKindOf(13 * 2111));
    EXPECT_EQ(selector.GetSelectedNode(), nullptr);
    selector.m_inputs.AddLink(&a);
    selector.m_inputs.AddLink(&b);

    // Negative indices select the first input, 0.9995 already counts as 1, and an index past the
    // last input contributes nothing.
    const struct {
        float index;
        float expected;
    } cases[] = {{0.0f, 5.0f}, {-3.0f, 5.0f}, {0.9995f, -3.5f}, {1.0f, -3.5f}, {2.0f, 0.0f}};
    ModifierDriver driver;
    for (const auto& c : cases) {
        selector.m_selectedIndex.SetDefault(c.index);
        Always(selector);
        // The test evaluates the inputs itself, so that their amounts and blends are current when
        // the selector applies one of them.
        driver.EvaluateAt(a, 1.0f);
        driver.EvaluateAt(b, 1.0f);
        driver.EvaluateAt(selector, 1.0f);
        EXPECT_FLOAT_EQ(driver.Apply(selector), c.expected) << "index " << c.index;
    }
    // GetSelectedNode goes by the envelope's current value. SetValue changes that directly, where
    // a new default would have to wait for an evaluation.
    selector.m_selectedIndex.SetValue(1.0f);
    EXPECT_EQ(selector.GetSelectedNode(), &b);

    // A selected node outside its time bar gives 0.
    b.m_endTime = 50;
    EXPECT_FLOAT_EQ(driver.Apply(selector), 0.0f);

    // A selector that selects itself gives 0 instead of recursing forever.
    TessTest::LogCapture log(true);
    InputSelectorModifierNode loop;
    Always(loop);
    loop.m_inputs.AddLink(&loop);
    driver.EvaluateAt(loop, 1.0f);
    // Starting from 2 separates the two outcomes: the selector adds 0 and leaves the 2 alone,
    // instead of replacing it with 0.
    EXPECT_FLOAT_EQ(driver.Apply(loop, 2.0f), 2.0f);
    EXPECT_FALSE(log.Records().empty());
}

TEST(ValueModifierTest, ConditionTriggerModesOverFrames)
{
    // "Value" per frame and the expected output for each mode.
    const float values[] = {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    const struct {
        int32_t mode;
        float outputs[6];
    } modes[] = {
        {ConditionModifierNode::kConstant, {0, 1, 1, 0, 0, 1}},
        {ConditionModifierNode::kOnChange, {0, 1, 0, 1, 0, 1}},
        {ConditionModifierNode::kOnChangeToTrue, {0, 1, 0, 0, 0, 1}},
        {ConditionModifierNode::kOnChangeToFalse, {0, 0, 0, 1, 0, 0}},
        {9, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& m : modes) {
        // Each mode gets a new modifier, because the change modes compare with the frame before
        // and would otherwise start from the last mode's final state.
        ConditionModifierNode condition;
        Always(condition);
        condition.m_triggerMode = m.mode;
        ModifierDriver driver;
        driver.EvaluateAt(condition, 0.0f);
        for (int i = 0; i < 6; ++i) {
            condition.m_valueEnvelope.SetDefault(values[i]);
            driver.Frame(condition, 1.0f / 60.0f);
            // The output belongs to the same frame as the value, without lag. A change gives a
            // pulse of one frame: the second 1 in a row yields 0 in the change modes.
            EXPECT_FLOAT_EQ(driver.Apply(condition), m.outputs[i]) << "mode " << m.mode << " frame " << i;
        }
    }

    ConditionModifierNode condition;
    Always(condition);
    ModifierDriver driver;
    const struct {
        int32_t test;
        float value;
        float expected;
    } tests[] = {{ConditionModifierNode::kLessThan, 0.2f, 1.0f},
                 {ConditionModifierNode::kLessThan, 0.7f, 0.0f},
                 {ConditionModifierNode::kEqualTo, 0.5f, 1.0f},
                 {ConditionModifierNode::kEqualTo, 0.5001f, 0.0f},
                 {5, 0.7f, 0.0f}};
    // The value compared against stays at its default, which the kEqualTo cases place at 0.5. A
    // difference of 0.0001 already counts as unequal, and an unknown test gives 0.
    for (const auto& c : tests) {
        condition.m_triggerCondition = c.test;
        condition.m_valueEnvelope.SetDefault(c.value);
        driver.Frame(condition, 0.1f);
        EXPECT_FLOAT_EQ(driver.Apply(condition), c.expected) << c.test << " " << c.value;
    }
}

TEST(ValueModifierTest, DelayHandsOnEarlierValues)
{
    DelayModifierNode delay;
    Always(delay);
    ModifierDriver driver;
    driver.EvaluateAt(delay, 0.0f);
    // The track's value equals its time in seconds, so each output can be read as the moment it
    // was taken from.
    delay.m_valueEnvelope.SetTrack(LinearTrack({{0, 0}, {100, 100}}), 0);
    delay.m_delayTime.SetDefault(0.5f);

    // At start-up the output is the current value.
    driver.Frame(delay, 0.1f);
    EXPECT_NEAR(delay.m_output, 0.0f, 1e-4f);
    std::vector<float> outputs;
    // With the frame above, these 30 bring the clock to 3.1 s.
    for (int i = 0; i < 30; ++i) {
        driver.Frame(delay, 0.1f);
        outputs.push_back(driver.Apply(delay));
    }
    // The step reads the value evaluated in the previous frame, so the
    // output lags "Delay Time" plus one frame.
    EXPECT_NEAR(outputs.back(), 3.1f - 0.5f - 0.1f, 1e-3f);

    delay.m_scale.SetDefault(2.0f);
    driver.Frame(delay, 0.1f);
    // The samples were taken while the scale was 1, yet the output doubles at once, so the scale
    // acts on the way out and not on what is stored.
    EXPECT_NEAR(driver.Apply(delay), 2.0f * (3.2f - 0.6f), 1e-3f);

    // "Delay Time" 20 acts as 10.
    delay.m_delayTime.SetDefault(20.0f);
    delay.m_scale.SetDefault(1.0f);
    // 15 more seconds bring the clock to 18.2 s and give the buffer time to reach back the full 10
    // s. The result is 18.2 - 10 - 0.1 = 8.1.
    for (int i = 0; i < 150; ++i)
        driver.Frame(delay, 0.1f);
    EXPECT_NEAR(driver.Apply(delay), 18.2f - 10.1f, 2e-3f);

    delay.ResetState();
    EXPECT_TRUE(delay.m_samples.empty());
    EXPECT_EQ(delay.m_runningTime, 0.0);
}

TEST(ValueModifierTest, DelayBufferStaysBounded)
{
    DelayModifierNode delay;
    delay.m_valueEnvelope.SetValue(1.0f);
    // Ten seconds at this rate are about 600 samples, while keeping all would leave 3600. The
    // limit of 800 allows some slack, and the span check makes sure that trimming does not cut
    // into the longest delay.
    for (int i = 0; i < 60 * 60; ++i) // a minute at 60 frames a second
        delay.Step(1.0f / 60.0f);
    EXPECT_LT(delay.m_samples.size(), 800u);
    EXPECT_GE(delay.m_samples.back().time - delay.m_samples.front().time, 9.9);
}

TEST(ValueModifierTest, AccumulatorSumsWrapsAndResets)
{
    AccumulatorModifierNode accumulator;
    Always(accumulator);
    accumulator.m_valueEnvelope.SetDefault(0.25f);
    accumulator.m_attack.SetDefault(60.0f); // attack x delta = 1 at 60 Hz
    ModifierDriver driver;
    driver.EvaluateAt(accumulator, 0.0f);
    accumulator.m_wrapMode = AccumulatorModifierNode::kWrapModulo;
    // Each frame adds the full 0.25. The fourth sum reaches 1 and wraps to 0, so the upper end
    // itself is not part of the range.
    const float cycle[] = {0.25f, 0.5f, 0.75f, 0.0f, 0.25f};
    for (float expected : cycle) {
        driver.Frame(accumulator, 1.0f / 60.0f);
        EXPECT_NEAR(driver.Apply(accumulator), expected, 1e-5f);
    }

    accumulator.m_wrapMode = AccumulatorModifierNode::kWrapClamp;
    // Ten more frames would bring the sum from 0.25 to 2.75; clamping holds it at 1.
    for (int i = 0; i < 10; ++i)
        driver.Frame(accumulator, 1.0f / 60.0f);
    EXPECT_NEAR(driver.Apply(accumulator), 1.0f, 1e-6f);

    // A rising "Reset" empties the sum (the step sees it one frame later).
    accumulator.m_reset.SetDefault(1.0f);
    driver.Frame(accumulator, 1.0f / 60.0f);
    driver.Frame(accumulator, 1.0f / 60.0f);
    // The frame that sees the rise empties the sum and then still adds its own 0.25. The math
    // modifier's timer differs here: it stays at 0 for that frame.
    EXPECT_NEAR(accumulator.m_sum, 0.25, 1e-6);

    // Delta mode with unsigned increments: only rises count, small changes
    // below the threshold are ignored.
    AccumulatorModifierNode deltas;
    deltas.m_mode = AccumulatorModifierNode::kSumDelta;
    deltas.m_signedIncrements = 0;
    deltas.m_changeThreshold.SetValue(0.1f);
    const float inputs[] = {1.0f, 0.5f, 0.55f, 2.0f};
    for (float v : inputs) {
        deltas.m_valueEnvelope.SetValue(v);
        deltas.Step(0.1f);
    }
    // The first input counts as a rise from 0 and adds 1. The fall to 0.5 and the small rise to
    // 0.55 add nothing, but both still move the value compared against, so the last step adds 2 -
    // 0.55 = 1.45 and not 1.5.
    EXPECT_NEAR(deltas.m_sum, 1.0 + 1.45, 1e-5);
}

TEST(ValueModifierTest, InputSensorReadsItsChannel)
{
    InputSensorModifierNode sensor;
    // Each reading is its index plus 1, so reading the wrong slot would show: channel 4 holds 5,
    // and 5 x 2 = 10. Channels 7 and -1 have no reading and give 0.
    for (int i = 0; i < InputSensorModifierNode::kNumReadings; ++i)
        sensor.m_readings[i] = float(i + 1);
    sensor.m_scale.SetDefault(2.0f);
    sensor.m_channel = 4;
    EXPECT_FLOAT_EQ(ValueOf(sensor), 10.0f);
    sensor.m_channel = 7;
    EXPECT_FLOAT_EQ(ValueOf(sensor), 0.0f);
    sensor.m_channel = -1;
    EXPECT_FLOAT_EQ(ValueOf(sensor), 0.0f);
}

// A modifier whose envelopes can only give their defaults leaves them as they
// are until one of them changes. After every change below, and after none,
// it must hold the very bits of a twin that evaluates them every time, at the
// evaluation's time and at an application's.
namespace {

// A modifier with a turn among its envelopes: its way to degrees and back
// changes the value's last bit.
class TurningModifier : public ValueModifier {
public:
    TurningModifier() : m_turn("Turn", 0.0025f, true) {}
    int32_t GetEnvelopes(EnvelopeList& out) override
    {
        // The base class's envelopes go in first and m_turn after them, and the returned count of
        // 3 covers them all. An envelope missing from this list would not be evaluated with the
        // others.
        ValueModifier::GetEnvelopes(out);
        out.PushBack(&m_turn);
        return 3;
    }
    Envelope m_turn;
};

// The same, evaluating its envelopes every time.
class EveryTimeModifier : public TurningModifier {
public:
    void EvaluateEnvelopes(RenderContext* context, float time, bool flag) override
    {
        // Naming BaseNode's version goes round the modifiers' own one, which may skip the
        // evaluation when the envelopes hold still.
        BaseNode::EvaluateEnvelopes(context, time, flag);
    }
};

} // namespace

TEST(ValueModifierTest, StillEnvelopesHoldWhatAnEvaluationEveryTimeGives)
{
    TurningModifier held;
    EveryTimeModifier twin;
    ValueModifier driver;
    driver.m_amount.SetDefault(0.5f);
    for (BaseNode* n : std::initializer_list<BaseNode*>{&held, &twin, &driver})
        Always(*n);
    using Change = std::function<void(TurningModifier&)>;
    const Change none = [](TurningModifier&) {};
    // The steps are one sequence, not separate cases: each starts from the state the last one
    // left. After a track or link is set, a step with no change follows and must not be skipped,
    // because the source can move by itself.
    const struct Step {
        const char* what;
        Change change;
        bool stillBefore; // whether the held one skips this step's evaluations
    } steps[] = {
        {"first time", none, false},
        {"once evaluated", none, true},
        {"nothing changed", none, true},
        {"a default", [](TurningModifier& m) { m.m_amount.SetDefault(2.0f); }, false},
        {"still again", none, true},
        {"a value written", [](TurningModifier& m) { m.m_blendAmount.SetValue(0.25f); }, false},
        {"a turn's default", [](TurningModifier& m) { m.m_turn.SetDefault(-0.0075f); }, false},
        {"a track", [](TurningModifier& m) { m.m_amount.SetTrack(LinearTrack({{0.0f, 0.0f}, {8.0f, 8.0f}}), 0); },
         false},
        {"the track moving on", none, false},
        {"the track taken away", [](TurningModifier& m) { m.m_amount.SetTrack(nullptr, 0); }, false},
        {"a DMX channel", [](TurningModifier& m) { m.m_turn.SetDmxChannel(3); }, false},
        {"no DMX channel", [](TurningModifier& m) { m.m_turn.SetDmxChannel(Envelope::kNoDmxChannel); }, false},
        {"a modifier linked", [&](TurningModifier& m) { m.m_amount.LinkNode(&driver); }, false},
        {"the modifier's frame", none, false},
        {"the modifier unlinked", [&](TurningModifier& m) { m.m_amount.UnlinkNode(&driver); }, false},
        {"still at the end", none, true},
    };
    ModifierDriver run;
    float t = 0.5f;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(held);
        step.change(twin);
        // This has to be asked after the change and before the evaluations below, which use the
        // change up and can make the envelopes still again.
        EXPECT_EQ(held.EnvelopesHoldStill(), step.stillBefore);
        // Time moves on at every step, so an envelope wrongly held on a track would keep an old
        // value and differ from the twin.
        run.SetTime(t += 0.25f);
        // The driver goes first, so that its amount is current in the steps where it is linked
        // into the other two.
        driver.Evaluate(nullptr, &run.context);
        held.Evaluate(nullptr, &run.context);
        twin.Evaluate(nullptr, &run.context);
        const float a = run.Apply(held, 1.0f, 0.0f, true);
        const float b = run.Apply(twin, 1.0f, 0.0f, true);
        // The bytes are compared because a tolerance would hide a changed last bit, and == would
        // take 0 and -0 for equal.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " against " << b;
        // The envelopes are compared after the application, so the values it left in them are
        // covered as well as the result.
        for (auto [x, y] : {std::pair{&held.m_blendAmount, &twin.m_blendAmount}, std::pair{&held.m_amount, &twin.m_amount},
                            std::pair{&held.m_turn, &twin.m_turn}}) {
            const float u = x->GetValue(), v = y->GetValue();
            EXPECT_EQ(std::memcmp(&u, &v, sizeof u), 0) << x->GetName() << ": " << u << " against " << v;
        }
    }
}
