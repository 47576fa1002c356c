/*
 * Checks the removal of redundant keys from a sampled path, the curve that runs through the
 * remaining ones, and the key array helpers. Optimise thins m_keys in place and leaves the full
 * set of samples in m_referenceKeys, which the tolerance test then uses to measure the thinned
 * curve. Evaluate, FindKey, InsertKey and RemoveKeyAt work on any key array passed to them. They
 * rely on keys being in time order.
 */
#include "core/math/SplineOptimiser.h"
#include "support/LogCapture.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tessarine::Core;
using TessTest::VectorNear;

namespace {

using Key = SplineOptimiser::Key;

// The user value carries the sample's original index, so a test can tell which samples survived
// whatever their position in the array is now.
Key MakeKey(float x, float y, float z, float time, uint32_t user)
{
    Key key;
    key.m_position = Vector3(x, y, z);
    key.m_time = time;
    key.m_userValue = user;
    return key;
}

std::vector<uint32_t> UserValues(const SplineOptimiser::KeyArray& keys)
{
    std::vector<uint32_t> values;
    for (const Key& key : keys)
        values.push_back(key.m_userValue);
    return values;
}

// Samples 0..n-1 one frame (1/30 s) apart on the given path.
template <typename Path>
void Fill(SplineOptimiser& optimiser, int n, Path path)
{
    // Appends to m_keys, so the optimiser should be a new one for the indices to match the user
    // values.
    for (int i = 0; i < n; ++i) {
        const Vector3 p = path(i);
        optimiser.m_keys.PushBack(MakeKey(p.x, p.y, p.z, float(i) / 30.0f, uint32_t(i)));
    }
}

} // namespace

TEST(SplineOptimiserTest, StraightLineHalvesEachIteration)
{
    const auto line = [](int i) { return Vector3(2.0f * float(i), -1.0f * float(i), 0.5f * float(i)); };
    SplineOptimiser once;
    Fill(once, 9, line);
    once.Optimise(1, 0.001f);
    // One iteration drops every second inner key. On a straight line the curve does not move, so
    // none of them comes back.
    EXPECT_EQ(UserValues(once.m_keys), (std::vector<uint32_t>{0, 2, 4, 6, 8}));
    EXPECT_EQ(once.m_referenceKeys.GetCount(), 9);

    SplineOptimiser full;
    Fill(full, 9, line);
    full.Optimise(1000, 0.001f);
    // Nine keys become five and then three. There it stops, long before the 1000 iterations are
    // used up.
    EXPECT_EQ(UserValues(full.m_keys), (std::vector<uint32_t>{0, 4, 8}));
}

TEST(SplineOptimiserTest, SmallInputsAndNoIterationsKeepTheKeys)
{
    const auto curve = [](int i) { return Vector3(float(i), float(i * i), 0.0f); };
    // With four samples the path spans only 9 units in y, far less than the tolerance of 100. It
    // is the low key count that protects these keys, not the error.
    for (int n : {0, 1, 4}) {
        SplineOptimiser optimiser;
        Fill(optimiser, n, curve);
        optimiser.Optimise(10, 100.0f);
        EXPECT_EQ(optimiser.m_keys.GetCount(), n);
        EXPECT_EQ(optimiser.m_referenceKeys.GetCount(), n);
    }
    SplineOptimiser idle;
    Fill(idle, 12, curve);
    idle.Optimise(0, 100.0f);
    EXPECT_EQ(idle.m_keys.GetCount(), 12);
    // The reference copy is made even when no iteration runs.
    EXPECT_EQ(idle.m_referenceKeys.GetCount(), 12);
}

// With no tolerance every key whose removal moves the curve comes back, so
// a helix loses nothing; with some tolerance it thins, keeping its ends,
// order and original samples, and stays close to every sample.
TEST(SplineOptimiserTest, CurveAgainstTolerance)
{
    // Radius 10 with 0.1 radians per sample: 60 samples reach 5.9 radians, a little less than one
    // full turn.
    const auto circle = [](int i) {
        const float a = float(i) * 0.1f;
        return Vector3(std::cos(a) * 10.0f, std::sin(a) * 10.0f, float(i) * 0.05f);
    };
    SplineOptimiser exact;
    Fill(exact, 60, circle);
    exact.Optimise(1000, 0.0f);
    EXPECT_EQ(exact.m_keys.GetCount(), 60);

    SplineOptimiser loose;
    Fill(loose, 60, circle);
    loose.Optimise(1000, 0.2f);
    const auto& keys = loose.m_keys;
    // The bounds leave the exact number of keys open but demand that at least two thirds go.
    ASSERT_LT(keys.GetCount(), 20);
    ASSERT_GT(keys.GetCount(), 4);
    EXPECT_EQ(keys[0].m_userValue, 0u);
    EXPECT_EQ(keys[keys.GetCount() - 1].m_userValue, 59u);
    for (int k = 1; k < keys.GetCount(); ++k) {
        EXPECT_GT(keys[k].m_time, keys[k - 1].m_time);
        // A tolerance of zero, because the optimiser may drop samples but must not move those it
        // keeps.
        EXPECT_TRUE(VectorNear(keys[k].m_position, circle(int(keys[k].m_userValue)), 0.0f));
    }
    // Checks the thinned curve at the times of dropped samples too, against the same 0.2 that was
    // passed to Optimise.
    for (const Key& sample : loose.m_referenceKeys)
        EXPECT_TRUE(VectorNear(SplineOptimiser::Evaluate(keys, sample.m_time), sample.m_position, 0.2f))
            << sample.m_userValue;
}

