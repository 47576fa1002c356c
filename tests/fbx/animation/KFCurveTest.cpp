// Curve kernel: key storage in blocks, shared attributes, brackets and callbacks, pools, tangents and weights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxTimeCode.h"

using namespace Tessarine::fbx;

namespace {

// Checks a keyframe curve's key container and tangent arithmetic through its public calls, on
// curves that live only as long as one test. Times given in seconds become integer ticks here,
// keys are built from them, and a holder destroys each test's curve when its scope ends. Attribute
// records, block memory and the single default record are shared by the whole process, so tests on
// them compare with a count taken beforehand or expect the default record back at one reference.
// The block pool target is process-wide too, and a test that sets it to 0 sets it back to 1 at its
// end. Expected slopes follow from the few key positions each tangent test lays out.
int64_t CurveSec(double seconds) { return static_cast<int64_t>(std::llround(seconds * kFbxTicksSecond)); }

KFCurveKeyData CurveKey(double seconds, float value, uint32_t flags = kKFCurveDefaultFlags)
{
    // The time is stored in the data as well as passed to KeyAdd separately. KeySet takes no time
    // argument, so there this field is what moves the key.
    KFCurveKeyData data;
    data.time = CurveSec(seconds);
    data.value = value;
    data.flags = flags;
    return data;
}

// Registered by address as the callback's user pointer, so a log must outlive its registration.
// Records are copied because the tests read them after the callback has returned.
struct CurveCallLog {
    std::vector<KFCurveChangeRecord> records;
    static void Record(KFCurve*, KFCurveChangeRecord* record, void* user)
    {
        static_cast<CurveCallLog*>(user)->records.push_back(*record);
    }
};

// Owns a curve made by KFCurveCreate.
struct CurveHolder {
    // Creation happens in the member initializer, so a holder has its curve from the start. Use
    // holders in place: a copied holder would destroy the same curve a second time.
    KFCurve* curve = KFCurveCreate();
    ~CurveHolder() { KFCurveDestroy(curve); }
    KFCurve* operator->() const { return curve; }
    KFCurve& operator*() const { return *curve; }
};

} // namespace

TEST(KFCurveStorage, SixtyFifthKeyOpensASecondBlockAndInsertsShiftAcrossBlocks)
{
    CurveHolder curve;
    // Keys sit at seconds 1 to 64 with values 0 to 63. Starting at second 1 leaves room for the
    // later insert at 0.5 s.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(curve->KeyAppendFast(CurveSec(i + 1), static_cast<float>(i)), i);
    // Read while the first block is exactly full, so the growth measured below belongs to the 65th
    // key alone.
    const int64_t memory64 = KFCurveGetTotalMemory();
    KFCurveSetBlockPoolTarget(0);
    ASSERT_EQ(curve->KeyAdd(CurveSec(65), CurveKey(65, 64.0f)), 64);
    EXPECT_EQ(KFCurveGetTotalMemory() - memory64, static_cast<int64_t>(KFCurveGetBlockPoolSize()));
    // Insert before the first key of a full first block: the last key of block 0 moves into slot 0 of block 1.
    for (int i = 65; i < 128; ++i) curve->KeyAppendFast(CurveSec(i + 1), static_cast<float>(i));
    // With 128 keys both blocks of 64 are full, so this insert has to carry a key over each block
    // boundary, and the 129th key lands in a third block.
    ASSERT_EQ(curve->KeyAdd(CurveSec(0.5), CurveKey(0.5, -1.0f)), 0);
    ASSERT_EQ(curve->KeyGetCount(), 129);
    EXPECT_TRUE(curve->IsValid());
    EXPECT_EQ(curve->KeyGetValue(0), -1.0f);
    // The key that was at index i - 1 is now at i, still at second i with value i - 1. Indices 64
    // and 128 are the first slots of the second and third blocks, where a faulty carry would show.
    for (int i = 1; i < 129; ++i) {
        ASSERT_EQ(curve->KeyGetValue(i), static_cast<float>(i - 1)) << i;
        ASSERT_EQ(curve->KeyGetTime(i), CurveSec(i)) << i;
    }
    // Removing key 0 moves every block's first key back into the previous block.
    ASSERT_TRUE(curve->KeyRemove(0));
    for (int i = 0; i < 128; ++i) ASSERT_EQ(curve->KeyGetValue(i), static_cast<float>(i)) << i;
    // After the removal the valid indices are 0 to 127. One past the end and a negative index are
    // both refused without touching the keys.
    EXPECT_FALSE(curve->KeyRemove(128));
    EXPECT_FALSE(curve->KeyRemove(-1));
    KFCurveSetBlockPoolTarget(1);
}

