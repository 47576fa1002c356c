// Curve kernel evaluation: key search with hints, every interpolation, the five extrapolations, the cache and the
// queries built on evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxTimeCode.h"

using namespace Tessarine::fbx;

namespace {

// Rounds to whole ticks, so that fractions such as 1.0 / 30.0 reach the intended tick.
int64_t EvalSec(double seconds) { return static_cast<int64_t>(std::llround(seconds * kFbxTicksSecond)); }

// Owns one curve from construction to the end of its scope. The tests keep it as a local and reach
// the curve through the arrow operator.
struct EvalCurve {
    KFCurve* curve = KFCurveCreate();
    ~EvalCurve() { KFCurveDestroy(curve); }
    KFCurve* operator->() const { return curve; }

    // The flags word holds interpolation, tangent mode and options together. Slopes are not set
    // here; tests that need them write the data words afterwards.
    void Add(double seconds, float value, uint32_t flags)
    {
        KFCurveKeyData data;
        data.time = EvalSec(seconds);
        data.value = value;
        data.flags = flags;
        curve->KeyAdd(data.time, data);
    }

    // The extrapolation mode and repeat count after the last key (post) or before the first.
    void Extrapolate(bool post, int32_t mode, int32_t count)
    {
        if (post) {
            curve->SetPostExtrapolation(mode);
            curve->SetPostExtrapolationCount(count);
        } else {
            curve->SetPreExtrapolation(mode);
            curve->SetPreExtrapolationCount(count);
        }
    }
};

// Cubic Bezier in Bernstein form, the independent reference for cubic segments: it gives p0 at u =
// 0 and p3 at u = 1, with p1 and p2 shaping the way between.
double EvalBernstein(double p0, double p1, double p2, double p3, double u)
{
    const double v = 1.0 - u;
    return v * v * v * p0 + 3.0 * v * v * u * p1 + 3.0 * v * u * u * p2 + u * u * u * p3;
}

} // namespace

TEST(KFCurveEval, KeySearchWithHints)
{
    EvalCurve c;
    // Keys stand at 1 to 5 s, so a time inside has the index seconds - 1.
    for (int i = 0; i < 5; ++i) c.Add(i + 1, static_cast<float>(i), kKFCurveInterpolationLinear);
    struct Row {
        double seconds;
        double index;
        int hintAfter;
    };
    // Before the first key the position is -0.5 and after the last it is 4.5, half a step outside.
    // Between keys the fraction is the share of time elapsed: 2.25 s gives 1.25, with the hint
    // left on key 1.
    const Row rows[] = {{0.5, -0.5, 0}, {1.0, 0.0, 0}, {2.25, 1.25, 1}, {5.0, 4.0, 4}, {7.0, 4.5, 4}, {1.5, 0.5, 0}};
    // The hint is a starting point for the search and must not affect the result, so values
    // outside the keys, -3 and 99, are tried too.
    for (int startHint : {-3, 0, 2, 4, 99}) {
        for (const Row& row : rows) {
            int hint = startHint;
            EXPECT_NEAR(c->KeyFind(EvalSec(row.seconds), &hint), row.index, 1e-9) << row.seconds << " " << startHint;
            EXPECT_EQ(hint, row.hintAfter) << row.seconds << " " << startHint;
        }
    }
    // Positions outside the keys through each extrapolation mode (period 4 s).
    struct MapRow {
        bool post;
        int32_t mode;
        int32_t count;
        double seconds;
        double index;
    };
    // Repetition takes 6.5 s back one period to 2.5 s, index 1.5. Mirroring reflects 6.5 s about 5
    // s to 3.5 s, index 2.5, while 10.5 s is in the second period, which runs forward again, and
    // gives 1.5. With one repetition, -10 s is beyond the repeated part and stays on key 0.
    const MapRow maps[] = {{false, 4, -1, 0.5, -0.5}, {false, 9, -1, 0.5, 0.0}, {true, 9, -1, 6.0, 4.0},
                           {true, 2, -1, 6.5, 1.5},   {true, 3, -1, 6.5, 2.5},  {true, 3, -1, 10.5, 1.5},
                           {false, 2, 1, -10.0, 0.0}, {true, 1, -1, 9.0, 4.0},  {false, 5, -1, 0.0, 3.0}};
    for (const MapRow& row : maps) {
        // Sets one side and leaves the other as earlier rows had it, which does no harm because a
        // row's time is always on the side it sets.
        c.Extrapolate(row.post, row.mode, row.count);
        EXPECT_NEAR(c->KeyFindExtrapolated(EvalSec(row.seconds)), row.index, 1e-9) << row.mode << " " << row.seconds;
    }

    EvalCurve empty;
    // -1 marks a curve without keys and differs from the -0.5 given before the first key.
    EXPECT_EQ(empty->KeyFind(0), -1.0);
    EXPECT_EQ(empty->KeyFindExtrapolated(0), -1.0);
}

