/*
 * Exercises the curve editing functions by building small key sets, applying one edit and checking
 * the keys, slopes or shape that result. EditFill turns rows of EditKey into curve keys. Where an
 * edit has to preserve the shape, EditSamples evaluates the curve before and after, and
 * EditExpectSameShape compares the two lists. Most tests call the free KFCurve... functions, while
 * one runs member functions and free functions side by side on equal curves. The last test
 * compares three ways of appending the same keys, down to how the attribute records are shared.
 */
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/animation/KFCurveEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Ticks in one second. It divides evenly by 30 and by 2, so kEditSecond / 30 * k and kEditSecond /
// 2 are exact tick counts with no drift over many keys.
constexpr int64_t kEditSecond = 46186158000;

// One row of a key table. Rows are written as brace lists, so the order of the fields is part of
// every table below.
struct EditKey {
    double seconds;
    float value;
    uint32_t tangent;
    float rightSlope;
    // Left slope of the following key, stored here because a segment's two slopes are kept with
    // the key that starts it. With rows k and k + 1, the slope arriving at key k + 1 comes from
    // row k.
    float nextLeftSlope;
};

// Adds the rows with one interpolation for all of them. The ASSERT inside leaves this helper
// alone, not the calling test, so after a failed add the test carries on with fewer keys and its
// later count checks fail too.
void EditFill(KFCurve& curve, const std::vector<EditKey>& keys, uint32_t interpolation = kKFCurveInterpolationCubic)
{
    for (const EditKey& key : keys) {
        // Rounds to the nearest tick, because a fraction such as 0.1 s has no exact double and
        // truncation could land one tick early.
        const int64_t time = static_cast<int64_t>(std::llround(key.seconds * static_cast<double>(kEditSecond)));
        KFCurveKeyData data;
        // Both weights are one third, the value at which a weighted cubic segment has the same
        // time course as an unweighted one.
        data.Fill(time, key.value, interpolation, key.tangent, key.rightSlope, key.nextLeftSlope, 0, 1.0f / 3.0f,
                  1.0f / 3.0f, 0.0f, 0.0f);
        ASSERT_GE(curve.KeyAdd(time, data), 0);
    }
}

// Returns count + 1 values, because both ends are sampled: -0.5 to 3.5 with a count of 80 gives 81
// values 0.05 s apart.
std::vector<float> EditSamples(const KFCurve& curve, double from, double to, int count)
{
    std::vector<float> values;
    for (int n = 0; n <= count; ++n) {
        const double s = from + (to - from) * n / count;
        values.push_back(curve.Evaluate(static_cast<int64_t>(std::llround(s * static_cast<double>(kEditSecond)))));
    }
    return values;
}

void EditExpectSameShape(const std::vector<float>& before, const std::vector<float>& after, float tolerance)
{
    // Has to stop here on a mismatch, since the loop indexes both lists with the size of the
    // first.
    ASSERT_EQ(before.size(), after.size());
    // The tolerance is absolute, so 0.0f demands equal values. The sample number locates the
    // failing time within the sampled range.
    for (size_t n = 0; n < before.size(); ++n) EXPECT_NEAR(after[n], before[n], tolerance) << "sample " << n;
}

} // namespace

// A key inserted in the middle of a segment must leave the curve's values as they were, whichever
// rule gives the tangents.
TEST(KFCurveEdit, InsertKeepsTheShape)
{
    struct Row {
        const char* name;
        uint32_t tangent;
    };
    for (const Row row : {Row{"automatic", kKFCurveTangentAuto}, Row{"user", kKFCurveTangentUser},
                          Row{"break", kKFCurveTangentBreak}, Row{"tcb", kKFCurveTangentTcb}}) {
        SCOPED_TRACE(row.name);
        KFCurve curve;
        // Slopes continuous across every key (user keys have one slope on both sides).
        EditFill(curve, {{0.0, 0.0f, row.tangent, 1.0f, 0.5f},
                         {1.0, 2.0f, row.tangent, 0.5f, -1.0f},
                         {2.0, 1.0f, row.tangent, -1.0f, 0.0f},
                         {3.0, 3.0f, row.tangent, 0.0f, 0.0f}});
        // Starts half a second before the first key and ends half a second after the last, so that
        // the extrapolated parts are compared as well.
        const std::vector<float> before = EditSamples(curve, -0.5, 3.5, 80);
        // 1.3 s lies between key 1 at 1 s and key 2 at 2 s, so the new key takes index 2 and the
        // old key 2 moves up to 3.
        const int index = KFCurveKeyInsert(curve, static_cast<int64_t>(1.3 * kEditSecond));
        EXPECT_EQ(index, 2);
        EXPECT_EQ(curve.KeyGetCount(), 5);
        EditExpectSameShape(before, EditSamples(curve, -0.5, 3.5, 80), 2e-3f);
        // On an existing key: that key, nothing changes.
        EXPECT_EQ(KFCurveKeyInsert(curve, kEditSecond), 1);
        EXPECT_EQ(curve.KeyGetCount(), 5);
    }
}

