#pragma once
// The size parameters the pattern generators hand to their effects, so that
// a pattern keeps square cells on a target of any shape:
//
// - 2D "NOISEASPECT": (w / h, 1, 1) when the target is taller than wide,
//   (1, h / w, 1) when it is wider, else (1, 1, 1); (1, 1, 1) without a
//   target;
// - 3D "INVGRIDSIZE" (1 / width, 1 / height, 1 / depth) of the volume and
//   "NOISEASPECT", each side divided by the longest.

#include <array>

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;

std::array<float, 3> PatternAspect2D(const D3D11::RenderTarget* target);
void SetPatternSizes2D(BaseShader* shader, const D3D11::RenderTarget* target);
void SetPatternSizes3D(BaseShader* shader, const D3D11::VolumeTexture* volume);

} // namespace Tessarine::Fwd
