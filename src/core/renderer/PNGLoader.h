#pragma once
// The engine's PNG reader: decodes a PNG from any stream into a tightly
// packed picture whose layout a texture takes directly (grey 8 or 16 bits,
// grey and alpha, or four channels of 8 or 16 bits; 16-bit samples in
// little-endian order).

#include <cstdint>

namespace Tessarine::Core {

class Stream;

class PngImage {
public:
    PngImage() = default;
    ~PngImage();
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    // The pictures become textures: a side past the largest a texture takes
    // is refused, with a record, before any pixel is allocated.
    static constexpr uint32_t kMaxSide = 16384;

    // Decodes the PNG at the stream's position. With a destination, the rows
    // are also copied into it top row first, one every destinationPitch
    // bytes. On failure the record is left as it was.
    bool Load(Stream& stream, uint8_t* destination, uint32_t destinationPitch);

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_bitsPerPixel = 0; // 8, 16, 32 or 64
    uint32_t m_channelCount = 0; // 1, 2 or 4
    uint8_t* m_pixels = nullptr;
};

// Reverses the PNG filter of one row in place; prior is the previous row of
// the same pass (all zero for its first row).
void UnfilterRow(uint8_t* row, uint8_t* rowEnd, const uint8_t* prior, uint32_t filterType,
                 uint32_t bytesPerPixel);

// Writes pixelCount output pixels from one unfiltered row; output pixel i
// goes to output + i x pixelStep x the output bytes per pixel. The colour
// type and depth must be a pair the PNG standard allows.
void ConvertRow(uint8_t* output, const uint8_t* row, const uint8_t* palette, const uint8_t* transparency,
                uint32_t colourType, uint32_t bitDepth, uint32_t pixelCount, uint32_t pixelStep);

} // namespace Tessarine::Core
