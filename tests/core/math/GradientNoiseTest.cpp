/*
 * Pins down the lookup tables and results of the gradient, curl and value noise code. Table tests
 * rebuild the expected 256 entries independently, then compare both sides unsorted, to show that a
 * shuffle took place, and sorted, to show that no entry was lost or changed. Evaluation tests rely
 * on properties that hold for any seed, such as zeros at integer points, or on a second
 * implementation of the hash. Each test builds its own generators from fixed seeds, so they share
 * no state and can run in any order.
 */
#include "core/math/CurlNoiseVectorTable.h"
#include "core/math/CurlNoiseVectorTable2D.h"
#include "core/math/GradientNoise1D.h"
#include "core/math/GradientNoise2D.h"
#include "core/math/GradientNoise3D.h"
#include "core/math/GradientNoise4D.h"
#include "core/math/Random.h"
#include "core/math/ValueNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace Tessarine::Core;

namespace {

TEST(GradientNoiseTest, OneAndTwoDimensionalTablesAreShuffledCircles)
{
    GradientNoise1D line(11), same(11), other(12);
    GradientNoise2D plane(11);
    std::vector<float> slopes(line.GetGradients(), line.GetGradients() + 256);
    std::vector<float> circle;
    // The comparison below is exact, so the angle has to be computed in double and narrowed last.
    // Entry 64, for example, is a quarter turn and comes out as a tiny nonzero float rather than
    // 0.
    for (int k = 0; k < 256; ++k) circle.push_back(float(std::cos(2.0 * k * std::numbers::pi / 256.0)));
    EXPECT_NE(slopes, circle);
    std::sort(slopes.begin(), slopes.end());
    std::sort(circle.begin(), circle.end());
    EXPECT_EQ(slopes, circle);
    EXPECT_TRUE(std::equal(line.GetGradients(), line.GetGradients() + 256, same.GetGradients()));
    EXPECT_FALSE(std::equal(line.GetGradients(), line.GetGradients() + 256, other.GetGradients()));

    // One seed, one shuffle: the plane's vectors are the line's slopes with their sines.
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(plane.GetVectors()[k].x, line.GetGradients()[k]);
        EXPECT_NEAR(plane.GetVectors()[k].Length(), 1.0f, 1e-6f);
    }
}

TEST(GradientNoiseTest, ZeroAtIntegerPointsAndSmoothBetween)
{
    GradientNoise1D line(3);
    GradientNoise2D plane(3);
    GradientNoise3D space(3);
    GradientNoise4D hyper(3);
    // At an integer point the offset to the nearest lattice corner is zero, so its gradient
    // contributes nothing and the other corners have no weight. That makes exact equality with 0 a
    // fair demand, negative coordinates included.
    for (int i = -4; i <= 4; ++i) {
        const float x = float(i);
        EXPECT_EQ(line.Evaluate(x), 0.0f);
        EXPECT_EQ(plane.Evaluate(x, x * 2.0f), 0.0f);
        EXPECT_EQ(space.Evaluate(Vector3(x, 1.0f, -x)), 0.0f);
        EXPECT_EQ(hyper.Evaluate(Vector4(x, 1.0f, -x, 2.0f)), 0.0f);
    }
    // Small steps give small changes.
    for (float x = -2.0f; x < 2.0f; x += 0.1f) {
        const Vector3 p(x, 0.37f, 1.2f);
        // A step of 0.001 may change the value by less than 0.01, which tolerates slopes up to
        // about 10 but catches a jump at a cell border.
        EXPECT_LT(std::fabs(space.Evaluate(p) - space.Evaluate(Vector3(x + 1e-3f, 0.37f, 1.2f))), 0.01f);
        EXPECT_LT(std::fabs(hyper.Evaluate(Vector4(x, 0.3f, 0.7f, 0.1f)) -
                            hyper.Evaluate(Vector4(x, 0.3f, 0.7f, 0.101f))),
                  0.01f);
        EXPECT_LT(std::fabs(plane.Evaluate(x, 0.4f) - plane.Evaluate(x + 1e-3f, 0.4f)), 0.01f);
    }
    // Noise that returned 0 everywhere would pass all the checks above; this one rules it out.
    EXPECT_NE(space.Evaluate(Vector3(0.5f, 0.25f, 0.75f)), 0.0f);
}

TEST(GradientNoiseTest, ThreeAndFourDimensionalTablesFromTheHash)
{
    GradientNoise3D space(100);
    GradientNoise4D hyper(100);
    std::vector<uint32_t> permutation(hyper.GetPermutation(), hyper.GetPermutation() + 256);
    for (uint32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(space.GetPermutation()[i], i); // the vectors are shuffled, not the permutation
        EXPECT_NEAR(space.GetVectors()[i].Length(), 1.0f, 1e-6f);
        const Vector4& v = hyper.GetVectors()[i];
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w), 1.0f, 1e-6f);
    }
    // The 3D vectors are the 256 draws from the seed, in shuffled order.
    uint32_t counter = 100;
    std::vector<float> drawn, stored;
    for (int i = 0; i < 256; ++i) {
        Vector3 v;
        // The counter carries the random state from one draw to the next, so the draws must start
        // at the table's seed and run in sequence.
        RandomUnitVector3(v, counter);
        drawn.push_back(v.x);
        stored.push_back(space.GetVectors()[i].x);
    }
    EXPECT_NE(drawn, stored);
    std::sort(drawn.begin(), drawn.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(drawn, stored);

    // Sorted, the table must read 0 to 255, which proves that each index occurs exactly once.
    std::sort(permutation.begin(), permutation.end());
    for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(permutation[i], i);
}

