#pragma once
// Random numbers shared by the path tracers: the integer hash that seeds
// each frame's shaders, and the contents of the random textures.

#include <cstddef>
#include <cstdint>

namespace Tessarine::Fwd {

// The engine's integer hash (all arithmetic modulo 2^32).
uint32_t RaytraceHash(uint32_t n);
// BASERANDOMSEED of a frame or iteration counter.
inline uint32_t RaytraceBaseSeed(uint32_t counter) { return RaytraceHash(counter) % 151051u; }
// The shaders' rays per pixel: 0 (or less) gives 1, at most 64.
uint32_t ClampAmbientOcclusionRays(int64_t rays);
// Compute groups of `size` threads that cover `count` items, rounded up.
inline uint32_t CoveringGroups(uint32_t count, uint32_t size) { return (count + size - 1) / size; }
// The most groups a dispatch may run along an axis.
constexpr uint32_t kMaxDispatchGroupsPerAxis = 65535;
// Groups of `size` threads that cover `count` items: along x up to maxX
// (itself at most the axis limit, at least 1), whole rows of groups along
// y for the rest; 0 x 0 for no items. Item i is handled by thread
// (i mod (x * size), i / (x * size)).
struct GroupGrid {
    uint32_t x = 0;
    uint32_t y = 0;
};
GroupGrid CoveringGroupGrid(uint32_t count, uint32_t size, uint32_t maxX = kMaxDispatchGroupsPerAxis);

// The 16 x 16 random direction texture: jittered stratified disc samples
// (u, v, 1 - sqrt(u^2 + v^2), 0), four floats per texel, row by row.
constexpr uint32_t kRandomDirectionTextureSize = 16;
void FillRandomDirectionTexels(float* texels);
// The random ray spread texture (same size and layout): a second stream of
// the same hash, taken from where the direction texture stops.
void FillRandomRaySpreadTexels(float* texels);
// The uniform random texture: the first `count` values of the Sobol
// sequence, one per texel.
constexpr uint32_t kUniformRandomTextureSize = 2048;
void FillUniformRandomTexels(float* texels, size_t count);

} // namespace Tessarine::Fwd
