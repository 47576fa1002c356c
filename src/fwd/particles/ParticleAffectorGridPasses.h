#pragma once
// What the affectors that sort particles into a grid of cells share (SPH
// and flock): one compute pass of a named technique, a float3 by
// semantic, and a cleared buffer borrowed from the render-target cache.

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

namespace ParticleAffectorGrid {

// Selects the technique and dispatches x by y by z groups; false (nothing
// run) when the effect lacks it. The compute views are unbound after.
bool Run(BaseShader* effect, RenderContext* context, const char* technique, uint32_t x, uint32_t y = 1,
         uint32_t z = 1);
// Nothing when the effect lacks the semantic.
void SetVector(BaseShader* effect, const char* semantic, float x, float y, float z);
// A buffer from the cache with every word set to the value, or null.
D3D11::StructuredBuffer* BorrowCleared(uint32_t count, uint32_t elementSize, uint32_t value);

} // namespace ParticleAffectorGrid
} // namespace Tessarine::Fwd