TEST(KFCurveStorage, AddReplaceSetAndRemoveKeepOrder)
{
    CurveHolder curve;
    curve->KeyAdd(CurveSec(1), CurveKey(1, 1.0f));
    curve->KeyAdd(CurveSec(2), CurveKey(2, 2.0f));
    curve->KeyAdd(CurveSec(3), CurveKey(3, 3.0f));
    // The same time replaces the key.
    EXPECT_EQ(curve->KeyAdd(CurveSec(2), CurveKey(2, 7.0f, kKFCurveInterpolationLinear)), 1);
    // Replacement happens in place: the count stays at 3 while value and flags both come from the
    // new data.
    EXPECT_EQ(curve->KeyGetCount(), 3);
    EXPECT_EQ(curve->KeyGetValue(1), 7.0f);
    EXPECT_EQ(curve->KeyGetInterpolation(1), kKFCurveInterpolationLinear);
    // A time equal to a neighbour's is refused and the key is unchanged.
    EXPECT_FALSE(curve->KeySet(1, CurveKey(1, 9.0f)));
    EXPECT_FALSE(curve->KeySet(1, CurveKey(3, 9.0f)));
    EXPECT_EQ(curve->KeyGetValue(1), 7.0f);
    // 2.5 s lies strictly between the neighbours at 1 s and 3 s, so the key may move and keeps its
    // index.
    EXPECT_TRUE(curve->KeySet(1, CurveKey(2.5, 9.0f)));
    EXPECT_EQ(curve->KeyGetTime(1), CurveSec(2.5));
    // Appending needs a time strictly later than the last key's. The last key is at 3 s, so an
    // equal time returns -1.
    EXPECT_EQ(curve->KeyAppendFast(CurveSec(3), 0.0f), -1);
    // Removing down to nothing leaves the last value as the default.
    ASSERT_TRUE(curve->KeyRemove(0));
    ASSERT_TRUE(curve->KeyRemove(0));
    ASSERT_TRUE(curve->KeyRemove(0));
    EXPECT_EQ(curve->KeyGetCount(), 0);
    // The values leave in the order 1, 9, 3, so 3 is the last one held. An empty curve then
    // evaluates to this default at whatever time is asked.
    EXPECT_EQ(curve->GetDefaultValue(), 3.0f);
    EXPECT_EQ(curve->Evaluate(CurveSec(10)), 3.0f);
}

TEST(KFCurveStorage, TenThousandKeysAtOneTimeStayOneKey)
{
    CurveHolder curve;
    // The hint is carried from call to call. It must not change the result: each add has to find
    // index 0 again and replace that key.
    int hint = 0;
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(curve->KeyAdd(CurveSec(4), CurveKey(4, static_cast<float>(i)), &hint), 0);
    EXPECT_EQ(curve->KeyGetCount(), 1);
    EXPECT_EQ(curve->KeyGetValue(0), 9999.0f);
    EXPECT_TRUE(curve->IsValid());
}

TEST(KFCurveStorage, AttributesAreSharedCopiedOnWriteAndSharedAgainAtBracketEnd)
{
    // The count covers the whole process, so only differences from this starting value mean
    // anything.
    const int64_t baseAttrs = KFCurveGetAttrCount();
    {
        // The inner scope destroys both curves before the closing counts, which would otherwise
        // still include their records.
        CurveHolder curve;
        for (int i = 0; i < 100; ++i) curve->KeyAppendFast(CurveSec(i), 0.0f);
        for (int i = 1; i < 100; ++i) ASSERT_EQ(curve->KeyGetAttr(i), curve->KeyGetAttr(0));
        // Pointers are compared, not contents: keys appended with default values all refer to the
        // one process-wide default record.
        EXPECT_EQ(curve->KeyGetAttr(0), KFCurveGetDefaultAttr());
        // One key changed: a private record for it, the 99 others keep the shared one.
        curve->KeySetInterpolation(50, kKFCurveInterpolationLinear);
        EXPECT_NE(curve->KeyGetAttr(50), curve->KeyGetAttr(49));
        EXPECT_EQ(curve->KeyGetAttr(49), curve->KeyGetAttr(51));
        EXPECT_EQ(curve->KeyGetInterpolation(49), kKFCurveInterpolationCubic);
        // Only key 50 needed a new record; the other 99 keys add nothing to the count.
        EXPECT_EQ(KFCurveGetAttrCount(), baseAttrs + 1);

        // Every key gets a private record inside a bracket; equal records are shared again when it closes.
        curve->KeyModifyBegin();
        for (int i = 0; i < 100; ++i) curve->KeySetTangentMode(i, kKFCurveTangentUser);
        // Key 50 was made linear above. Setting every key to cubic makes all 100 records equal
        // again, without which they could not merge into one at the end of the bracket.
        for (int i = 0; i < 100; ++i) curve->KeySetInterpolation(i, kKFCurveInterpolationCubic);
        // Merging waits for the bracket to close, so equal neighbours still have separate records
        // here.
        EXPECT_NE(curve->KeyGetAttr(10), curve->KeyGetAttr(11));
        curve->KeyModifyEnd();
        for (int i = 1; i < 100; ++i) ASSERT_EQ(curve->KeyGetAttr(i), curve->KeyGetAttr(0)) << i;
        // One reference per key and none besides, so the total equals the number of keys.
        EXPECT_EQ(curve->KeyGetAttr(0)->refCount, 100);

        // A copy shares the records; writing to the copy leaves the original alone.
        CurveHolder copy;
        copy->CopyFrom(*curve);
        EXPECT_EQ(copy->KeyGetAttr(0), curve->KeyGetAttr(0));
        // 100 references from the original's keys plus 100 from the copy's.
        EXPECT_EQ(curve->KeyGetAttr(0)->refCount, 200);
        copy->KeySetDataFloat(3, 0, 5.0f);
        EXPECT_EQ(curve->KeyGetDataFloat(3, 0), 0.0f);
        EXPECT_EQ(copy->KeyGetDataFloat(3, 0), 5.0f);
        // The write gave key 3 of the copy its own record, releasing one of the 200 shared
        // references.
        EXPECT_EQ(curve->KeyGetAttr(0)->refCount, 199);
    }
    EXPECT_EQ(KFCurveGetAttrCount(), baseAttrs);
    // The default record keeps one reference of its own when no key uses it. A higher number would
    // mean that some key did not release it.
    EXPECT_EQ(KFCurveGetDefaultAttr()->refCount, 1);
}

