#pragma once
// The engine's entry to its own JPEG decoding: a whole file in memory decoded
// straight into the caller's rows, R, G, B, 255 per pixel for colour images
// and one byte per pixel for grey ones.

#include <cstdint>

namespace Tessarine::Core {

struct JPEGImageInfo {
    int32_t width = 0;
    int32_t height = 0;
    bool isColour = false;
};

// The destination holds at least pitch x height bytes, the pitch at least
// 4 x width (colour) or width (grey). planeScratch is an optional block of
// componentCount x (height + 64) x (width + 64) bytes for the decoder's planes;
// without one, the block of the thread's previous decode is reused (or grown).
// False when no image came out; the destination is then left untouched.
bool DecodeJPEGToPixels(JPEGImageInfo& info, uint8_t* destination, const uint8_t* source, uint32_t sourceSize,
                        uint32_t pitch, uint8_t* planeScratch);

} // namespace Tessarine::Core
