// The path tracers' random numbers: the frame seed hash, the rays-per-pixel
// clamp, group rounding and the stratified direction texture.
#include "fwd/raytrace/RaytraceRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tessarine;

namespace {

// The hash written out step by step in 64-bit arithmetic, as a check on
// the 32-bit wrap-around of the engine's version.
uint32_t RaytraceRandomReferenceHash(uint32_t n)
{
    const uint64_t m = 0x100000000ull;
    uint64_t x = ((uint64_t(n) ^ 0xBC602Full) * 0x9E3779B9ull) % m;
    const uint64_t rotated = ((x << 6) | (x >> 26)) % m;
    x ^= rotated;
    x = (x * 0x9E3779B9ull) % m;
    return uint32_t((x + (((x << 5) % m) ^ (x >> 12))) % m);
}

} // namespace

TEST(RaytraceRandom, SeedsAndClamps)
{
    for (uint32_t n : {0u, 1u, 2u, 12345u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Fwd::RaytraceHash(n), RaytraceRandomReferenceHash(n)) << n;
        EXPECT_LT(Fwd::RaytraceBaseSeed(n), 151051u);
        EXPECT_EQ(Fwd::RaytraceBaseSeed(n), RaytraceRandomReferenceHash(n) % 151051u);
    }
    EXPECT_NE(Fwd::RaytraceBaseSeed(1), Fwd::RaytraceBaseSeed(2));

    const struct {
        int64_t in;
        uint32_t out;
    } rays[] = {{-3, 1}, {0, 1}, {1, 1}, {8, 8}, {64, 64}, {100, 64}};
    for (const auto& r : rays) EXPECT_EQ(Fwd::ClampAmbientOcclusionRays(r.in), r.out) << r.in;

    const uint32_t groups[][3] = {{1001, 8, 126}, {1000, 8, 125}, {0, 8, 0}, {1, 64, 1}, {65, 64, 2}};
    for (const auto& g : groups) EXPECT_EQ(Fwd::CoveringGroups(g[0], g[1]), g[2]) << g[0];
}

TEST(RaytraceRandom, DirectionTextureIsJitteredStratified)
{
    // Texel (i, j) lies within 0.1 x 2 of the centre of stratum (j mod 4,
    // i mod 4) of the square [-1, 1]^2; z = 1 - |uv|.
    std::vector<float> texels(16 * 16 * 4), spread(16 * 16 * 4);
    Fwd::FillRandomDirectionTexels(texels.data());
    Fwd::FillRandomRaySpreadTexels(spread.data());
    int differing = 0;
    for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t j = 0; j < 16; ++j) {
            const float* t = &texels[4 * (i * 16 + j)];
            const float cu = float(((j % 4) + 0.5) * 0.25 * 2 - 1), cv = float(((i % 4) + 0.5) * 0.25 * 2 - 1);
            EXPECT_LE(std::fabs(t[0] - cu), 0.2f + 1e-6f);
            EXPECT_LE(std::fabs(t[1] - cv), 0.2f + 1e-6f);
            EXPECT_NEAR(t[2], 1.0f - std::sqrt(t[0] * t[0] + t[1] * t[1]), 1e-6f);
            EXPECT_EQ(t[3], 0.0f);
            differing += spread[4 * (i * 16 + j)] != t[0];
        }
    EXPECT_GT(differing, 200);

    std::vector<float> uniform(4096);
    Fwd::FillUniformRandomTexels(uniform.data(), uniform.size());
    // The van der Corput sequence: 0, 1/2, 1/4, 3/4, ...
    EXPECT_EQ(uniform[0], 0.0f);
    EXPECT_FLOAT_EQ(uniform[1], 0.5f);
    EXPECT_FLOAT_EQ(uniform[2], 0.25f);
    EXPECT_FLOAT_EQ(uniform[3], 0.75f);
    double mean = 0;
    for (float v : uniform) mean += v;
    EXPECT_NEAR(mean / 4096.0, 0.5, 0.01);
}