TEST(KFCurveStorage, SelectionLeavesTheDefaultRecordAlone)
{
    CurveHolder curve;
    CurveHolder other;
    for (int i = 0; i < 4; ++i) {
        curve->KeyAppendFast(CurveSec(i), 0.0f);
        other->KeyAppendFast(CurveSec(i), 0.0f);
    }
    // The keys of both curves start on the shared default record. Selecting must give this curve
    // its own records first, or the other curve's keys would appear selected too.
    curve->KeySelectAll();
    EXPECT_EQ(curve->KeyGetSelectionCount(), 4);
    EXPECT_EQ(other->KeyGetSelectionCount(), 0);
    EXPECT_EQ(KFCurveGetDefaultAttr()->flags, kKFCurveDefaultFlags);
    curve->KeyUnselectAll();
    EXPECT_EQ(curve->KeyGetSelectionCount(), 0);
}

TEST(KFCurveStorage, CallbacksFireOncePerOutermostBracket)
{
    CurveHolder curve;
    for (int i = 0; i < 10; ++i) curve->KeyAppendFast(CurveSec(i), 0.0f);
    CurveCallLog log;
    curve->CallbackRegister(&CurveCallLog::Record, &log);

    // The edits are lambdas without captures, so they convert to plain function pointers. The rows
    // run in order on one curve, and the expected flags and range describe the last record of the
    // row.
    struct Row {
        const char* name;
        void (*edit)(KFCurve&);
        size_t calls;
        uint32_t flags;
        // The index range covers all keys touched: edits to keys 7, 3 and 5 in one bracket give 3
        // to 7. A change that touches no key, such as the default value, reports -1 for both ends.
        int first;
        int last;
    };
    const Row rows[] = {
            {"single value, no bracket", [](KFCurve& c) { c.KeySetValue(4, 1.0f); }, 1, kKFCurveChangeKeyValue, 4, 4},
            {"nested brackets",
             [](KFCurve& c) {
                 c.KeyModifyBegin();
                 c.KeySetValue(7, 2.0f);
                 c.KeyModifyBegin();
                 // 3.5 s stays between the keys at 3 s and 4 s, so the order holds. The inner end
                 // that follows must not notify; both kinds of change arrive together at the outer
                 // end.
                 c.KeySetTime(3, CurveSec(3.5));
                 c.KeyModifyEnd();
                 c.KeySetValue(5, 1.0f);
                 c.KeyModifyEnd();
             },
             1, kKFCurveChangeKeyValue | kKFCurveChangeKeyTime, 3, 7},
            {"two edits without bracket",
             [](KFCurve& c) {
                 c.KeySetValue(1, 2.0f);
                 c.KeySetValue(2, 2.0f);
             },
             2, kKFCurveChangeKeyValue, 2, 2},
            {"empty bracket",
             [](KFCurve& c) {
                 c.KeyModifyBegin();
                 c.KeyModifyEnd();
             },
             0, 0, -1, -1},
            {"default value", [](KFCurve& c) { c.SetDefaultValue(3.0f); }, 1, kKFCurveChangeDefault, -1, -1},
    };
    for (const Row& row : rows) {
        log.records.clear();
        row.edit(*curve);
        ASSERT_EQ(log.records.size(), row.calls) << row.name;
        // An empty log has no last record, so back() must not be reached for the empty bracket.
        if (row.calls == 0) continue;
        EXPECT_EQ(log.records.back().flags, row.flags) << row.name;
        EXPECT_EQ(log.records.back().firstIndex, row.first) << row.name;
        EXPECT_EQ(log.records.back().lastIndex, row.last) << row.name;
    }
    const int before = curve->GetModificationCount();
    curve->KeySetTangentVisibility(2, kKFCurveShowLeft);
    // A visibility change counts from bit 16 upwards and leaves the low 16 bits of the count as
    // they were.
    EXPECT_EQ(curve->GetModificationCount() - before, 0x10000);

    // The log was declared after the curve and is destroyed first. Left registered, the curve's
    // own destruction would call back into a dead log.
    curve->CallbackUnregister(&CurveCallLog::Record, &log);
    log.records.clear();
    curve->KeySetValue(0, 5.0f);
    EXPECT_TRUE(log.records.empty());
    // The destructor announces itself.
    KFCurve* doomed = KFCurveCreate();
    doomed->CallbackRegister(&CurveCallLog::Record, &log);
    KFCurveDestroy(doomed);
    ASSERT_FALSE(log.records.empty());
    EXPECT_EQ(log.records.back().flags & kKFCurveChangeDestroyed, kKFCurveChangeDestroyed);
}