TEST(KFCurveEval, EveryInterpolation)
{
    const uint32_t cubicBreak = kKFCurveInterpolationCubic | kKFCurveTangentBreak;
    struct Row {
        const char* name;
        uint32_t flags;
        double seconds;
        double expected;
    };
    // Keys (0 s, 1) and (2 s, 5); cubic rows use slopes 2 (right of key 0) and -1 (left of key 1).
    const double p1 = 1.0 + 2.0 * 2.0 / 3.0;
    // The inner control values lie a third of the 2 s segment from the keys along their slopes: p1
    // = 1 + 2 * 2 / 3 = 2.333 and p2 = 5 - (-1) * 2 / 3 = 5.667.
    const double p2 = 5.0 + 1.0 * 2.0 / 3.0;
    // Linear at 0.5 s is a quarter of the way, 1 + 4 * 0.25 = 2. Constant-next takes the value of
    // the following key as soon as the time leaves the key. Weights of one third make time linear
    // in the Bezier parameter, so the weighted row expects the unweighted value.
    const Row rows[] = {
            {"constant", kKFCurveInterpolationConstant, 0.5, 1.0},
            {"constant next", kKFCurveInterpolationConstant | kKFCurveConstantNext, 0.001, 5.0},
            {"constant on key", kKFCurveInterpolationConstant | kKFCurveConstantNext, 2.0, 5.0},
            {"linear", kKFCurveInterpolationLinear, 0.5, 2.0},
            {"cubic", cubicBreak, 0.5, EvalBernstein(1.0, p1, p2, 5.0, 0.25)},
            {"cubic", cubicBreak, 1.5, EvalBernstein(1.0, p1, p2, 5.0, 0.75)},
            {"cubic weighted 1/3", cubicBreak | kKFCurveWeightedMask, 1.5, EvalBernstein(1.0, p1, p2, 5.0, 0.75)},
            {"cubic on key", cubicBreak, 0.0, 1.0},
            {"unknown interpolation", 0x0u, 0.5, 0.0},
    };
    for (const Row& row : rows) {
        EvalCurve c;
        c.Add(0, 1.0f, row.flags);
        c.Add(2, 5.0f, row.flags);
        // Both words belong to key 0: word 0 is its right slope, word 1 the left slope of key 1.
        if ((row.flags & kKFCurveInterpolationCubic) != 0) {
            c->KeySetDataFloat(0, 0, 2.0f);
            c->KeySetDataFloat(0, 1, -1.0f);
        }
        EXPECT_NEAR(c->Evaluate(EvalSec(row.seconds)), row.expected, 1e-4) << row.name << " " << row.seconds;
    }
}