// In a weighted segment, time is itself a Bezier of the parameter. Cutting such a segment gives
// handles that are in general not a third of the new pieces, so the new key must be weighted on
// both sides to hold the shape.
TEST(KFCurveEdit, ExactSplitReweightsAWeightedSegment)
{
    KFCurve curve;
    EditFill(curve, {{0.0, 0.0f, kKFCurveTangentUser, 2.0f, 0.0f}, {1.0, 1.0f, kKFCurveTangentUser, 0.0f, 0.0f}});
    curve.KeySetRightWeighted(0, true);
    // Weights of 0.6 and 0.2 put the inner time controls at 0.6 and 1 - 0.2 = 0.8, far from the
    // 1/3 and 2/3 of an unweighted segment, so a split that ignored the weights would bend the
    // curve visibly.
    curve.KeySetRightWeight(0, 0.6f);
    curve.KeySetLeftWeighted(1, true);
    curve.KeySetLeftWeight(1, 0.2f);
    const std::vector<float> before = EditSamples(curve, 0.0, 1.0, 40);
    const int64_t time = static_cast<int64_t>(0.4 * kEditSecond);
    // KFCurveKeyInsertShaped has no time parameter and works at the curve's cached time, so the
    // cache must be filled before the call. Storing the evaluated value with it puts the new key
    // on the curve.
    curve.SetCache(time, curve.Evaluate(time));
    int index = -1;
    ASSERT_TRUE(KFCurveKeyInsertShaped(curve, &index, kKFCurveInterpolationCubic, kKFCurveTangentUser,
                                       kKFCurveInsertSplit, true));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(curve.KeyIsLeftWeighted(1));
    EXPECT_TRUE(curve.KeyIsRightWeighted(1));
    EditExpectSameShape(before, EditSamples(curve, 0.0, 1.0, 40), 3e-3f);
    // On an existing key the split does nothing.
    curve.SetCache(kEditSecond, 5.0f);
    ASSERT_TRUE(KFCurveKeyInsertShaped(curve, &index, kKFCurveInterpolationCubic, kKFCurveTangentUser,
                                       kKFCurveInsertSplit, true));
    // The key at 1 s was key 1 until the first split put a key before it.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(curve.KeyGetValue(2), 1.0f);
    // Without a cached time nothing happens.
    curve.ClearCache();
    EXPECT_FALSE(KFCurveKeyInsertShaped(curve, &index, kKFCurveInterpolationCubic, kKFCurveTangentUser, 0, true));
    // Two original keys plus the one from the first split; the call on an existing key and the
    // refused call added none.
    EXPECT_EQ(curve.KeyGetCount(), 3);
}