TEST(KFCurveStorage, PoolsServeTwoThreadsAtOnce)
{
    const int64_t baseAttrs = KFCurveGetAttrCount();
    const int64_t baseMemory = KFCurveGetTotalMemory();
    // Each thread creates and destroys its own curves, so what the two share is the pools and the
    // attribute records. No assertions run in here; the results are checked after both threads
    // have joined.
    auto build = [](int seed) {
        for (int round = 0; round < 40; ++round) {
            KFCurve* curve = KFCurveCreate();
            for (int i = 0; i < 300; ++i) {
                KFCurveKeyData data = CurveKey(i * 0.1, static_cast<float>(i + seed));
                // Keys 0, 3, 6 and so on are linear, 100 out of 300, so both threads keep taking
                // and releasing the default record as well as making others.
                data.flags = (i % 3 == 0) ? kKFCurveInterpolationLinear : kKFCurveDefaultFlags;
                curve->KeyAdd(data.time, data);
            }
            // The copy outlives its source, so it must hold its own references to the shared
            // records.
            KFCurve* copy = curve->Copy(INT64_MIN + 1, INT64_MAX);
            KFCurveDestroy(curve);
            KFCurveDestroy(copy);
        }
    };
    std::thread first(build, 0);
    std::thread second(build, 1000);
    first.join();
    second.join();
    // Read only after both joins, when no thread can still change the counters. All records and
    // memory taken by the 160 curves must be back.
    EXPECT_EQ(KFCurveGetAttrCount(), baseAttrs);
    EXPECT_EQ(KFCurveGetTotalMemory(), baseMemory);
    EXPECT_EQ(KFCurveGetDefaultAttr()->refCount, 1);
    EXPECT_EQ(KFCurveGetTimeTolerance(), 461861);
}

// ---- Tangents, weights and velocities ----

namespace {

// Keys at the given (seconds, value) pairs, all with the given flags.
void CurveFill(KFCurve& curve, std::initializer_list<std::pair<double, float>> keys, uint32_t flags)
{
    // KeyAdd places keys by time. Keys get only time, value and flags here; tests that need
    // tangent words set them afterwards.
    for (const auto& [seconds, value] : keys) curve.KeyAdd(CurveSec(seconds), CurveKey(seconds, value, flags));
}

} // namespace

TEST(KFCurveTangent, DerivativesOfEveryMode)
{
    struct Row {
        const char* name;
        uint32_t flags;
        // Words 0 and 1 hold the right and left settings: the break row stores 3 and -1 and
        // expects 3 on the right and -1 on the left. For TCB keys the three words are tension,
        // continuity and bias.
        float words[3];
        // Bias 0 averages the two slopes, (1 + 1.5) / 2 = 1.25, while the time independent mode
        // takes the chord from first to last key, 4 / 3. Bias 100 leaves each side with the slope
        // of its own interval.
        double left;
        double right;
    };
    // Middle key of (0 s, 0), (1 s, 1), (3 s, 4): L = 1, R = 1.5, chord 4/3.
    const Row rows[] = {
            {"auto bias 0", kKFCurveInterpolationCubic | kKFCurveTangentAuto, {0, 0, 0}, 1.25, 1.25},
            {"auto time independent", kKFCurveDefaultFlags, {0, 0, 0}, 4.0 / 3.0, 4.0 / 3.0},
            {"auto bias 100", kKFCurveInterpolationCubic | kKFCurveTangentAuto, {100, 100, 0}, 1.0, 1.5},
            {"tcb zero", kKFCurveInterpolationCubic | kKFCurveTangentTcb, {0, 0, 0}, 1.25, 1.25},
            {"tcb tension 1", kKFCurveInterpolationCubic | kKFCurveTangentTcb, {1, 0, 0}, 0.0, 0.0},
            {"user", kKFCurveInterpolationCubic | kKFCurveTangentUser, {2, 2, 0}, 2.0, 2.0},
            {"break", kKFCurveInterpolationCubic | kKFCurveTangentBreak, {3, -1, 0}, -1.0, 3.0},
            {"linear", kKFCurveInterpolationLinear, {0, 0, 0}, 1.0, 1.5},
            {"constant", kKFCurveInterpolationConstant, {0, 0, 0}, 0.0, 0.0},
            {"clamp progressive",
             kKFCurveInterpolationCubic | kKFCurveTangentAuto | 0x6000u,
             {5, 5, 0},
             4.0 / 3.0,
             4.0 / 3.0},
    };
    for (const Row& row : rows) {
        CurveHolder curve;
        CurveFill(*curve, {{0, 0.0f}, {1, 1.0f}, {3, 4.0f}}, row.flags);
        for (int i = 0; i < 3; ++i) {
            for (int w = 0; w < 3; ++w) {
                // Word 2 is written for TCB keys only. All three keys get the words, so both sides
                // of the middle key see them.
                if (w < 2 || (row.flags & kKFCurveTangentTcb)) curve->KeySetDataWord(i, w, row.words[w]);
            }
            if (row.flags & kKFCurveTangentTcb)
                curve->KeySetTCB(i, curve->KeyGetTime(i), curve->KeyGetValue(i), row.words[0], row.words[1],
                                 row.words[2]);
        }
        EXPECT_NEAR(curve->KeyGetLeftDerivative(1), row.left, 1e-5) << row.name;
        EXPECT_NEAR(curve->KeyGetRightDerivative(1), row.right, 1e-5) << row.name;
    }
}