TEST(KFCurveEval, WeightedSegmentFollowsTheTimeBezier)
{
    EvalCurve c;
    const uint32_t flags = kKFCurveInterpolationCubic | kKFCurveTangentBreak;
    c.Add(0, 0.0f, flags);
    c.Add(1, 1.0f, flags);
    c->KeySetDataFloat(0, 0, 0.0f);
    c->KeySetDataFloat(0, 1, 0.0f);
    // The keys were added without weighted bits, so the expectation below also depends on these
    // setters making the segment weighted.
    c->KeySetRightWeight(0, 0.1f);
    c->KeySetLeftWeight(1, 0.6f);
    // Read back from the curve, so that the reference uses the weights it actually holds.
    const double wR = c->KeyGetRightWeight(0), wL = c->KeyGetLeftWeight(1);
    for (double t : {0.1, 0.3, 0.5, 0.8, 0.95}) {
        // Reference: bisection on the time Bezier, value Bezier at the parameter found.
        double lo = 0.0, hi = 1.0;
        // The time controls are about 0, 0.1, 0.4 and 1, which rise steadily, so there is a single
        // parameter for each time. Sixty halvings narrow it down to the limits of a double.
        for (int k = 0; k < 60; ++k) {
            // If the time at mid is still below t, the parameter lies higher and lo moves up;
            // otherwise hi moves down.
            const double mid = (lo + hi) / 2.0;
            (EvalBernstein(0.0, wR, 1.0 - wL, 1.0, mid) < t ? lo : hi) = mid;
        }
        // Both slopes are zero, so the inner value controls equal the key values, 0 and 1.
        EXPECT_NEAR(c->Evaluate(EvalSec(t)), EvalBernstein(0.0, 0.0, 1.0, 1.0, lo), 2e-4) << t;
    }
}

TEST(KFCurveEval, FiveExtrapolations)
{
    // A count of -1 means no limit, and past a limit the value reached there is held. Keep slope
    // at 3 s gives 10 + 2 * 10 = 30, and with count 2 it stays at 30 from 3 s on. Relative
    // repetition adds the rise of 10 per period: 2.5 s gives 2 * 10 + 5 = 25, and -0.5 s gives 5 -
    // 10 = -5.
    struct Row {
        const char* name;
        bool post;
        int32_t mode;
        int32_t count;
        double seconds;
        double expected;
    };
    // Linear keys (0 s, 0) and (1 s, 10): the value inside is 10 t.
    const Row rows[] = {
            {"constant after", true, 1, -1, 2.0, 10.0},
            {"constant before", false, 1, -1, -2.0, 0.0},
            {"repeat", true, 2, -1, 1.5, 5.0},
            {"repeat far", true, 2, -1, 3.25, 2.5},
            {"repeat count 0", true, 2, 0, 1.5, 10.0},
            {"repeat count 1 inside", true, 2, 1, 1.5, 5.0},
            {"repeat count 1 beyond", true, 2, 1, 2.5, 10.0},
            {"repeat before", false, 2, -1, -0.25, 7.5},
            {"repeat before beyond count", false, 2, 1, -1.5, 0.0},
            {"mirror half period", true, 3, -1, 1.5, 5.0},
            {"mirror", true, 3, -1, 1.25, 7.5},
            {"mirror second period", true, 3, -1, 2.25, 2.5},
            {"mirror before", false, 3, -1, -0.25, 2.5},
            {"keep slope", true, 4, -1, 3.0, 30.0},
            {"keep slope count 2", true, 4, 2, 5.0, 30.0},
            {"keep slope before", false, 4, -1, -1.0, -10.0},
            {"keep slope count 0", true, 4, 0, 5.0, 10.0},
            {"relative", true, 5, -1, 1.5, 15.0},
            {"relative two periods", true, 5, -1, 2.5, 25.0},
            {"relative count 1", true, 5, 1, 2.5, 20.0},
            {"relative before", false, 5, -1, -0.5, -5.0},
            {"unknown mode after", true, 7, -1, 2.0, 10.0},
            {"unknown mode before", false, 0, -1, -2.0, 0.0},
    };
    for (const Row& row : rows) {
        EvalCurve c;
        c.Add(0, 0.0f, kKFCurveInterpolationLinear);
        c.Add(1, 10.0f, kKFCurveInterpolationLinear);
        // Must come after the keys are added in reading order only; what matters is that the side
        // under test has its mode before the evaluation.
        c.Extrapolate(row.post, row.mode, row.count);
        int hint = 0;
        EXPECT_NEAR(c->Evaluate(EvalSec(row.seconds), &hint), row.expected, 1e-4) << row.name;
    }
}

