#pragma once
// Truevision TGA pictures: uncompressed (type 2) and run-length (type 10)
// true colour, 24 or 32 bits per pixel, and uncompressed 8-bit grey. Pixels
// always come out as four bytes red, green, blue, alpha (alpha 255 without
// an alpha channel).
//
//   TGALoader loader;
//   loader.Load(texture, stream, nullptr, 0); // makes an RGBA8 texture
//   loader.Load(nullptr, stream, pixels, pitch); // decodes into a buffer
//
// Row order: uncompressed files keep the file's row order; run-length files
// are flipped (their last file row becomes the first). The descriptor's
// origin bit is not consulted. A caller's buffer holds height rows of the
// pitch (width * 4 when the pitch is 0) and is written for both kinds.
// Files with an identification field, a colour map, a non-zero origin, or
// other depths are refused, and so is a file too short to hold the pixels its
// header announces (before anything is allocated or written).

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
    bool DecodeUncompressed(Core::Stream& stream, uint8_t* target, uint32_t pitch);
    bool DecodeRunLength(Core::Stream& stream, uint8_t* target, uint32_t pitch);
};

} // namespace Tessarine::D3D11