TEST(KFCurveTangent, SpecCasesClampAndEnds)
{
    // Automatic key with bias 0 between (0, 0), (1, 1), (2, 4): derivative 2 both ways, chord or average.
    for (uint32_t flags : {kKFCurveInterpolationCubic | kKFCurveTangentAuto, kKFCurveDefaultFlags}) {
        CurveHolder curve;
        // With equal intervals the two rules agree: the chord is 4 / 2 and the average is (1 + 3)
        // / 2, both 2.
        CurveFill(*curve, {{0, 0.0f}, {1, 1.0f}, {2, 4.0f}}, flags);
        EXPECT_NEAR(curve->KeyGetLeftDerivative(1), 2.0, 1e-6);
        EXPECT_NEAR(curve->KeyGetRightDerivative(1), 2.0, 1e-6);
        // First and last keys: one-sided.
        EXPECT_NEAR(curve->KeyGetRightDerivative(0), 1.0, 1e-6);
        // Key 0 has no interval on its left, so its left side repeats the slope towards key 1.
        EXPECT_NEAR(curve->KeyGetLeftDerivative(0), 1.0, 1e-6);
        EXPECT_NEAR(curve->KeyGetRightDerivative(2), curve->KeyGetLeftDerivative(2), 1e-6);
    }
    // A clamped automatic key next to a cubic key 0.00005 away is flat on both sides.
    CurveHolder clamped;
    // Without the clamp flag the middle key would take the chord, (4 - 1) / 2 = 1.5. Being close
    // to one neighbour is enough to flatten both sides, though the other is almost 3 away.
    CurveFill(*clamped, {{0, 1.0f}, {1, 1.00005f}, {2, 4.0f}}, kKFCurveDefaultFlags | kKFCurveGenericClamp);
    EXPECT_EQ(clamped->KeyGetLeftDerivative(1), 0.0f);
    EXPECT_EQ(clamped->KeyGetRightDerivative(1), 0.0f);
    // A single key has no slope.
    CurveHolder single;
    CurveFill(*single, {{0, 1.0f}}, kKFCurveDefaultFlags);
    EXPECT_EQ(single->KeyGetRightDerivative(0), 0.0f);
    EXPECT_EQ(single->KeyGetLeftDerivative(0), 0.0f);
    // Left side of key 0: defaults.
    const KFCurveTangentInfo info = clamped->KeyGetLeftDerivativeInfo(0);
    EXPECT_FLOAT_EQ(info.weight, 1.0f / 3.0f);
    EXPECT_EQ(info.velocity, 0.0f);
    EXPECT_FALSE(info.weighted);
}

TEST(KFCurveTangent, SettersStoreBiasesThatReproduceTheDerivative)
{
    CurveHolder curve;
    CurveFill(*curve, {{0, 0.0f}, {1, 1.0f}, {3, 4.0f}, {4, 2.0f}}, kKFCurveInterpolationCubic | kKFCurveTangentAuto);
    // L = 1, R = 1.5 at key 1: inside the linear range, beyond the +-500 bend on both sides.
    for (float d : {1.1f, 1.4f, 0.2f, 3.5f, -4.0f, 12.0f}) {
        // Setter and getter must be exact inverses over the whole range. Each side is read
        // straight after its own setter, so the second write cannot hide an error in the first.
        curve->KeySetRightDerivative(1, d);
        EXPECT_NEAR(curve->KeyGetRightDerivative(1), d, 1e-3) << d;
        curve->KeySetLeftDerivative(1, d);
        EXPECT_NEAR(curve->KeyGetLeftDerivative(1), d, 1e-3) << d;
    }
    // The stored word is a bias: moving a neighbour changes the tangent.
    curve->KeySetRightDerivative(1, 1.25f);
    // 1.25 is halfway between L = 1 and R = 1.5, which is what bias 0 means.
    EXPECT_NEAR(curve->KeyGetRightAuto(1), 0.0f, 1e-3);
    curve->KeySetValue(2, 8.0f);
    // With key 2 at 8 the right slope is (8 - 1) / 2 = 3.5, so the unchanged bias now gives 2.25.
    // A stored slope would still read 1.25.
    EXPECT_NEAR(curve->KeyGetRightDerivative(1), (1.0 + 3.5) / 2.0, 1e-4);

    // User keys hold one slope for both sides; break keys hold two.
    curve->KeySetTangentMode(2, kKFCurveTangentUser);
    curve->KeySetLeftDerivative(2, 0.75f);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(2), 0.75f);
    EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(2), 0.75f);
    curve->KeySetTangentMode(2, kKFCurveTangentBreak);
    // Switching to break has left 0.75 on both sides; from here a write to one side must not reach
    // the other.
    curve->KeySetRightDerivative(2, -2.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(2), 0.75f);
    EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(2), -2.0f);
    curve->KeyMultDerivative(2, 2.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(2), 1.5f);
    EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(2), -4.0f);
    // Bezier handles: a third of the interval along the tangent.
    EXPECT_NEAR(curve->KeyGetRightBezierTangent(2), 8.0 - 4.0 / 3.0, 1e-5);
    curve->KeySetLeftBezierTangent(2, 7.0f);
    // The inverse of reading a handle: the previous key is 2 s away, so a left handle at 7 under a
    // key at 8 means a slope of 3 * 1 / 2 = 1.5.
    EXPECT_NEAR(curve->KeyGetLeftDerivative(2), 3.0 * (8.0 - 7.0) / 2.0, 1e-5);
}

