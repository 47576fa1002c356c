#pragma once
// Writes OpenEXR images: one part, scan lines without compression, four
// half-float channels (A, B, G, R) from 8-bit RGBA pixels, each value
// divided by 255. Display and data windows are the image.

#include <cstdint>
#include <vector>

namespace Tessarine::Core {

// Rows of width x 4 bytes, `rowPitch` apart. False for an empty image or one
// larger than 65,536 pixels on a side.
bool EncodeExrRgba8(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowPitch,
                    std::vector<uint8_t>& file);

// IEEE half of a float (round to nearest even; overflow to infinity).
uint16_t FloatToHalf(float value);

} // namespace Tessarine::Core