// Two keys cannot share a time, so a key moved onto its neighbour ends up one time tolerance after
// it, with its value and incoming slope kept.
TEST(KFCurveEdit, MoveOntoANeighbourReinsertsAfterIt)
{
    KFCurve curve;
    EditFill(curve, {{0.0, 0.0f, kKFCurveTangentUser, 1.0f, 1.0f},
                     {1.0, 1.0f, kKFCurveTangentUser, 2.0f, 3.0f},
                     {2.0, 2.0f, kKFCurveTangentUser, 4.0f, 5.0f},
                     {3.0, 3.0f, kKFCurveTangentUser, 6.0f, 7.0f}});
    // This slope is stored with key 1, so taking key 2 out and putting it back could lose it. It
    // is read beforehand to compare with the slope after the move.
    const float left = curve.KeyGetLeftDerivative(2);
    // Key 2 goes from 2 s to 1 s, where key 1 already stands. It lands just behind key 1 and so
    // keeps index 2.
    EXPECT_EQ(KFCurveKeyMove(curve, 2, kEditSecond), 2);
    ASSERT_EQ(curve.KeyGetCount(), 4);
    EXPECT_EQ(curve.KeyGetTime(2), kEditSecond + KFCurveGetTimeTolerance());
    EXPECT_EQ(curve.KeyGetValue(2), 2.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(2), left);
    // A move with room only changes the time.
    EXPECT_EQ(KFCurveKeyMove(curve, 3, 4 * kEditSecond), 3);
    EXPECT_EQ(curve.KeyGetTime(3), 4 * kEditSecond);
    // There is no key 9, and the result is -1 instead of an index.
    EXPECT_EQ(KFCurveKeyMove(curve, 9, 0), -1);
}

// Shifting keys by whole spacings makes them land on times their neighbours held, so this checks
// that order and count survive.
TEST(KFCurveEdit, OffsetMovesKeysInOrder)
{
    KFCurve curve;
    EditFill(curve, {{0.0, 0.0f, kKFCurveTangentAuto, 0, 0},
                     {1.0, 1.0f, kKFCurveTangentAuto, 0, 0},
                     {2.0, 4.0f, kKFCurveTangentAuto, 0, 0}});
    // The keys are 1 s apart, so -1 s puts keys 1 and 2 on the old times of the keys before them,
    // and 3 s carries every key past the old end. The first key goes from 0 to -1 s and then to 2
    // s.
    for (const int64_t offset : {-kEditSecond, 3 * kEditSecond}) {
        const int64_t first = curve.KeyGetTime(0);
        EXPECT_TRUE(KFCurveKeyOffset(curve, false, offset, 0.5f));
        EXPECT_EQ(curve.KeyGetTime(0), first + offset);
        // Strictly less, so two keys merged onto one time would fail as well as two in the wrong
        // order.
        for (int i = 1; i < curve.KeyGetCount(); ++i) EXPECT_LT(curve.KeyGetTime(i - 1), curve.KeyGetTime(i));
    }
    // Both rounds add 0.5: 4 + 0.5 + 0.5 = 5.
    EXPECT_FLOAT_EQ(curve.KeyGetValue(2), 5.0f);
    // A selected key pushed onto its neighbour is re-inserted after it.
    const int64_t base = curve.KeyGetTime(0);
    // Keys with equal attributes can share one record, so the flag is set on a copy, which is then
    // given to key 0 alone. Writing to the shared record would select the other keys too.
    KFCurveKeyAttr selected = *curve.KeyGetAttr(0);
    selected.flags |= kKFCurveSelected;
    curve.KeyAttrSet(0, selected);
    // With true, the offset applies to selected keys. Key 0 moves by 1 s onto key 1, which stays
    // put and becomes key 0.
    EXPECT_TRUE(KFCurveKeyOffset(curve, true, kEditSecond, 1.0f));
    ASSERT_EQ(curve.KeyGetCount(), 3);
    EXPECT_EQ(curve.KeyGetTime(0), base + kEditSecond);
    EXPECT_EQ(curve.KeyGetTime(1), base + kEditSecond + KFCurveGetTimeTolerance());
    // The moved key started at 0 and gained 0.5, 0.5 and now 1, giving 2.
    EXPECT_FLOAT_EQ(curve.KeyGetValue(1), 2.0f);
    // No keys: the default value moves.
    KFCurve empty;
    empty.SetDefaultValue(1.0f);
    // With no key to shift, the time offset has no effect and the value offset goes to the
    // default: 1 + 2 = 3.
    KFCurveKeyOffset(empty, false, kEditSecond, 2.0f);
    EXPECT_EQ(empty.GetDefaultValue(), 3.0f);
}

