#pragma once
// Node-graph thumbnails: an image drawn into a rectangle of the current
// target, keeping its aspect ratio and centred; a curve of values.

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::FwdFX {

// The rectangle (left, top, right, bottom) that an image of the given size
// fills inside rect: the full width or the full height, centred on the
// other axis in whole pixels.
void FitThumbnail(const int32_t rect[4], int32_t width, int32_t height, int32_t out[4]);
// Draws the texture fitted into rect (pixels of the bound target), over a
// fill of the whole rectangle in the given colour when one is given. False
// without a device, a draw context or a texture.
bool DrawThumbnailTexture(const D3D11::Texture* texture, const int32_t rect[4], const float* fill = nullptr);
// Draws the values as a line through rect from its left edge to its right,
// evenly spaced, over a fill as above: the range from min(0, least value)
// at the bottom to max(1, greatest value) at the top. False without a
// device or a draw context, or with fewer than two values.
bool DrawThumbnailCurve(const float* values, uint32_t count, const int32_t rect[4], const float colour[4],
                        const float* fill = nullptr);

} // namespace Tessarine::FwdFX