TEST(SplineOptimiserTest, EvaluateIsLinearAtTheEndsAndCatmullRomInside)
{
    SplineOptimiser::KeyArray keys;
    // The squares of the times, which lets the values below tell a straight segment from a curved
    // one.
    const float ys[] = {0.0f, 1.0f, 4.0f, 9.0f, 16.0f};
    for (int i = 0; i < 5; ++i)
        keys.PushBack(MakeKey(float(i), ys[i], 0.0f, float(i), uint32_t(i)));

    // Ends and key times.
    EXPECT_TRUE(VectorNear(SplineOptimiser::Evaluate(keys, -1.0f), Vector3(0, 0, 0), 0.0f));
    // Times outside the keys give the nearest end key, with no extrapolation.
    EXPECT_TRUE(VectorNear(SplineOptimiser::Evaluate(keys, 9.0f), Vector3(4, 16, 0), 0.0f));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(VectorNear(SplineOptimiser::Evaluate(keys, float(i)), Vector3(float(i), ys[i], 0), 1e-5f));
    // First and last segments: straight.
    EXPECT_TRUE(VectorNear(SplineOptimiser::Evaluate(keys, 0.5f), Vector3(0.5f, 0.5f, 0), 1e-5f));
    // 9 + 0.25 * (16 - 9) = 10.75, where the parabola itself would give 10.5625.
    EXPECT_TRUE(VectorNear(SplineOptimiser::Evaluate(keys, 3.25f), Vector3(3.25f, 10.75f, 0), 1e-5f));
    // Inner segment: uniform Catmull-Rom reproduces a parabola sampled evenly.
    EXPECT_TRUE(VectorNear(SplineOptimiser::Evaluate(keys, 1.5f), Vector3(1.5f, 2.25f, 0), 1e-5f));
    // 2.25 squared is 5.0625; a straight segment would give 4 + 0.25 * 5 = 5.25.
    EXPECT_TRUE(VectorNear(SplineOptimiser::Evaluate(keys, 2.25f), Vector3(2.25f, 5.0625f, 0), 1e-5f));

    SplineOptimiser::KeyArray none;
    EXPECT_TRUE(VectorNear(SplineOptimiser::Evaluate(none, 1.0f), Vector3(), 0.0f));
    // The result 0 is not a valid index here, so a caller has to check for an empty array before
    // using it.
    EXPECT_EQ(SplineOptimiser::FindKey(none, 1.0f), 0);
}

TEST(SplineOptimiserTest, FindKeyTable)
{
    SplineOptimiser::KeyArray keys;
    for (int i = 0; i < 11; ++i)
        keys.PushBack(MakeKey(0, 0, 0, float(i * 10), uint32_t(i)));
    // The result is the last key at or before the time, held at 0 before the first key. So 49.9
    // still belongs to key 4, while 50 belongs to key 5.
    const struct {
        float time;
        int32_t index;
    } cases[] = {{-5, 0}, {0, 0}, {5, 0}, {10, 1}, {49.9f, 4}, {50, 5}, {51, 5}, {99, 9}, {100, 10}, {150, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(SplineOptimiser::FindKey(keys, c.time), c.index) << c.time;
}

TEST(SplineOptimiserTest, InsertAndRemoveKeys)
{
    SplineOptimiser::KeyArray keys;
    for (uint32_t i = 0; i < 3; ++i)
        keys.PushBack(MakeKey(0, 0, 0, float(i), i));
    SplineOptimiser::InsertKey(keys, MakeKey(0, 0, 0, 0.5f, 9), 1);
    EXPECT_EQ(UserValues(keys), (std::vector<uint32_t>{0, 9, 1, 2}));
    // An index equal to the count appends.
    SplineOptimiser::InsertKey(keys, MakeKey(0, 0, 0, 5.0f, 7), 4);
    EXPECT_EQ(UserValues(keys), (std::vector<uint32_t>{0, 9, 1, 2, 7}));
    SplineOptimiser::RemoveKeyAt(keys, 0);
    // Indices refer to the array as it is after the previous removal: index 3 is now the key with
    // user value 7.
    SplineOptimiser::RemoveKeyAt(keys, 3);
    SplineOptimiser::RemoveKeyAt(keys, 8); // past the end: nothing
    EXPECT_EQ(UserValues(keys), (std::vector<uint32_t>{9, 1, 2}));
}

// Keys out of time order are reported while copying and kept all the same.
TEST(SplineOptimiserTest, KeysOutOfOrderAreReported)
{
    SplineOptimiser optimiser;
    Fill(optimiser, 9, [](int i) { return Vector3(float(i), 0, 0); });
    // Key 4 gets the time of key 2. Once key 3 is dropped the two are neighbours with equal times,
    // which fails the strict comparison.
    optimiser.m_keys[4].m_time = optimiser.m_keys[2].m_time;
    TessTest::LogCapture log(true);
    // The huge tolerance keeps dropped keys from coming back, so the result depends on the halving
    // alone.
    optimiser.Optimise(1, 1e9f);
    EXPECT_EQ(UserValues(optimiser.m_keys), (std::vector<uint32_t>{0, 2, 4, 6, 8}));
    ASSERT_FALSE(log.Records().empty());
    EXPECT_EQ(log.Records()[0].file, "Math\\SplineOptimiser");
    EXPECT_EQ(log.Records()[0].condition, "newKeys[k].m_time > newKeys[k-1].m_time");
}