TEST(GradientNoiseTest, CurlTablesTurnTheirBasesAndRestoreThemAtTimeZero)
{
    CurlNoiseVectorTable2D flat;
    flat.Init(21, 0.5f);
    CurlNoiseVectorTable space;
    space.Init(21, 0.5f);
    const float twoPi = 6.2831855f;
    for (int i = 0; i < 256; ++i) {
        // With a variation of 0.5 the speeds spread half of it to either side of one full turn: 1
        // - 0.25 = 0.75 and 1 + 0.25 = 1.25 turns, in radians per unit of time.
        EXPECT_GE(flat.GetSpeeds()[i], 0.75f * twoPi - 1e-5f);
        EXPECT_LE(flat.GetSpeeds()[i], 1.25f * twoPi + 1e-5f);
        EXPECT_GE(space.GetSpeeds()[i], 0.75f * twoPi - 1e-5f);
        EXPECT_LE(space.GetSpeeds()[i], 1.25f * twoPi + 1e-5f);
        EXPECT_NEAR(space.GetAxes()[i].Length(), 1.0f, 1e-6f);
    }

    flat.Animate(0.37f);
    space.Animate(0.37f);
    for (int i = 0; i < 256; ++i) {
        const Vector3& v = space.GetVectors()[i];
        const Vector3& b = space.GetBases()[i];
        const Vector3& axis = space.GetAxes()[i];
        EXPECT_NEAR(v.Length(), 1.0f, 1e-5f);
        // Turning a vector about an axis leaves its component along that axis unchanged, so this
        // holds whatever the angle.
        EXPECT_NEAR(Dot(v, axis), Dot(b, axis), 1e-5f); // a turn about the axis
        EXPECT_NEAR(flat.GetVectors()[i].Length(), 1.0f, 1e-5f);
        // The 2D vector turns clockwise by time * speed.
        const float theta = 0.37f * flat.GetSpeeds()[i];
        const Vector2& fb = flat.GetBases()[i];
        EXPECT_NEAR(flat.GetVectors()[i].x, fb.x * std::cos(theta) + fb.y * std::sin(theta), 1e-5f);
    }

    // Going back to time 0 after 0.37 must give the bases again, so Animate has to work from the
    // bases and not add turns to the current vectors.
    flat.Animate(0.0f);
    space.Animate(0.0f);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(flat.GetVectors()[i].x, flat.GetBases()[i].x);
        EXPECT_EQ(flat.GetVectors()[i].y, flat.GetBases()[i].y);
        EXPECT_NEAR(space.GetVectors()[i].x, space.GetBases()[i].x, 1e-7f);
        EXPECT_NEAR(space.GetVectors()[i].z, space.GetBases()[i].z, 1e-7f);
    }
}

// The lattice hash written out in 64-bit arithmetic.
float LatticeHash(int64_t k)
{
    // The shift and xor wrap at 32 bits before widening. The later products may wrap at 64 bits,
    // which leaves the low 32 bits kept by the mask correct.
    const uint64_t m = uint64_t(uint32_t(k) ^ (uint32_t(k) << 13));
    const uint64_t v = (m * ((m * m * 15731u + 789221u) & 0xFFFFFFFFu) + 1376312589u) & 0x7FFFFFFFu;
    return float(v);
}

TEST(GradientNoiseTest, ValueNoiseAtLatticePointsAndItsOctaveSum)
{
    const int points[][4] = {{0, 0, 0, 0}, {3, -2, 5, 0}, {-7, 11, -1, 9}, {100, 200, 300, -4}};
    for (const auto& p : points) {
        // The lattice index is x + 57y + 113z + seed; the second point gives 3 - 114 + 565 + 0 =
        // 454.
        const int64_t n = p[0] + 57 * p[1] + 113 * p[2] + p[3];
        EXPECT_EQ(ValueNoise3D(float(p[0]), float(p[1]), float(p[2]), p[3]),
                  1.0f - LatticeHash(n) / 1073741824.0f);
    }
    for (float x = -3.0f; x < 3.0f; x += 0.173f) {
        const float v = ValueNoise3D(x, 0.5f * x, 1.3f, 0);
        EXPECT_GT(v, -1.0f);
        EXPECT_LE(v, 1.0f);
        // Each octave doubles the coordinates and halves the weight, starting from 0.5, and all
        // four use seed 0.
        EXPECT_FLOAT_EQ(FractalValueNoise3D(x, 0.2f, 0.9f),
                        0.5f * ValueNoise3D(x, 0.2f, 0.9f, 0) +
                            0.25f * ValueNoise3D(2 * x, 0.4f, 1.8f, 0) +
                            0.125f * ValueNoise3D(4 * x, 0.8f, 3.6f, 0) +
                            0.0625f * ValueNoise3D(8 * x, 1.6f, 7.2f, 0));
    }
    // Bad coordinates give no lattice index outside the int range.
    EXPECT_TRUE(std::isnan(ValueNoise3D(NAN, 0.5f, 0.5f, 0)));
    // The results are ignored here: these calls only have to return when given huge and infinite
    // coordinates.
    ValueNoise3D(1e30f, -1e30f, INFINITY, 0);
    GradientNoise3D(1).Evaluate(Vector3(NAN, 1e30f, -INFINITY));
}

} // namespace