TEST(KFCurveEdit, RemoveRangeKeepsTheLeftTangentOfTheKeyAfter)
{
    KFCurve curve;
    EditFill(curve, {{0.0, 0.0f, kKFCurveTangentUser, 1.0f, 1.0f},
                     {1.0, 1.0f, kKFCurveTangentUser, 2.0f, 3.0f},
                     {2.0, 2.0f, kKFCurveTangentUser, 4.0f, 5.0f},
                     {3.0, 3.0f, kKFCurveTangentUser, 6.0f, 7.0f},
                     {4.0, 4.0f, kKFCurveTangentUser, 8.0f, 9.0f}});
    // Filled from the row of key 3, which is among the keys about to be removed.
    const float left = curve.KeyGetLeftDerivative(4);
    // Both bounds are inclusive, so keys 1, 2 and 3 go. The old key 4 becomes key 1, and its left
    // slope has to be carried over to key 0, which now starts the segment leading to it. Key 0
    // keeps its own right slope of 1.
    EXPECT_TRUE(KFCurveKeyRemoveRange(curve, 1, 3));
    ASSERT_EQ(curve.KeyGetCount(), 2);
    EXPECT_EQ(curve.KeyGetTime(1), 4 * kEditSecond);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(1), left);
    EXPECT_FLOAT_EQ(curve.KeyGetRightDerivative(0), 1.0f);
    // Index 5 is beyond the two remaining keys, so the call is refused; the next call can still
    // remove both.
    EXPECT_FALSE(KFCurveKeyRemoveRange(curve, 1, 5));
    EXPECT_TRUE(KFCurveKeyRemoveRange(curve, 0, 1));
    EXPECT_EQ(curve.KeyGetCount(), 0);
    EXPECT_EQ(curve.GetDefaultValue(), 0.0f);
    EXPECT_FALSE(KFCurveKeyRemoveRange(curve, 0, 0));

    KFCurve timed;
    EditFill(timed, {{0.0, 0.0f, kKFCurveTangentAuto, 0, 0},
                     {1.0, 1.0f, kKFCurveTangentAuto, 0, 0},
                     {2.0, 2.0f, kKFCurveTangentAuto, 0, 0},
                     {3.0, 3.0f, kKFCurveTangentAuto, 0, 0}});
    // The same time span is tried twice: with false as the last argument the keys at exactly 1 s
    // and 2 s stay and the result is false, with true both are removed.
    EXPECT_TRUE(KFCurveKeyRemoveTimeRange(timed, kEditSecond, 2 * kEditSecond, false) == false);
    EXPECT_EQ(timed.KeyGetCount(), 4);
    EXPECT_TRUE(KFCurveKeyRemoveTimeRange(timed, kEditSecond, 2 * kEditSecond, true));
    EXPECT_EQ(timed.KeyGetCount(), 2);
    std::vector<int> found;
    // The index bounds -5 and 99 lie outside the curve and are accepted. The keys left are at 0 s
    // and 3 s with values 0 and 3, and the upper value bound is inclusive, so key 1 is found.
    KFCurveKeyFindInValueRange(timed, found, -5, 99, 2.5f, 3.0f);
    EXPECT_EQ(found, std::vector<int>{1});
}

TEST(KFCurveEdit, ScalingValuesAndSlopes)
{
    KFCurve curve;
    EditFill(curve, {{0.0, 1.0f, kKFCurveTangentUser, 2.0f, 3.0f},
                     {1.0, 2.0f, kKFCurveTangentAuto, 0.0f, 0.0f},
                     {2.0, 3.0f, kKFCurveTangentUser, 0.0f, 0.0f}});
    curve.SetDefaultValue(1.0f);
    // Scaling values alone would change the shape between keys, so user slopes are scaled by the
    // same factor: value 1 becomes 2, right slope 2 becomes 4 and next-left slope 3 becomes 6.
    KFCurveKeyScaleValueAndTangent(curve, false, 2.0f);
    EXPECT_EQ(curve.KeyGetValue(0), 2.0f);
    EXPECT_EQ(curve.GetDefaultValue(), 2.0f);
    // Word 0 of a key holds its right slope and word 1 the left slope of the next key.
    EXPECT_EQ(curve.KeyGetDataFloat(0, 0), 4.0f);
    EXPECT_EQ(curve.KeyGetDataFloat(0, 1), 6.0f);
    // An automatic key keeps its biases; its next-left word faces a user key and is scaled.
    EXPECT_EQ(curve.KeyGetDataFloat(1, 0), 0.0f);
    KFCurveKeySetValueAll(curve, false, 7.0f);
    EXPECT_EQ(curve.KeyGetValue(2), 7.0f);
}