TEST(KFCurveTangent, WeightsAndVelocitiesAreStoredTimes9999)
{
    struct Row {
        float weight;
        int16_t stored;
    };
    // Weights are clamped first, then multiplied by 9999 and cut to an integer: 0.5 gives 4999.5
    // and is stored as 4999. Stored values stay within 1 to 9899, so neither 0 nor a full weight
    // can occur.
    const Row rows[] = {{1.5f, 9899}, {0.99f, 9899}, {0.0f, 1}, {-3.0f, 1}, {1.0f / 3.0f, 3333}, {0.5f, 4999}};
    for (const Row& row : rows) {
        CurveHolder curve;
        CurveFill(*curve, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}}, kKFCurveInterpolationCubic | kKFCurveTangentUser);
        curve->KeySetRightWeight(0, row.weight);
        curve->KeySetLeftWeight(2, row.weight);
        EXPECT_EQ(curve->KeyGetAttr(0)->GetHalf(0), row.stored) << row.weight;
        // The left weight of key 2 is kept in the record of key 1. A key's record describes the
        // interval that starts at it, including the far end.
        EXPECT_EQ(curve->KeyGetAttr(1)->GetHalf(1), row.stored) << row.weight;
        EXPECT_TRUE(curve->KeyIsRightWeighted(0));
        EXPECT_TRUE(curve->KeyIsLeftWeighted(2));
        EXPECT_FLOAT_EQ(curve->KeyGetRightWeight(0), row.stored / 9999.0f);
    }
    CurveHolder curve;
    CurveFill(*curve, {{0, 0.0f}, {1, 1.0f}}, kKFCurveInterpolationCubic | kKFCurveTangentUser);
    // A key without a weight of its own reads as one third.
    EXPECT_FLOAT_EQ(curve->KeyGetRightWeight(0), 0.33333334f);
    curve->KeySetRightVelocity(0, 0.25f);
    EXPECT_TRUE(curve->KeyHasRightVelocity(0));
    // 0.25 * 9999 is 2499.75, cut to 2499 as weights are.
    EXPECT_EQ(curve->KeyGetAttr(0)->GetHalf(2), 2499);
    // Fast form: a tiny weight moves its remainder into the slope.
    curve->KeySetDataFloat(0, 0, 10.0f);
    curve->KeySetRightWeight(0, 0.00005f, true);
    EXPECT_EQ(curve->KeyGetAttr(0)->GetHalf(0), 1);
    // 0.00005 * 9999 is 0.49995, below the smallest stored weight of 1. The weight becomes 1 and
    // the slope is scaled by 0.49995 instead, from 10 to 4.9995.
    EXPECT_NEAR(curve->KeyGetDataFloat(0, 0), 10.0f * 0.49995f, 1e-4);
    // TCB keys take no weights.
    curve->KeySetTCB(0, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    curve->KeySetRightWeight(0, 0.5f);
    // Key 0 was weighted a few lines above, so becoming a TCB key must also have dropped the old
    // weight; refusing the new one would not be enough.
    EXPECT_FALSE(curve->KeyIsRightWeighted(0));
}

TEST(KFCurveTangent, ChangingAllInterpolationsKeepsTheSlopes)
{
    CurveHolder curve;
    CurveFill(*curve, {{0, 0.0f}, {1, 2.0f}, {2, 1.0f}, {4, 5.0f}}, kKFCurveInterpolationLinear | kKFCurveTangentAuto);
    // Slopes are taken while the keys are still linear: 2, -1 and 2 over the three intervals.
    std::vector<float> right, left;
    for (int i = 0; i < 4; ++i) {
        right.push_back(curve->KeyGetRightDerivative(i));
        left.push_back(curve->KeyGetLeftDerivative(i));
    }
    // Changing the flags alone would not do: key 1 has 2 on its left and -1 on its right, and an
    // automatic cubic key with bias 0 would give 0.5 on both sides.
    curve->KeySetInterpolationAll(false, kKFCurveInterpolationCubic);
    // The last key's right side and the first key's left side border no interval, so they are not
    // compared.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(curve->KeyGetRightDerivative(i), right[i], 1e-4) << i;
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(curve->KeyGetLeftDerivative(i), left[i], 1e-4) << i;
    EXPECT_EQ(curve->KeyGetInterpolation(2), kKFCurveInterpolationCubic);

    curve->KeySetTangentModeAll(false, kKFCurveTangentBreak);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(curve->KeyGetRightDerivative(i), right[i], 1e-4) << i;
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(curve->KeyGetLeftDerivative(i), left[i], 1e-4) << i;
}

