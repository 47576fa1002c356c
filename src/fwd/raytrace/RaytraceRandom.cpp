/*
 * Supplies repeatable pseudo-random numbers and texture contents, along with two helpers that
 * bound ray and dispatch counts. Both stratified textures draw from one hash stream addressed by a
 * counter, so the same texels come out on every run.
 */
#include "fwd/raytrace/RaytraceRandom.h"

#include <algorithm>

#include "core/math/Sobol.h"

#include <cmath>
#include <cstdlib>

namespace Tessarine::Fwd {

uint32_t RaytraceHash(uint32_t n)
{
    uint32_t x = (n ^ 0xBC602Fu) * 0x9E3779B9u;
    x ^= (x << 6) | (x >> 26);
    x *= 0x9E3779B9u;
    return x + ((x << 5) ^ (x >> 12));
}

uint32_t ClampAmbientOcclusionRays(int64_t rays)
{
    // The signed 64-bit argument lets negative settings be caught before the narrowing: -3 gives
    // 1, 200 gives 64.
    if (rays < 1) return 1;
    return rays > 64 ? 64u : uint32_t(rays);
}

GroupGrid CoveringGroupGrid(uint32_t count, uint32_t size, uint32_t maxX)
{
    GroupGrid grid;
    // The sum is taken in 64 bits so that a count near 2^32 cannot wrap; a size of 0 counts as no
    // work. With count 1000000 and size 8 there are 125000 groups, which at the default maxX
    // become 65535 x 2.
    const uint32_t groups = size ? uint32_t((uint64_t(count) + size - 1) / size) : 0;
    if (groups == 0) return grid;
    grid.x = std::clamp(groups, 1u, std::clamp(maxX, 1u, kMaxDispatchGroupsPerAxis));
    grid.y = CoveringGroups(groups, grid.x);
    return grid;
}

namespace {

void RaytraceStratifiedTexels(float* texels, uint32_t counter)
{
    const uint32_t n = kRandomDirectionTextureSize;
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j) {
            const double r1 = double(RaytraceHash(counter++)) / 4294967296.0;
            const double r2 = double(RaytraceHash(counter++)) / 4294967296.0;
            // Column j picks one of four strata and r1 jitters inside it by at most 0.1, so
            // neighbours never overlap: j = 0 gives u from -0.95 to -0.55. Rows do the same for v,
            // hence each 4 x 4 block visits all 16 strata once.
            const float u = float((((j % 4) + 0.5) * 0.25 + 0.2 * r1 - 0.1) * 2.0 - 1.0);
            const float v = float((((i % 4) + 0.5) * 0.25 + 0.2 * r2 - 0.1) * 2.0 - 1.0);
            float* t = texels + 4 * (i * n + j);
            t[0] = u;
            t[1] = v;
            t[2] = 1.0f - std::sqrt(u * u + v * v);
            t[3] = 0.0f;
        }
}

} // namespace

void FillRandomDirectionTexels(float* texels) { RaytraceStratifiedTexels(texels, 1); }

void FillRandomRaySpreadTexels(float* texels)
{
    // Every texel uses two counter values, so the direction texture takes 1 to 512 and this one
    // starts at 513.
    RaytraceStratifiedTexels(texels, 1 + 2 * kRandomDirectionTextureSize * kRandomDirectionTextureSize);
}

void FillUniformRandomTexels(float* texels, size_t count)
{
    std::srand(0);
    for (size_t i = 0; i < count; ++i) texels[i] = Core::Sobol::Sample(i, 0);
}

} // namespace Tessarine::Fwd