TEST(KFCurveEdit, ReplaceSpans)
{
    // Builds the straight line value = seconds with slope 1 throughout, so any change made by a
    // replacement is easy to see. Each block below fills a new curve, because the edits would
    // otherwise add up.
    const auto makeTarget = [](KFCurve& curve) {
        EditFill(curve, {{0.0, 0.0f, kKFCurveTangentUser, 1.0f, 1.0f},
                         {1.0, 1.0f, kKFCurveTangentUser, 1.0f, 1.0f},
                         {2.0, 2.0f, kKFCurveTangentUser, 1.0f, 1.0f},
                         {3.0, 3.0f, kKFCurveTangentUser, 1.0f, 1.0f},
                         {4.0, 4.0f, kKFCurveTangentUser, 1.0f, 1.0f}});
    };
    {
        // A source without keys: flat boundary keys holding its default value; the outside keeps its shape.
        KFCurve curve;
        makeTarget(curve);
        KFCurve source;
        source.SetDefaultValue(9.0f);
        KFCurveReplace(curve, source, kEditSecond, 3 * kEditSecond, true, true, 0);
        // KeyFind returns a fractional position that is whole on a key. The cast alone would also
        // accept a position between keys, which is why the key's time is checked afterwards.
        const int start = static_cast<int>(curve.KeyFind(kEditSecond));
        const int stop = static_cast<int>(curve.KeyFind(3 * kEditSecond));
        EXPECT_EQ(curve.KeyGetTime(start), kEditSecond);
        EXPECT_EQ(curve.KeyGetValue(start), 9.0f);
        EXPECT_EQ(curve.KeyGetValue(stop), 9.0f);
        // The two slopes facing into the span must be zero; otherwise the cubic between two keys
        // of value 9 would bulge away from 9.
        EXPECT_EQ(curve.KeyGetRightDerivative(start), 0.0f);
        EXPECT_EQ(curve.KeyGetLeftDerivative(stop), 0.0f);
        // The target had a key of value 2 here, so reading 9 shows that it was removed.
        EXPECT_FLOAT_EQ(curve.Evaluate(2 * kEditSecond), 9.0f);
        EXPECT_EQ(curve.KeyGetCount(), 6);
    }
    {
        // Source keys copied with an offset and scaled from 1 at the start to 3 at the stop.
        KFCurve curve;
        makeTarget(curve);
        KFCurve source;
        EditFill(source, {{0.0, 10.0f, kKFCurveTangentUser, 0, 0},
                          {0.5, 20.0f, kKFCurveTangentUser, 0, 0},
                          {1.0, 30.0f, kKFCurveTangentUser, 0, 0}});
        // The infinite bounds end up at the source's own first and last keys, which the 2 s offset
        // places at 2, 2.5 and 3 s. Target keys at 0, 1 and 4 s stay, making six in all.
        KFCurveReplaceScaled(curve, source, kKFCurveSpanStartInfinite, kKFCurveSpanStopInfinite, false, false,
                             2 * kEditSecond, 1.0f, 3.0f);
        ASSERT_EQ(curve.KeyGetCount(), 6);
        EXPECT_EQ(curve.KeyGetTime(2), 2 * kEditSecond);
        // The scale runs linearly over the span, so it is 1, 2 and 3 at the copied keys: 10 * 1 =
        // 10, 20 * 2 = 40 and 30 * 3 = 90.
        EXPECT_FLOAT_EQ(curve.KeyGetValue(2), 10.0f);
        EXPECT_FLOAT_EQ(curve.KeyGetValue(3), 40.0f);
        EXPECT_FLOAT_EQ(curve.KeyGetValue(4), 90.0f);
        EXPECT_EQ(curve.KeyGetTime(5), 4 * kEditSecond);
    }
    {
        // Offsets: copied keys become 5 - value, the keys after the span are raised by 1.
        KFCurve curve;
        makeTarget(curve);
        KFCurve source;
        EditFill(source, {{1.0, 1.0f, kKFCurveTangentUser, 2.0f, 0}, {2.0, 2.0f, kKFCurveTangentUser, 0, 0}});
        KFCurveReplaceOffset(curve, source, kEditSecond, 2 * kEditSecond, false, false, 0, 5.0f, true, 1.0f, false);
        ASSERT_EQ(curve.KeyGetCount(), 5);
        // Copied keys give 5 - 1 = 4 and 5 - 2 = 3; the target keys at 3 s and 4 s become 3 + 1 =
        // 4 and 4 + 1 = 5.
        EXPECT_FLOAT_EQ(curve.KeyGetValue(1), 4.0f);
        EXPECT_FLOAT_EQ(curve.KeyGetValue(2), 3.0f);
        EXPECT_FLOAT_EQ(curve.KeyGetValue(3), 4.0f);
        EXPECT_FLOAT_EQ(curve.KeyGetValue(4), 5.0f);
    }
}

