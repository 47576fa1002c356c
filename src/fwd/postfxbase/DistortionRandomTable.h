#pragma once
// What the row-wobble effects ("RGB Distortion", "Distortion") share: the
// random tables (1024 values in [-1, 1) from an integer hash, kept in a
// 1024 x 1 R32_FLOAT texture that every instance of a class shares), the
// 512-row strip mesh they draw, so that their row shift is worked out per
// mesh row, and the binding of their mask image.

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class ImageNodeInput;

constexpr uint32_t kDistortionTableSize = 1024;
constexpr uint32_t kDistortionStripRows = 512;

// Entry i of the table with the index offset (0 for the first table).
float DistortionRandomEntry(uint32_t index, uint32_t offset);
// A new table texture (one reference), null without a device.
D3D11::Texture* CreateDistortionRandomTable(uint32_t offset);
// The strip mesh: one column, 512 rows over [-1, 1] in x and y.
BaseGeometry* CreateDistortionStrip();
// MASKIMAGE: the mask input's texture, and MASKIMAGEAMOUNT 1 with one, 0
// without (a mask weight of 1 everywhere).
void BindDistortionMask(BaseShader* effect, const ImageNodeInput& mask);

} // namespace Tessarine::Fwd
