#pragma once
// What the multi-pass image effects share: giving borrowed resources back
// to the render-target cache, binding targets and unordered-access views by
// semantic, one full-screen pass into a set of targets, and a draw of
// points (a fixed count, or as many as an argument buffer says) that a
// geometry shader expands into sprites. Main thread only.

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class RenderTarget;
class RenderTargetCache;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

namespace PostEffectPasses {

// The render device's render-target cache (null without a device).
D3D11::RenderTargetCache* TargetCache();

// Each gives the resource back (when there is one) and empties the pointer.
void GiveBack(D3D11::RenderTarget*& target);
void GiveBack(D3D11::StructuredBuffer*& buffer);
void GiveBack(D3D11::Texture*& texture);

void SetFloat2(BaseShader* effect, const char* semantic, float x, float y);
// The target's texture (none for null).
void SetTarget(BaseShader* effect, const char* semantic, D3D11::RenderTarget* target);
// A target that may be multisampled: its texture under `semantic` when it
// has one sample, its multisample view under `multisampleSemantic` when it
// has more; the other slot is emptied. Null empties both.
void SetTargetEitherSampling(BaseShader* effect, const char* semantic, const char* multisampleSemantic,
                             D3D11::RenderTarget* target);
void SetUAV(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer);
void SetUAV(BaseShader* effect, const char* semantic, D3D11::Texture* texture);

// The geometry drawn with the technique into the targets; false (nothing
// drawn) without the technique, the geometry or the targets.
bool DrawPass(BaseShader* effect, const char* technique, BaseGeometry* geometry, RenderContext* context,
              D3D11::RenderTarget* const* targets, uint32_t count);
// The same within a part of the targets: the viewport's left, top, width
// and height in pixels (one view of a multi-view layer).
bool DrawPassInViewport(BaseShader* effect, const char* technique, BaseGeometry* geometry, RenderContext* context,
                        D3D11::RenderTarget* const* targets, uint32_t count, const float viewport[4]);
// Points without vertex streams into the target (null: into what is bound
// now): `count` of them, or the argument buffer's count when it is given.
bool DrawPoints(BaseShader* effect, const char* technique, RenderContext* context, D3D11::RenderTarget* target,
                uint32_t count, D3D11::DrawIndirectArgumentBuffer* arguments = nullptr);

} // namespace PostEffectPasses

} // namespace Tessarine::Fwd