TEST(KFCurveEdit, CurveInsertAppendsOrMerges)
{
    KFCurve curve;
    EditFill(curve, {{0.0, 0.0f, kKFCurveTangentUser, 0, 0}, {1.0, 1.0f, kKFCurveTangentUser, 0, 0}});
    KFCurve source;
    EditFill(source, {{0.0, 5.0f, kKFCurveTangentUser, 0.5f, 0.25f}, {1.0, 6.0f, kKFCurveTangentUser, 0, 0}});
    KFCurveTangentInfo seam;
    // The segment between the last existing key and the first inserted one belongs to neither
    // curve, so its slope at the inserted key is supplied by the caller.
    seam.derivative = -2.0f;
    // The insertion time is where the source's first key goes: its keys at 0 and 1 s land at 2 and
    // 3 s, after the existing ones.
    KFCurveCurveInsert(curve, source, 2 * kEditSecond, seam);
    ASSERT_EQ(curve.KeyGetCount(), 4);
    EXPECT_EQ(curve.KeyGetTime(3), 3 * kEditSecond);
    EXPECT_EQ(curve.KeyGetValue(2), 5.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(2), -2.0f);
    // Inserted among existing keys: keys at equal times are replaced, the copied segment keeps the source's slope.
    KFCurveCurveInsert(curve, source, kEditSecond, seam);
    // The source now lands on 1 s and 2 s, where keys of value 1 and 5 stood. They are replaced by
    // 5 and 6, so the count stays at four.
    ASSERT_EQ(curve.KeyGetCount(), 4);
    EXPECT_EQ(curve.KeyGetValue(1), 5.0f);
    EXPECT_EQ(curve.KeyGetValue(2), 6.0f);
    EXPECT_FLOAT_EQ(curve.KeyGetLeftDerivative(2), 0.25f);
}