TEST(KFCurveEval, OneKeyCurvesHoldTheirValueInEveryMode)
{
    // A single key has no period to repeat and no neighbour to take a slope from, so all modes,
    // including the unknown 0, 9 and -1, must fall back to the key's value.
    for (int32_t mode : {1, 2, 3, 4, 5, 0, 9, -1}) {
        EvalCurve c;
        c.Add(1, 4.0f, kKFCurveDefaultFlags);
        c.Extrapolate(false, mode, -1);
        c.Extrapolate(true, mode, -1);
        for (double t : {-1e6, -5.0, 0.0, 1.0, 3.0, 1e6}) {
            EXPECT_EQ(c->Evaluate(EvalSec(t)), 4.0f) << mode << " " << t;
            const double index = c->KeyFindExtrapolated(EvalSec(t));
            // The position may be on the key or half a step to either side, depending on mode and
            // time.
            EXPECT_TRUE(index >= -0.5 && index <= 0.5) << mode << " " << t;
        }
        // INT64_MIN minus the key's positive time does not fit in int64, so the distance to the
        // key cannot simply be subtracted.
        EXPECT_EQ(c->Evaluate(INT64_MIN), 4.0f);
        EXPECT_EQ(c->Evaluate(INT64_MAX), 4.0f);
    }
}

TEST(KFCurveEval, ExtremeTimesStayInRange)
{
    EvalCurve c;
    // A first key at a negative time makes INT64_MAX minus that time overflow, and the last key at
    // a positive time does the same with INT64_MIN.
    c.Add(-1, 1.0f, kKFCurveDefaultFlags);
    c.Add(2, 3.0f, kKFCurveDefaultFlags);
    for (int32_t mode : {2, 3, 4, 5}) {
        c.Extrapolate(false, mode, -1);
        c.Extrapolate(true, mode, -1);
        for (int64_t t : {INT64_MIN, INT64_MIN + 1, INT64_MAX - 1, INT64_MAX}) {
            // Checks for a number, not for a particular value, since slopes and offsets grow huge
            // at these distances.
            EXPECT_FALSE(std::isnan(c->Evaluate(t))) << mode;
        }
    }
}

TEST(KFCurveEval, HintedSweepsMatchFreshSearches)
{
    EvalCurve c;
    // Spacing is uneven but always forward: when i % 7 wraps from 6 to 0 the step is still 0.37 -
    // 0.06 = 0.31 s.
    for (int i = 0; i < 300; ++i) c.Add(i * 0.37 + (i % 7) * 0.01, std::sin(i * 0.3f) * 5.0f, kKFCurveDefaultFlags);
    int hint = 0;
    const int64_t end = c->KeyGetTime(299) + EvalSec(1);
    const int64_t step = EvalSec(1.0 / 30.0);
    for (int64_t t = -EvalSec(1); t < end; t += step) {
        // A new hint for every time, so the comparison value does not depend on the sweep so far.
        int fresh = 0;
        ASSERT_EQ(c->Evaluate(t, &hint), c->Evaluate(t, &fresh)) << t;
    }
    // Runs backwards three frames at a time with the hint left at the end of the curve, so the
    // search must also cope with a hint that is too high.
    for (int64_t t = end; t > -EvalSec(1); t -= step * 3) {
        int fresh = 150;
        ASSERT_EQ(c->Evaluate(t, &hint), c->Evaluate(t, &fresh)) << t;
    }
}

