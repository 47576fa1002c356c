/*
 * Checks how the noise tables are built from the shared random generator, and how the noise and
 * its fractal sums behave on them. Init must run before noise is sampled, and it reseeds that
 * generator, so the tables depend on the seed alone. The expected table values come from replaying
 * the same draws after the same seed.
 */
#include "core/math/PerlinNoise.h"
#include "core/math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Tessarine::Core;

namespace {

// Maps a non-negative draw to -1 up to 255/256 in steps of 1/256: a draw of 0 gives -1, 256 gives
// 0 and 511 gives 0.99609375.
float DrawComponent(int draw) { return float((draw % 512) - 256) / 256.0f; }

TEST(PerlinNoiseTest, InitDrawsTheTablesFromTheSeededGenerator)
{
    PerlinNoise noise;
    noise.Init(1234);

    // The draws in order: g1, g2 (2), g3 (3), g4 (4) for entry 0, then entry 1.
    SeedRandom(1234);
    // One entry takes 1 + 2 + 3 + 4 = 10 draws, so the eleventh, draws[10], is the one-dimensional
    // gradient of entry 1. Changing the order of drawing changes the noise for every seed.
    int draws[11];
    for (int& d : draws) d = RandomInt();
    // The one-dimensional gradient is stored as drawn; the longer ones are scaled to unit length.
    EXPECT_EQ(noise.GetGradients1()[0], DrawComponent(draws[0]));
    const float gx = DrawComponent(draws[1]), gy = DrawComponent(draws[2]);
    const float inverse = 1.0f / std::sqrt(gx * gx + gy * gy);
    EXPECT_FLOAT_EQ(noise.GetGradients2()[0].x, gx * inverse);
    EXPECT_FLOAT_EQ(noise.GetGradients2()[0].y, gy * inverse);
    EXPECT_EQ(noise.GetGradients1()[1], DrawComponent(draws[10]));

    // A permutation of 0..255, its first 258 entries repeated; tables duplicated.
    const int32_t* p = noise.GetPermutation();
    std::vector<int32_t> sorted(p, p + 256);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 256; ++i) EXPECT_EQ(sorted[i], i);
    for (int i = 0; i < 258; ++i) {
        EXPECT_EQ(p[256 + i], p[i]);
        EXPECT_EQ(noise.GetGradients1()[256 + i], noise.GetGradients1()[i]);
        EXPECT_EQ(noise.GetGradients4()[256 + i].w, noise.GetGradients4()[i].w);
    }
    for (int i = 0; i < 256; ++i) {
        const Vector3& g = noise.GetGradients3()[i];
        // Three draws that are each 256 modulo 512 give a zero gradient, which has no direction to
        // normalise, so unit length is asked only of the others.
        if (g.LengthSquared() > 0.0f) {
            EXPECT_NEAR(g.Length(), 1.0f, 1e-5f);
        }
    }
}

TEST(PerlinNoiseTest, SameSeedGivesTheSameNoiseWhateverWasDrawnBefore)
{
    PerlinNoise a, b, c;
    a.Init(77);
    // These draws move the shared generator on; b still matches a because Init seeds it again.
    for (int i = 0; i < 1000; ++i) RandomInt();
    b.Init(77);
    c.Init(78);
    bool differs = false;
    for (float x = -3.0f; x < 3.0f; x += 0.37f) {
        EXPECT_EQ(a.Noise3(x, x * 0.5f, -x), b.Noise3(x, x * 0.5f, -x));
        EXPECT_EQ(a.Fractal4(x, 1.1f, x, 2.3f), b.Fractal4(x, 1.1f, x, 2.3f));
        differs = differs || a.Noise2(x, 0.3f) != c.Noise2(x, 0.3f);
    }
    EXPECT_TRUE(differs);
}

