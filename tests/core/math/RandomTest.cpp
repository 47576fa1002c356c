/*
 * Checks two independent sources of random numbers: a seeded generator with hidden shared state,
 * and a hash of an index whose counter the caller owns. The first feeds the integer, float and
 * Gaussian draws, so tests seed it before expecting exact values. The second gives the same value
 * for the same index, and its functions advance the counter by the number of draws they use.
 */
#include "core/math/Random.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace Tessarine::Core;

namespace {

TEST(RandomTest, LinearCongruentialDrawsFromTheInitialStateAndFromASeed)
{
    SeedRandom(1);
    EXPECT_EQ(RandomInt(), 41);
    EXPECT_EQ(RandomInt(), 18467);
    EXPECT_EQ(RandomInt(), 6334);

    // The first draw after a seed is (seed * 214013 + 2531011) >> 16 & 0x7FFF.
    SeedRandom(1);
    // The range is as wide as the largest draw, so scaling leaves the draw itself: (214013 +
    // 2531011) >> 16 = 2745024 >> 16 = 41.
    EXPECT_EQ(RandomFloat(0.0f, 32767.0f), 41.0f);
    SeedRandom(12345);
    EXPECT_EQ(RandomInt(), int(((12345u * 214013u + 2531011u) >> 16) & 0x7FFF));
}

TEST(RandomTest, IntRangeStaysInsideAndSurvivesAnEmptyRange)
{
    SeedRandom(99);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = RandomIntRange(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 4);
        seen.insert(v);
    }
    // Both ends are included, so -3 to 4 has eight values, and all must have turned up.
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(RandomIntRange(5, 4), 5);
    EXPECT_EQ(RandomIntRange(7, 7), 7);
    for (int i = 0; i < 100; ++i) {
        const float f = RandomFloat(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 3.0f);
    }
}

// Leaves the Gaussian cache empty: the next call generates a pair.
void EmptyGaussianCache()
{
    SeedRandom(5);
    const int first = RandomInt();
    SeedRandom(5);
    RandomGaussian();
    // If the next integer is still the first after the seed, RandomGaussian used no draws: it
    // handed out a cached value and the cache is now empty. Otherwise it generated a pair, and its
    // partner is still waiting.
    if (RandomInt() != first) RandomGaussian(); // it generated: take the cached partner
}

TEST(RandomTest, GaussianGeneratesAPairAndReturnsThePartnerNext)
{
    // Seeding does not empty the cache, so without this step g1 could be a partner left over from
    // an earlier test.
    EmptyGaussianCache();
    SeedRandom(777);
    const float g1 = RandomGaussian();
    const float g2 = RandomGaussian();
    const float g3 = RandomGaussian();

    // The polar method by hand on the same draws.
    SeedRandom(777);
    auto pair = [](float& a, float& b) {
        float q;
        do {
            a = float(RandomInt()) / 32767.0f * 2.0f - 1.0f;
            b = float(RandomInt()) / 32767.0f * 2.0f - 1.0f;
            // Points outside the unit circle are rejected and both coordinates drawn again, so the
            // number of draws per pair varies.
            q = a * a + b * b;
        } while (q >= 1.0f);
        const float f = std::sqrt(-2.0f * std::log(q) / q);
        a *= f;
        b *= f;
    };
    float a, b;
    pair(a, b);
    EXPECT_FLOAT_EQ(g1, a);
    EXPECT_FLOAT_EQ(g2, b);
    // The generator has moved on only by the first pair's draws, because g2 came from the cache.
    // The third value therefore starts the second pair.
    pair(a, b);
    EXPECT_FLOAT_EQ(g3, a);

    // Mean and deviation of many deviates.
    double sum = 0, squares = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double g = RandomGaussian();
        sum += g;
        squares += g * g;
    }
    // The standard error of the mean is 1 / sqrt(20000), about 0.007, so 0.03 leaves roughly four
    // times that.
    EXPECT_NEAR(sum / n, 0.0, 0.03);
    EXPECT_NEAR(std::sqrt(squares / n), 1.0, 0.03);
}

TEST(RandomTest, HashRangesAdvanceTheCounterAndMatchTheIndexForm)
{
    uint32_t counter = 40;
    // An empty range still uses one index per call, taking the counter from 40 to 45.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RandomRange(counter, 2.5f, 2.5f), 2.5f);
    EXPECT_EQ(counter, 45u);

    counter = 1000;
    for (uint32_t i = 1000; i < 1100; ++i) {
        const float v = RandomRange(counter, -1.0f, 3.0f);
        // The counter's value before the increment is hashed, so the call at 1000 matches index
        // 1000.
        EXPECT_EQ(v, RandomRangeAt(i, -1.0f, 3.0f));
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 3.0f);
    }

    Vector4 v;
    counter = 7;
    RandomVector4(v, counter, 0.0f, 1.0f);
    // Four components use indices 7 to 10 in the order x, y, z, w, leaving the counter at 11.
    EXPECT_EQ(counter, 11u);
    EXPECT_EQ(v.x, RandomRangeAt(7, 0.0f, 1.0f));
    EXPECT_EQ(v.w, RandomRangeAt(10, 0.0f, 1.0f));
}

TEST(RandomTest, HashIsSpreadOverTheWholeRange)
{
    // Consecutive indices land in every one of 16 buckets about evenly.
    int buckets[16] = {};
    // The top four bits pick the bucket, so 16000 indices over 16 buckets average 1000 each.
    for (uint32_t i = 0; i < 16000; ++i) ++buckets[HashIndex(i) >> 28];
    for (int b : buckets) EXPECT_NEAR(b, 1000, 150);
    EXPECT_NE(HashIndex(0), HashIndex(1));
}

TEST(RandomTest, DirectionsAreUnitAndAdvanceTheCounterByTheirDraws)
{
    uint32_t counter = 3;
    for (int i = 0; i < 200; ++i) {
        const uint32_t before = counter;
        Vector3 v;
        RandomUnitVector3(v, counter);
        EXPECT_NEAR(v.Length(), 1.0f, 1e-6f);
        // Candidates may be rejected and redrawn, but each takes three values, so the counter
        // moves by a multiple of 3.
        EXPECT_EQ((counter - before) % 3, 0u);

        Vector4 w;
        RandomUnitVector4(w, counter);
        EXPECT_NEAR(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z + w.w * w.w), 1.0f, 1e-6f);

        const uint32_t start = counter;
        Vector3 h;
        RandomHemisphereDirection(h, counter);
        // A hemisphere direction takes exactly two draws, with no rejection. The first is used
        // directly as z, which keeps z between 0 and 1.
        EXPECT_EQ(counter, start + 2);
        EXPECT_GE(h.z, 0.0f);
        EXPECT_NEAR(h.Length(), 1.0f, 1e-6f);
        EXPECT_EQ(h.z, RandomRangeAt(start, 0.0f, 1.0f));
    }
}

} // namespace
