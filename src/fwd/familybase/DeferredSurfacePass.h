#pragma once
// What the full-screen passes over a deferred layer's surfaces share (the
// world grid, the 3D gradient; their effects include
// DeferredSurfaceSample.fxh): binding the layer's G-buffer, its world
// positions and the colour buffer the pass rewrites, and the draw into a
// borrowed twin of that buffer, which then takes its place (the draw every
// post effect's single pass makes too).

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class ShaderTechnique;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderLayer;
class RenderManager;

// The layer the pass works on: the context's current one, else the
// manager's first; null when the manager has no layers.
RenderLayer* DeferredSurfaceLayer(RenderContext* context, RenderManager* manager);

// The layer's G-buffer textures and sizes, its world positions
// (USEWORLDSPACEPOSITIONBUFFER and the position target) and, as
// COLOURBUFFER / COLOURBUFFERMS, the buffer the pass reads and rewrites.
void BindDeferredSurfaceInputs(RenderContext* context, RenderLayer* layer, BaseShader* effect,
                               D3D11::RenderTarget* buffer);
// Unbinds the buffers BindDeferredSurfaceInputs bound (the rewritten one
// goes back to the cache).
void UnbindDeferredSurfaceInputs(BaseShader* effect);

// Draws the technique with the geometry into a target of the buffer's
// size, format and sample count (a count above 0 replaces the buffer's)
// from the render-target cache; the buffer goes back to the cache and the
// pointer takes the new target. False, and the buffer unchanged, without
// the technique, the geometry or a target.
bool DrawIntoBufferTwin(BaseShader* effect, D3D11::ShaderTechnique* technique, BaseGeometry* geometry,
                        RenderContext* context, D3D11::RenderTarget*& buffer, int32_t sampleCount = 0);

} // namespace Tessarine::Fwd
