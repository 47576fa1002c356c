#pragma once
// The size parameters that the pattern generators (fractal noise, noise,
// gradient, grid) hand to their effects, so that a pattern keeps square
// cells on any target:
//   NOISEASPECT  2D: (w / h, 1, 1) on a tall target, (1, h / w, 1) on a wide
//                one, (1, 1, 1) on a square one or without a target;
//                3D: each side of the volume over the longest side.
//   INVGRIDSIZE  3D: (1 / width, 1 / height, 1 / depth) of the volume.
//   GRIDSIZE     the target's or volume's sides, for effects that count cells.

#include <array>
#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;

using PatternVector3 = std::array<float, 3>;

PatternVector3 PatternAspect2D(uint32_t width, uint32_t height);
PatternVector3 PatternAspect3D(uint32_t width, uint32_t height, uint32_t depth);

// NOISEASPECT of the target (null: (1, 1, 1)).
void SetPatternAspect2D(BaseShader* shader, const D3D11::RenderTarget* target);
// NOISEASPECT and INVGRIDSIZE of the volume; nothing without one.
void SetPatternVolumeSize(BaseShader* shader, const D3D11::VolumeTexture* volume);

} // namespace Tessarine::Fwd