TEST(KFCurveTangent, RemovingAKeyKeepsTheNextKeysLeftSide)
{
    CurveHolder curve;
    CurveFill(*curve, {{0, 0.0f}, {1, 2.0f}, {2, 1.0f}, {3, 3.0f}}, kKFCurveInterpolationCubic | kKFCurveTangentBreak);
    // As with weights, a left side depends on the record of the key before. Removing key 1 must
    // hand this slope on to key 0, the new predecessor.
    curve->KeySetLeftDerivative(2, -7.0f);
    ASSERT_TRUE(curve->KeyRemove(1));
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(1), -7.0f);
}

TEST(KFCurveTangent, TcbFitReproducesTwoDerivatives)
{
    CurveHolder curve;
    CurveFill(*curve, {{0, 0.0f}, {1, 1.0f}, {2, 4.0f}}, kKFCurveInterpolationCubic | kKFCurveTangentTcb);
    struct Row {
        float tension;
        double left;
        double right;
    };
    // L = 1, R = 3 at the middle key.
    const Row rows[] = {{0.0f, 1.0, 3.0}, {0.0f, 2.5, 1.5}, {0.5f, 0.8, 1.2}};
    for (const Row& row : rows) {
        // Fresh variables for each row: tension goes in as chosen, while the fit supplies the
        // continuity and bias used in the next call.
        float tension = row.tension, continuity = 0.0f, bias = 0.0f;
        KFCurveTcbFromSlopes(tension, continuity, bias, row.left, row.right, *curve, 1);
        // The value stays 1, so L and R are the same for every row and no row depends on the one
        // before.
        curve->KeySetTCB(1, curve->KeyGetTime(1), 1.0f, tension, continuity, bias);
        EXPECT_NEAR(curve->KeyGetLeftDerivative(1), row.left, 1e-5) << row.left << " " << row.right;
        EXPECT_NEAR(curve->KeyGetRightDerivative(1), row.right, 1e-5) << row.left << " " << row.right;
    }
}

TEST(KFCurveStorage, KeysCopiedFromAnotherCurveShareItsRecordsAndShrinkFreesBlocks)
{
    CurveHolder source;
    CurveFill(*source, {{0, 1.0f}, {1, 2.0f}}, kKFCurveInterpolationLinear);
    CurveHolder target;
    ASSERT_EQ(target->KeyAppendFromCurve(CurveSec(5), *source, 1), 0);
    EXPECT_EQ(target->KeyAppendFromCurve(CurveSec(5), *source, 0), -1);
    // 2 s is earlier than the key at 5 s, so the new key takes index 0 and the first one moves to
    // 1. That is why value 2 is expected there below.
    EXPECT_EQ(target->KeyAddFromCurve(CurveSec(2), *source, 0), 0);
    EXPECT_EQ(target->KeyGetAttr(0), source->KeyGetAttr(0));
    EXPECT_EQ(target->KeyGetValue(1), 2.0f);
    // Times that would break the order are refused.
    EXPECT_FALSE(target->KeySetFromCurve(1, *source, 0));
    // The target has two keys, so index 2 does not exist either.
    EXPECT_FALSE(target->KeySetFromCurve(2, *source, 1));
    EXPECT_EQ(target->KeyGetCount(), 2);
    // The two equal linear keys of the source share one record, now also held by both keys of the target.
    EXPECT_EQ(source->KeyGetAttr(0), source->KeyGetAttr(1));
    EXPECT_EQ(source->KeyGetAttr(0)->refCount, 4);

    const int64_t before = KFCurveGetTotalMemory();
    KFCurveSetBlockPoolTarget(0);
    // The count reaches 302 keys, which needs five blocks of 64. The keys are then removed from
    // the end until the first two are left.
    for (int i = 0; i < 300; ++i) target->KeyAppendFast(CurveSec(10 + i), 0.0f);
    while (target->KeyGetCount() > 2) target->KeyRemove(target->KeyGetCount() - 1);
    // Shrinking must bring the memory back to the figure taken when the curve held just these two
    // keys.
    target->KeyShrink();
    EXPECT_EQ(KFCurveGetTotalMemory(), before);
    EXPECT_TRUE(target->IsValid());
    KFCurveSetBlockPoolTarget(1);
}