TEST(KFCurveEval, CacheAndDerivativesAtATime)
{
    EvalCurve c;
    c.Add(0, 0.0f, kKFCurveDefaultFlags);
    c.Add(1, 2.0f, kKFCurveDefaultFlags);
    c.Add(2, 1.0f, kKFCurveInterpolationLinear);
    c.Add(4, 5.0f, kKFCurveInterpolationLinear);
    const float first = c->EvaluateCached(EvalSec(0.5));
    EXPECT_TRUE(c->IsCacheValid());
    EXPECT_EQ(c->GetCachedValue(), first);
    // 0.5 s lies in the segment that ends at key 1, so raising that key from 2 to 3 must drop the
    // cached value and change the next result.
    c->KeySetValue(1, 3.0f);
    EXPECT_FALSE(c->IsCacheValid());
    EXPECT_NE(c->EvaluateCached(EvalSec(0.5)), first);

    // Between keys: the numeric slope of the value; on a key: the key's own sides.
    for (double t : {0.3, 0.7, 1.4}) {
        // The central difference spans 0.2 ms, and the times chosen keep clear of the keys, where
        // the two sides may have different slopes.
        const double h = 1e-4;
        const double numeric = (c->Evaluate(EvalSec(t + h)) - c->Evaluate(EvalSec(t - h))) / (2 * h);
        EXPECT_NEAR(c->EvaluateLeftDerivative(EvalSec(t)), numeric, 2e-2) << t;
        EXPECT_NEAR(c->EvaluateRightDerivative(EvalSec(t)), numeric, 2e-2) << t;
    }
    // The linear segment rises from 1 at 2 s to 5 at 4 s, so its slope is 4 / 2 = 2 per second.
    EXPECT_NEAR(c->EvaluateRightDerivative(EvalSec(3)), 2.0, 1e-6);
    EXPECT_FLOAT_EQ(c->EvaluateLeftDerivative(EvalSec(1)), c->KeyGetLeftDerivative(1));
    EXPECT_FLOAT_EQ(c->EvaluateRightDerivative(EvalSec(2)), c->KeyGetRightDerivative(2));
    // Both 5 s and -1 s are outside the keys, where the curve is held and the slope is zero.
    EXPECT_EQ(c->EvaluateRightDerivative(EvalSec(5)), 0.0f);
    EXPECT_EQ(c->EvaluateLeftDerivative(EvalSec(-1)), 0.0f);
}

TEST(KFCurveEval, SegmentExtremaIntervalsAndSampling)
{
    EvalCurve c;
    const uint32_t flags = kKFCurveInterpolationCubic | kKFCurveTangentBreak;
    c.Add(0, 0.0f, flags);
    c.Add(1, 0.0f, flags);
    c.Add(2, 1.0f, flags);
    // Slopes 3 and -3 over 1 s give the control values 0, 1, 1, 0, which reduce to 3u(1 - u). The
    // one extremum is at u = 0.5 with value 0.75.
    c->KeySetDataFloat(0, 0, 3.0f);
    c->KeySetDataFloat(0, 1, -3.0f);
    // Room for two results, because a cubic segment can have a maximum and a minimum.
    int64_t times[2];
    float values[2];
    ASSERT_EQ(c->FindSegmentExtremaTimesValues(0, times, values), 1);
    EXPECT_NEAR(static_cast<double>(times[0]), static_cast<double>(EvalSec(0.5)), 2.0);
    EXPECT_NEAR(values[0], 0.75f, 1e-5);
    EXPECT_EQ(c->FindSegmentExtrema(5, times), 0);

    int64_t smallest = 0, largest = 0;
    EXPECT_EQ(c->KeyGetIntervals(smallest, largest), EvalSec(1));
    int64_t firstTime = -1, interval = -1;
    EXPECT_EQ(c->IsSampled(firstTime, interval), 0);
    EvalCurve sampled;
    for (int i = 0; i < 10; ++i) sampled.Add(i / 30.0, 1.0f, kKFCurveDefaultFlags);
    EXPECT_EQ(sampled->IsSampled(firstTime, interval), 2);
    EXPECT_EQ(interval, EvalSec(1.0 / 30.0));
    // The gap from 0.3 s to 2 s breaks the even spacing, and the result drops from 2 to 1.
    sampled.Add(2.0, 1.0f, kKFCurveDefaultFlags);
    EXPECT_EQ(sampled->IsSampled(firstTime, interval), 1);

    // Virtual keys of repetitions.
    sampled->SetPostExtrapolation(kKFCurveExtrapolationRepetition);
    sampled->SetPostExtrapolationCount(2);
    // Each repetition begins on the last key of the previous one, so it adds 10 keys, not 11: 11 +
    // 20 = 31.
    EXPECT_EQ(sampled->KeyGetCountAll(), 11 + 2 * 10);
    int region = -1;
    // Indexes 0 to 10 are the real keys, and 11 is key 1 of the first repetition, so 12 maps to
    // key 2. Region 3 is the part after the keys, region 2 the keys themselves.
    EXPECT_EQ(sampled->KeyMapIndexAll(12, region), 2);
    EXPECT_EQ(region, 3);
    EXPECT_EQ(sampled->KeyMapIndexAll(3, region), 3);
    EXPECT_EQ(region, 2);
}