TEST(PerlinNoiseTest, ZeroAtLatticePointsAndBoundedBetween)
{
    PerlinNoise noise;
    noise.Init(5);
    for (int i = -5; i <= 5; ++i) {
        const float x = float(i);
        // At whole coordinates the offset to the lattice point is zero, so its gradient
        // contributes nothing and the result is exactly 0.
        EXPECT_EQ(noise.Noise1(x), 0.0f);
        EXPECT_EQ(noise.Noise2(x, float(i * 3)), 0.0f);
        EXPECT_EQ(noise.Noise3(x, -x, 7.0f), 0.0f);
    }
    bool nonZero = false;
    for (float x = -10.0f; x < 10.0f; x += 0.113f) {
        const float values[4] = {noise.Noise1(x), noise.Noise2(x, -0.7f * x),
                                 noise.Noise3(x, 0.3f, x * 0.2f), noise.Noise4(x, 0.3f, -x, 0.6f)};
        for (float v : values) {
            EXPECT_LE(std::fabs(v), 1.5f);
            nonZero = nonZero || v != 0.0f;
        }
    }
    EXPECT_TRUE(nonZero);
}

TEST(PerlinNoiseTest, OctavesAndFractalSum)
{
    PerlinNoise noise;
    noise.Init(9);
    EXPECT_EQ(noise.GetOctaves(), 8);
    // Counts outside 1 to 32 are ignored, not clamped: after 0 and 33 the value is still 8.
    noise.SetOctaves(0);
    noise.SetOctaves(33);
    EXPECT_EQ(noise.GetOctaves(), 8);
    noise.SetOctaves(32);
    EXPECT_EQ(noise.GetOctaves(), 32);

    noise.SetOctaves(1);
    EXPECT_EQ(noise.Fractal1(0.3f), noise.Noise1(0.3f));
    EXPECT_EQ(noise.Fractal2(0.3f, 1.7f), noise.Noise2(0.3f, 1.7f));
    EXPECT_EQ(noise.Fractal3(0.3f, 1.7f, 2.2f), noise.Noise3(0.3f, 1.7f, 2.2f));
    EXPECT_EQ(noise.Fractal4(0.3f, 1.7f, 2.2f, 0.9f), noise.Noise4(0.3f, 1.7f, 2.2f, 0.9f));

    noise.SetOctaves(3);
    noise.SetAlpha(4.0f);
    noise.SetBeta(3.0f);
    // Each octave multiplies the coordinates by beta and divides the weight by alpha: x runs 0.3,
    // 0.9, 2.7 and the weights 1, 1/4, 1/16.
    const float expected = noise.Noise2(0.3f, 1.7f) + noise.Noise2(0.9f, 5.1f) / 4.0f +
                           noise.Noise2(2.7f, 15.3f) / 16.0f;
    EXPECT_FLOAT_EQ(noise.Fractal2(0.3f, 1.7f), expected);
}

TEST(PerlinNoiseTest, FarAndBadCoordinatesStayDefined)
{
    PerlinNoise noise;
    noise.Init(3);
    // Past -4096 truncation is not the floor; the lattice still wraps.
    const float far = noise.Noise1(-5000.25f);
    EXPECT_TRUE(std::isfinite(far));
    EXPECT_LE(std::fabs(far), 1.0f);
    const float huge[] = {1e30f, -1e30f, INFINITY, NAN};
    // No value is expected for these inputs. The calls only have to return, although such
    // coordinates have no meaningful integer cell.
    for (float h : huge) {
        noise.Noise3(h, 0.5f, h);
        noise.Noise4(0.5f, h, 0.5f, h);
    }
}

} // namespace

TEST(PerlinNoiseTest, SharedInstanceExistsWithTheDefaults)
{
    // These checks hold only while no other test in the same process changes the shared instance.
    EXPECT_EQ(Tessarine::Core::g_perlinNoise.GetAlpha(), 2.0f);
    EXPECT_EQ(Tessarine::Core::g_perlinNoise.GetBeta(), 2.0f);
    EXPECT_EQ(Tessarine::Core::g_perlinNoise.GetOctaves(), 8);
}