TEST(KFCurveStorage, KeysAppendedTogetherAreTheKeysAppendedOneByOne)
{
    // Keys by letter: d the default values, a and b two other records; '<' a time at or before the last key's
    // (left out). Each case runs with notifications delivered at once and inside a bracket, on an empty curve
    // and after a key holding record a.
    KFCurveKeyAttr a = *KFCurveGetDefaultAttr();
    a.flags = kKFCurveInterpolationLinear;
    KFCurveKeyAttr b = a;
    b.flags = kKFCurveInterpolationConstant;
    a.refCount = b.refCount = 7; // not compared, not copied
    const char* cases[] = {"dddd", "aaaa", "adadda", "aabbaab", "a<ab<bd", "dab<<", "<a", "bbbb<aaa"};
    for (const char* keys : cases)
        for (const bool bracket : {false, true})
            for (const bool seeded : {false, true}) {
                SCOPED_TRACE(std::string(keys) + (bracket ? " bracket" : "") + (seeded ? " seeded" : ""));
                std::vector<int64_t> times;
                std::vector<float> values;
                std::vector<KFCurveKeyAttr> attrs;
                int64_t time = 10;
                for (const char* c = keys; *c; ++c) {
                    // Times start at 10 s, so "dab<<" gives 13, 16, 19, 18, 17 and the last two
                    // are refused. A leading '<' gives 9 s, which an empty curve and one seeded at
                    // 1 s both accept.
                    time = *c == '<' ? time - 1 : time + 3;
                    times.push_back(CurveSec(double(time)));
                    values.push_back(float(times.size()));
                    attrs.push_back(*c == 'a' || *c == '<' ? a : *c == 'b' ? b : *KFCurveGetDefaultAttr());
                }
                const int count = int(times.size());
                CurveHolder one;
                CurveHolder together;
                for (KFCurve* curve : {one.curve, together.curve}) {
                    if (seeded) {
                        curve->KeyAppendFast(CurveSec(1), 0.5f);
                        curve->KeyAttrSet(0, a);
                    }
                    // The bracket stays open through all comparisons, so the pending changes are
                    // still there to read and equal records have not been merged by its end.
                    if (bracket) curve->KeyModifyBegin();
                }
                // Taken after both curves are seeded, so only the appended keys count.
                const int64_t records = KFCurveGetAttrCount();
                const int32_t defaultRefs = KFCurveGetDefaultAttr()->refCount;
                for (int n = 0; n < count; ++n) {
                    // This is the reference behaviour: append, then set the record only if the key
                    // was accepted and its values differ from the default.
                    const int index = one->KeyAppendFast(times[size_t(n)], values[size_t(n)]);
                    if (index >= 0 && !attrs[size_t(n)].SameValues(*KFCurveGetDefaultAttr()))
                        one->KeyAttrSet(index, attrs[size_t(n)]);
                }
                const int64_t oneRecords = KFCurveGetAttrCount() - records;
                const int32_t oneDefaultRefs = KFCurveGetDefaultAttr()->refCount - defaultRefs;
                together->KeyAppendKeys(times.data(), values.data(), attrs.data(), count);
                // The first curve still holds its records, so the same number again from the
                // second makes twice the growth.
                EXPECT_EQ(KFCurveGetAttrCount() - records, 2 * oneRecords);
                EXPECT_EQ(KFCurveGetDefaultAttr()->refCount - defaultRefs, 2 * oneDefaultRefs);

                ASSERT_EQ(together->KeyGetCount(), one->KeyGetCount());
                for (int i = 0; i < one->KeyGetCount(); ++i) {
                    EXPECT_EQ(together->KeyGetTime(i), one->KeyGetTime(i)) << i;
                    EXPECT_EQ(together->KeyGetValue(i), one->KeyGetValue(i)) << i;
                    const KFCurveKeyAttr* mine = together->KeyGetAttr(i);
                    const KFCurveKeyAttr* theirs = one->KeyGetAttr(i);
                    EXPECT_TRUE(mine->SameValues(*theirs)) << i;
                    // Records belong to different curves, so their pointers can't be compared with
                    // each other. What can be compared is whether both use the default record and
                    // whether both share with the key before.
                    EXPECT_EQ(mine == KFCurveGetDefaultAttr(), theirs == KFCurveGetDefaultAttr()) << i;
                    // The default record's references come from both curves together, so its count
                    // says nothing about one of them.
                    if (theirs != KFCurveGetDefaultAttr()) {
                        EXPECT_EQ(mine->refCount, theirs->refCount) << i;
                    }
                    if (i > 0) {
                        EXPECT_EQ(mine == together->KeyGetAttr(i - 1), theirs == one->KeyGetAttr(i - 1)) << i;
                    }
                }
                EXPECT_EQ(together->GetModificationCount(), one->GetModificationCount());
                const KFCurveChangeRecord& mine = together->GetPendingChanges();
                const KFCurveChangeRecord& theirs = one->GetPendingChanges();
                EXPECT_EQ(mine.flags, theirs.flags);
                EXPECT_EQ(mine.count, theirs.count);
                EXPECT_EQ(mine.firstIndex, theirs.firstIndex);
                EXPECT_EQ(mine.lastIndex, theirs.lastIndex);
            }
}

TEST(KFCurveStorage, KeysAppendedTogetherNotifyCallbacksKeyByKey)
{
    KFCurveKeyAttr a = *KFCurveGetDefaultAttr();
    a.flags = kKFCurveInterpolationLinear;
    const int64_t times[] = {CurveSec(1), CurveSec(2), CurveSec(3)};
    const float values[] = {1.0f, 2.0f, 3.0f};
    const KFCurveKeyAttr attrs[] = {a, *KFCurveGetDefaultAttr(), a};
    CurveHolder curve;
    CurveCallLog log;
    curve->CallbackRegister(&CurveCallLog::Record, &log);
    // No bracket is open, so changes are delivered at once. Keys 0 and 2 carry a linear record and
    // notify; key 1 has default values and adds no call, leaving two records for three keys.
    curve->KeyAppendKeys(times, values, attrs, 3);
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].firstIndex, 0);
    EXPECT_EQ(log.records[1].firstIndex, 2);
    EXPECT_EQ(curve->KeyGetCount(), 3);
    // The log goes out of scope before the curve, so it must be unregistered first.
    curve->CallbackUnregister(&CurveCallLog::Record, &log);
}