TEST(KFCurveEval, PlaybackFollowsEveryEdit)
{
    // Mixed keys; after each edit a sweep of the edited curve must equal a sweep of a fresh copy.
    const uint32_t kinds[] = {kKFCurveDefaultFlags,
                              kKFCurveInterpolationCubic | kKFCurveTangentAuto | kKFCurveGenericClamp,
                              kKFCurveInterpolationCubic | kKFCurveTangentTcb,
                              kKFCurveInterpolationCubic | kKFCurveTangentBreak | kKFCurveWeightedMask,
                              kKFCurveInterpolationLinear,
                              kKFCurveInterpolationConstant | kKFCurveConstantNext};
    EvalCurve c;
    // 7 leaves a remainder of 1 when divided by 6, so the six kinds follow one another in order
    // and each kind gets ten keys.
    for (int i = 0; i < 60; ++i) c.Add(i * 0.25, std::cos(i * 0.7f) * 3.0f, kinds[(i * 7) % 6]);
    // Compares a sweep of the edited curve with a fresh copy, starting at the time evaluated before the edit.
    auto sweepMatches = [&](const char* step, double seconds) {
        EvalCurve fresh;
        fresh->CopyFrom(*c.curve);
        int hint = 0;
        // The time evaluated just before the edit comes first, so that anything remembered for
        // that segment would show up at once.
        std::vector<int64_t> times = {EvalSec(seconds)};
        for (int64_t t = -EvalSec(0.5); t < EvalSec(16); t += EvalSec(1.0 / 60.0)) times.push_back(t);
        for (int64_t t : times) {
            int freshHint = 0;
            // Takes the position and evaluates it in two steps instead of calling Evaluate, with a
            // hint of 0 each time, so the reference does not rely on earlier playback.
            const float expected = fresh->EvaluateIndex(fresh->KeyFindExtrapolated(t, &freshHint));
            const float value = c->Evaluate(t, &hint);
            if (value != expected) {
                ADD_FAILURE() << step << " at " << t << ": " << value << " != " << expected;
                // Stops at the first difference; otherwise one stale segment would report a
                // failure for many frames.
                return;
            }
        }
    };
    struct Edit {
        const char* name;
        double seconds;
        void (*apply)(KFCurve&);
    };
    // Key i starts at i * 0.25 s, and the times are chosen near the edit: 4.9 s is in the segment
    // ending at key 20, 5.3 s in the one after its neighbour. Moving key 31 by 0.1 s to 7.85 s
    // keeps it before key 32 at 8 s. The last edit touches no key: it is a global switch, and 3.6
    // s is in a segment starting with a TCB key.
    const Edit edits[] = {
            {"value", 4.9, [](KFCurve& k) { k.KeySetValue(20, 9.0f); }},
            {"neighbour value", 5.3, [](KFCurve& k) { k.KeySetValue(20, -4.0f); }},
            {"time", 7.6, [](KFCurve& k) { k.KeySetTime(31, k.KeyGetTime(31) + EvalSec(0.1)); }},
            {"interpolation", 2.6, [](KFCurve& k) { k.KeySetInterpolation(10, kKFCurveInterpolationLinear); }},
            {"weight", 5.3, [](KFCurve& k) { k.KeySetRightWeight(21, 0.7f); }},
            {"remove", 9.9, [](KFCurve& k) { k.KeyRemove(40); }},
            {"add", 5.05, [](KFCurve& k) { k.KeyAdd(EvalSec(5.1), KFCurveKeyData()); }},
            {"tcb switch", 3.6, [](KFCurve&) { KFCurveSetTcbLeftEqualsRight(true); }},
    };
    sweepMatches("initial", 0.0);
    for (const Edit& edit : edits) {
        // Evaluates in the affected segment first, so the edit meets a curve that has just been
        // played there. The edits build on one another.
        c->Evaluate(EvalSec(edit.seconds));
        edit.apply(*c.curve);
        sweepMatches(edit.name, edit.seconds);
    }
    // The switch is not tied to a curve, so it is put back for the tests that follow, and putting
    // it back must be noticed by playback as well.
    KFCurveSetTcbLeftEqualsRight(false);
    sweepMatches("tcb switch off", 3.6);
}

