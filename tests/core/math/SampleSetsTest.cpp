/*
 * Checks generators of 2D strata, hemisphere and sphere directions, and relaxed point sets. The
 * generators fill arrays that the tests own, and those that take a counter move it on through a
 * reference, so one call continues where the last stopped. The tests judge properties of a whole
 * set, such as coverage, unit length and spread, not a recorded sequence.
 */
#include "core/math/SampleSets.h"
#include "core/math/Vector3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Tessarine::Core;

namespace {

TEST(SampleSetsTest, StratifiedSamplesShuffleEachCoordinateOverTheStrata)
{
    Vector3 one[1] = {Vector3(9, 9, 9)};
    uint32_t counter = 11;
    StratifiedSamples2D(1, one, counter);
    EXPECT_EQ(one[0].x, 0.0f);
    EXPECT_EQ(one[0].y, 0.0f);
    EXPECT_EQ(one[0].z, 9.0f); // only x and y are written
    // Each sample advances the counter by two, one step per coordinate: 11 + 2 * 1 = 13.
    EXPECT_EQ(counter, 13u);

    const uint32_t n = 64;
    std::vector<Vector3> samples(n);
    counter = 5;
    StratifiedSamples2D(n, samples.data(), counter);
    EXPECT_EQ(counter, 5 + 2 * n);
    std::vector<float> xs, ys;
    bool diagonal = true;
    for (const auto& s : samples) {
        xs.push_back(s.x);
        ys.push_back(s.y);
        diagonal = diagonal && s.x == s.y;
    }
    // Sorting below would hide an x and y shuffled in step, so the pairing is checked first.
    EXPECT_FALSE(diagonal);
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // 1/64 is a power of two, so the running sum has no rounding error and exact equality holds.
    float stratum = 0.0f;
    for (uint32_t i = 0; i < n; ++i, stratum += 1.0f / n) {
        EXPECT_EQ(xs[i], stratum);
        EXPECT_EQ(ys[i], stratum);
    }
}

TEST(SampleSetsTest, HemisphereAndSphereSamplesAreUnitDirections)
{
    const uint32_t n = 256;
    std::vector<Vector3> hemisphere(n), sphere(n);
    uint32_t counter = 1;
    CosineHemisphereSamples(hemisphere.data(), n, counter);
    SphereSamples(sphere.data(), n, counter);
    float meanZ = 0.0f, sphereZ = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_NEAR(hemisphere[i].Length(), 1.0f, 1e-5f);
        EXPECT_GE(hemisphere[i].z, 0.0f);
        EXPECT_NEAR(sphere[i].Length(), 1.0f, 1e-5f);
        meanZ += hemisphere[i].z / n;
        sphereZ += sphere[i].z / n;
    }
    // Cosine weighting: the mean of z is 2/3; over the sphere it is 0.
    EXPECT_NEAR(meanZ, 2.0f / 3.0f, 0.02f);
    // Independent uniform directions would have a standard error of about 0.577 / 16 = 0.036 here,
    // so this bound is tighter than plain random draws would meet reliably.
    EXPECT_NEAR(sphereZ, 0.0f, 0.02f);
}

// Compares every pair once and gives the smallest gap, or 1e9 when there are fewer than two
// points.
float ClosestDistance(const std::vector<Vector3>& points)
{
    float closest = 1e9f;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t k = i + 1; k < points.size(); ++k)
            closest = std::min(closest, (points[k] - points[i]).Length());
    return closest;
}

TEST(SampleSetsTest, RelaxationSpreadsPointsApart)
{
    std::vector<Vector3> start(24), relaxed(24), hemisphere(24);
    // Zero iterations leave the initial placement, which serves as the baseline for the spread.
    RelaxedSpherePoints(start.data(), 24, 0);
    RelaxedSpherePoints(relaxed.data(), 24, 400);
    RelaxedHemispherePoints(hemisphere.data(), 24, 400);
    EXPECT_GT(ClosestDistance(relaxed), 2.0f * ClosestDistance(start));
    for (size_t i = 0; i < relaxed.size(); ++i) {
        EXPECT_NEAR(start[i].Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(relaxed[i].Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(hemisphere[i].Length(), 1.0f, 1e-5f);
        EXPECT_GE(hemisphere[i].z, 0.0f);
    }

    // Fewer than two points: nothing changes.
    Vector3 single[1] = {Vector3(5, 6, 7)};
    RelaxedSpherePoints(single, 1, 10);
    RelaxedHemispherePoints(single, 1, 10);
    RelaxedSpherePoints(single, 0, 10);
    EXPECT_EQ(single[0].x, 5.0f);
    EXPECT_EQ(single[0].z, 7.0f);
}

} // namespace