TEST(KFCurveEdit, CurveMembersEditAsTheFreeFunctions)
{
    // Each member applied to one curve and its free function to an equal one leave the same keys.
    const std::vector<EditKey> keys = {{0, 0, kKFCurveTangentAuto, 0, 0},
                                       {1, 4, kKFCurveTangentUser, 2, 2},
                                       {2, -1, kKFCurveTangentBreak, 1, -3},
                                       {3, 2, kKFCurveTangentAuto, 0, 0}};
    KFCurve source;
    EditFill(source, {{0.25, 9, kKFCurveTangentUser, 0, 0}, {0.75, 7, kKFCurveTangentUser, 0, 0}});
    // The lambdas capture nothing, which is what lets them convert to plain function pointers. The
    // source is therefore passed as an argument, even to rows that ignore it.
    struct Row {
        const char* name;
        void (*member)(KFCurve&, const KFCurve&);
        void (*free)(KFCurve&, const KFCurve&);
    };
    const Row rows[] = {
            {"insert", [](KFCurve& c, const KFCurve&) { c.KeyInsert(kEditSecond / 2); },
             [](KFCurve& c, const KFCurve&) { KFCurveKeyInsert(c, kEditSecond / 2); }},
            {"move", [](KFCurve& c, const KFCurve&) { c.KeyMove(2, kEditSecond); },
             [](KFCurve& c, const KFCurve&) { KFCurveKeyMove(c, 2, kEditSecond); }},
            {"offset", [](KFCurve& c, const KFCurve&) { c.KeyOffset(false, -kEditSecond, 1.5f); },
             [](KFCurve& c, const KFCurve&) { KFCurveKeyOffset(c, false, -kEditSecond, 1.5f); }},
            {"scale", [](KFCurve& c, const KFCurve&) { c.KeyScaleValueAndTangent(false, 2.0f); },
             [](KFCurve& c, const KFCurve&) { KFCurveKeyScaleValueAndTangent(c, false, 2.0f); }},
            {"remove range", [](KFCurve& c, const KFCurve&) { c.KeyRemoveRange(1, 2); },
             [](KFCurve& c, const KFCurve&) { KFCurveKeyRemoveRange(c, 1, 2); }},
            {"replace", [](KFCurve& c, const KFCurve& src) { c.Replace(src, 0, kEditSecond, false, true, kEditSecond); },
             [](KFCurve& c, const KFCurve& src) { KFCurveReplace(c, src, 0, kEditSecond, false, true, kEditSecond); }},
            {"replace offset",
             [](KFCurve& c, const KFCurve& src) {
                 c.ReplaceOffset(src, 0, kEditSecond, false, true, 0, 1.0f, true, 0.5f, false);
             },
             [](KFCurve& c, const KFCurve& src) {
                 KFCurveReplaceOffset(c, src, 0, kEditSecond, false, true, 0, 1.0f, true, 0.5f, false);
             }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KFCurve viaMember;
        KFCurve viaFree;
        // Both curves are filled anew for each row, so one edit cannot influence the next.
        EditFill(viaMember, keys);
        EditFill(viaFree, keys);
        row.member(viaMember, source);
        row.free(viaFree, source);
        ASSERT_EQ(viaMember.KeyGetCount(), viaFree.KeyGetCount());
        for (int i = 0; i < viaFree.KeyGetCount(); ++i) {
            EXPECT_EQ(viaMember.KeyGetTime(i), viaFree.KeyGetTime(i)) << i;
            EXPECT_EQ(viaMember.KeyGetValue(i), viaFree.KeyGetValue(i)) << i;
        }
        // The loop above compares times and values; this exact comparison also covers slopes and
        // weights, which show up between the keys.
        EditExpectSameShape(EditSamples(viaFree, -1, 4, 40), EditSamples(viaMember, -1, 4, 40), 0.0f);
    }
    std::vector<int> found;
    KFCurve curve;
    EditFill(curve, keys);
    curve.KeyFindInValueRange(found, 0, 3, 0.0f, 3.0f);
    // Of the values 0, 4, -1 and 2, the first and last lie within 0 to 3, the lower bound
    // included.
    EXPECT_EQ(found, (std::vector<int>{0, 3}));
}

// Keys appended with a prepared attribute, one by one or in runs, are the
// keys KeyAddParts makes one by one: times, values, attribute values and their sharing (one record
// for a run of equal keys, the default record where the values are the
// default's), and the same count of modifications; a time at or before the
// last key is refused and leaves the curve as it was.
TEST(KFCurveEdit, AppendedKeysAreTheKeysAddedPartByPart)
{
    const struct {
        const char* name;
        uint32_t interpolation;
        // 0.333333f and 1.0f / 3.0f are different floats, so the cases vary the stored weights as
        // well as the interpolation.
        float weight;
    } cases[] = {{"cubic", kKFCurveInterpolationCubic, 0.333333f},
                 {"constant", kKFCurveInterpolationConstant, 0.333333f},
                 {"linear, default weights", kKFCurveInterpolationLinear, 1.0f / 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KFCurve added, appended, runs;
        // Works on a local copy, so building the attribute leaves the default record itself
        // unchanged.
        KFCurveKeyAttr values = *KFCurveGetDefaultAttr();
        KFCurve::KeyAttrBuild(values, c.interpolation, kKFCurveTangentAuto, 0.0f, 0.0f, 0, c.weight, c.weight, 0.0f,
                              0.0f);
        int hint = 0;
        for (int k = 0; k < 200; ++k) {
            const int64_t time = kEditSecond / 30 * k;
            const float value = std::sin(0.1f * float(k));
            ASSERT_EQ(added.KeyAddParts(time, value, c.interpolation, kKFCurveTangentAuto, 0.0f, 0.0f, 0, c.weight,
                                        c.weight, 0.0f, 0.0f, &hint),
                      k);
            // Returns the index of the new key, like KeyAddParts, so both are compared with k.
            ASSERT_EQ(appended.KeyAppendParts(time, value, values), k);
        }
        // The same keys appended in runs of 1, 7, 64 and the rest.
        int next = 0;
        // 1 + 7 + 64 + 128 = 200, the number of keys added above. The runs start at keys 0, 1, 8
        // and 72.
        for (const int length : {1, 7, 64, 128}) {
            std::vector<float> runValues;
            for (int k = next; k < next + length; ++k) runValues.push_back(std::sin(0.1f * float(k)));
            // A run returns the index of its last key: 0, 7, 71 and 199 for the four runs.
            ASSERT_EQ(runs.KeyAppendRun(kEditSecond / 30 * next, kEditSecond / 30, runValues.data(), length, values),
                      next + length - 1);
            next += length;
        }
        ASSERT_EQ(runs.KeyGetCount(), added.KeyGetCount());
        EXPECT_EQ(runs.GetModificationCount(), added.GetModificationCount());
        EXPECT_EQ(runs.GetPendingChanges().count, added.GetPendingChanges().count);
        for (int k = 0; k < added.KeyGetCount(); ++k) {
            ASSERT_EQ(runs.KeyGetTime(k), added.KeyGetTime(k)) << k;
            ASSERT_EQ(runs.KeyGetValue(k), added.KeyGetValue(k)) << k;
            // The two curves may hold different records, so contents are compared here and the
            // next check compares the pattern of sharing within each curve.
            ASSERT_TRUE(runs.KeyGetAttr(k) && runs.KeyGetAttr(k)->SameValues(*added.KeyGetAttr(k))) << k;
            EXPECT_EQ(runs.KeyGetAttr(k) == runs.KeyGetAttr(0), added.KeyGetAttr(k) == added.KeyGetAttr(0)) << k;
        }
        EXPECT_EQ(runs.KeyGetAttr(0)->refCount, added.KeyGetAttr(0)->refCount);
        // Runs that go back in time, step nowhere or past the last time are refused whole.
        const float two[2] = {1.0f, 2.0f};
        // The first refused run starts on the last key's time, the second has a step of 0, and in
        // the third the second key would be at INT64_MAX - 1 + 2, past the range of int64.
        EXPECT_EQ(runs.KeyAppendRun(runs.KeyGetTime(199), 1, two, 2, values), -1);
        EXPECT_EQ(runs.KeyAppendRun(runs.KeyGetTime(199) + 1, 0, two, 2, values), -1);
        EXPECT_EQ(runs.KeyAppendRun(INT64_MAX - 1, 2, two, 2, values), -1);
        // The first key of the last two runs would have been acceptable alone; a count still at
        // 200 shows that no part of a run was kept.
        EXPECT_EQ(runs.KeyGetCount(), 200);

        ASSERT_EQ(appended.KeyGetCount(), added.KeyGetCount());
        EXPECT_EQ(appended.GetModificationCount(), added.GetModificationCount());
        for (int k = 0; k < added.KeyGetCount(); ++k) {
            ASSERT_EQ(appended.KeyGetTime(k), added.KeyGetTime(k)) << k;
            ASSERT_EQ(appended.KeyGetValue(k), added.KeyGetValue(k)) << k;
            const KFCurveKeyAttr* a = appended.KeyGetAttr(k);
            const KFCurveKeyAttr* b = added.KeyGetAttr(k);
            ASSERT_TRUE(a && b && a->SameValues(*b)) << k;
            // Whether a key uses the default record must agree too, and that is a matter of
            // pointer identity, not of equal contents.
            EXPECT_EQ(a == KFCurveGetDefaultAttr(), b == KFCurveGetDefaultAttr()) << k;
            if (k > 0) {
                EXPECT_EQ(a == appended.KeyGetAttr(k - 1), b == added.KeyGetAttr(k - 1)) << k;
            }
        }
        // Taken before the refused appends, because a refusal must not count as a modification.
        const int modifications = appended.GetModificationCount();
        // Tries the time of the last key, of one in the middle and of the first.
        for (const int64_t time : {appended.KeyGetTime(199), appended.KeyGetTime(100), int64_t(0)})
            EXPECT_EQ(appended.KeyAppendParts(time, 5.0f, values), -1);
        EXPECT_EQ(appended.KeyGetCount(), 200);
        EXPECT_EQ(appended.GetModificationCount(), modifications);
        EXPECT_EQ(appended.KeyGetValue(199), added.KeyGetValue(199));
    }
}
