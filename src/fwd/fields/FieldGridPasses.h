#pragma once
// The draws that the field emitters and affectors share: the shared quad
// over a whole 2D target, or once per slice over a volume (the effect's
// geometry stage sends instance k to slice k), with INVGRIDSIZE set from the
// target's size ((1/W, 1/H, 1) in 2D, (1/W, 1/H, 1/D) in 3D): the effects
// find their cells from it. Both push the target alone (no depth buffer, a viewport of
// its full size) and pop it again; false when nothing could be drawn.

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

namespace FieldGridPasses {

bool DrawCells2D(RenderContext* context, BaseShader* effect, BaseGeometry* quad, D3D11::RenderTarget* target);
// At most the volume's depth in slices, however many are asked for.
bool DrawCells3D(RenderContext* context, BaseShader* effect, BaseGeometry* quad, D3D11::VolumeTexture* volume,
                 uint32_t slices);
// (1/W, 1/H, 1/D) of the volume into INVGRIDSIZE.
void SetInvGridSize(BaseShader* effect, D3D11::VolumeTexture* volume);
// (1/W, 1/H, 1) of the target into INVGRIDSIZE.
void SetInvGridSize(BaseShader* effect, D3D11::RenderTarget* target);

// The effect a node draws with: the one in use (the document's "Shader"),
// else the class's own, which the node's classEffect holds one reference on
// (made from the embedded file, shared through `shared`, on the first call
// with a device); inUse takes it. Null when there is none.
BaseShader* TakeEffect(BaseShader*& inUse, BaseShader*& classEffect, BaseShader*& shared, const char* file);

} // namespace FieldGridPasses

} // namespace Tessarine::Fwd
