#pragma once
// Draws of the field passes into targets and volumes: the selected
// technique with the quad over a whole target, or once per slice into a
// volume, and the same into a new target (volume) of the source's size and
// format that replaces the source.

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

namespace FluidPass {

// False when nothing was drawn.
bool DrawInto(BaseShader* effect, BaseGeometry* quad, RenderContext* context, D3D11::RenderTarget* target);
bool DrawInto(BaseShader* effect, BaseGeometry* quad, RenderContext* context, D3D11::VolumeTexture* volume);

// The source bound as `semantic` (and, for a volume, INV3DTEXTURESIZE set
// from it) and the selected technique drawn into a new target (volume) of
// its size and format: on success the source goes back to the cache and
// the pointer holds the result; otherwise it is left as it was (false).
bool DrawTargetIntoNew(BaseShader* effect, BaseGeometry* quad, RenderContext* context, D3D11::RenderTarget*& target,
                       const char* semantic);
bool DrawVolumeIntoNewAs(BaseShader* effect, BaseGeometry* quad, RenderContext* context,
                         D3D11::VolumeTexture*& volume, const char* semantic);

} // namespace FluidPass

} // namespace Tessarine::Fwd
