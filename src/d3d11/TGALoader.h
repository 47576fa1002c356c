#pragma once
// Truevision TGA pictures: colour-mapped (types 1 and 9), true colour (2 and
// 10, 15 to 32 bits per pixel; an uncompressed one of 8 bits is grey) and grey
// (3 and 11), decoded by the platform's TGA decoder. Pixels always come out as
// four bytes red, green, blue, alpha (a 32-bit pixel's fourth byte is its
// alpha; 255 without an alpha channel; grey as grey, grey, grey, 255).
//
//   TGALoader loader;
//   loader.Load(texture, stream, nullptr, 0); // makes an RGBA8 texture
//   loader.Load(nullptr, stream, pixels, pitch); // decodes into a buffer
//
// Row order: the first texture row is the picture's top, whatever the kind:
// the descriptor's origin bits say where the file's rows start (bottom-left
// unless bit 5 is set; right to left with bit 4). A caller's buffer holds
// height rows of the pitch (width * 4 when the pitch is 0). Other kinds are
// refused with a warning; a depth the kind does not have, or a file too short
// to hold the pixels its header announces, is refused without one (before
// anything is allocated or written), and so is a damaged run-length stream.

#include <cstdint>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::D3D11 {

class Texture;

class TGALoader {
public:
    // With a texture and no buffer: creates the texture. With a buffer and
    // no texture: decodes into the buffer. With neither: decodes and drops
    // the pixels (the fields tell width, height and depth).
    bool Load(Texture* texture, Core::Stream& stream, void* pixels, uint32_t pitch);

    uint8_t m_header[12] = {};
    uint8_t m_headerTail[6] = {};
    uint32_t m_bytesPerPixel = 0;
    uint32_t m_outputSize = 0;
    uint32_t m_height = 0;
    uint32_t m_width = 0;
    uint32_t m_bitsPerPixel = 0;

private:
    bool ReadTail(Core::Stream& stream);
};

} // namespace Tessarine::D3D11