TEST(KFCurveEval, PlaybackMatchesTheTangentRules)
{
    // Runs of plain automatic keys broken by linear and user keys, unevenly spaced; every frame's value must be
    // the Bezier built from the keys' own derivatives.
    EvalCurve c;
    double seconds = 0.0;
    for (int i = 0; i < 80; ++i) {
        uint32_t flags = kKFCurveDefaultFlags;
        // Linear and user keys interrupt the automatic runs at different intervals, 11 and 13, and
        // within 80 keys the two conditions never meet.
        if (i % 11 == 5) flags = kKFCurveInterpolationLinear;
        if (i % 13 == 7) flags = kKFCurveInterpolationCubic | kKFCurveTangentUser;
        c.Add(seconds, std::sin(i * 0.9f) * 4.0f, flags);
        // Gaps run from 0.1 to 0.38 s in a cycle of five.
        seconds += 0.1 + (i % 5) * 0.07;
    }
    int hint = 0;
    // Stops before the last key, so key i + 1 exists wherever it is read below.
    for (int64_t t = 0; t < c->KeyGetTime(79); t += EvalSec(1.0 / 30.0)) {
        const float value = c->Evaluate(t, &hint);
        int search = 0;
        const double x = c->KeyFind(t, &search);
        const int i = static_cast<int>(x);
        // A whole position is exactly on a key, where the value must be the key's own without
        // rounding.
        if (x == i) {
            ASSERT_EQ(value, c->KeyGetValue(i));
            continue;
        }
        // The share of the segment's time. No key here is weighted, so it is also the Bezier
        // parameter.
        const double u = x - i;
        // In seconds, because the derivatives are per second.
        const double dt = static_cast<double>(c->KeyGetTime(i + 1) - c->KeyGetTime(i)) / kFbxTicksSecond;
        const double v0 = c->KeyGetValue(i), v1 = c->KeyGetValue(i + 1);
        double expected = v0 + (v1 - v0) * u;
        if (c->KeyGetInterpolation(i) == kKFCurveInterpolationCubic) {
            // The inner controls are a third of the segment along each key's slope: forward from
            // key i, hence plus, and back from key i + 1, hence minus.
            expected = EvalBernstein(v0, v0 + c->KeyGetRightDerivative(i) * dt / 3.0,
                                     v1 - c->KeyGetLeftDerivative(i + 1) * dt / 3.0, v1, u);
        }
        ASSERT_NEAR(value, expected, 1e-5) << "segment " << i << " u " << u;
    }
}
