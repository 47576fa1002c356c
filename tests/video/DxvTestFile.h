/*
 * Builds small DXV movies in memory and gives the block bytes that a correct decoder must return
 * for them. A DxvSpec drives both sides: BuildDxv writes the header, the size table and the
 * LZF-packed frames, while FrameBlocks computes the same frames unpacked for comparison. Offsets
 * and sizes are little-endian 32-bit numbers.
 */
#pragma once
// Test helper: ".dxv" movies built by hand with liblzf; every frame's block
// bytes follow a pattern of the frame number.

#include <lzf.h>

#include <cstdint>
#include <vector>

namespace TessTest {

using Bytes = std::vector<uint8_t>;

// Overwrites four bytes in place, lowest first; the vector must already reach at + 4.
inline void Put32(Bytes& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

struct DxvSpec {
    uint32_t width = 64, height = 32;
    uint32_t frameRate = 25;
    uint32_t frames = 3;
};

inline uint32_t BytesPerBlockRow(const DxvSpec& spec)
{
    // Widths round up to whole blocks of 8 bytes: 64 pixels give 16 * 8 = 128.
    return (spec.width + 3) / 4 * 8;
}

inline uint32_t BlockRows(const DxvSpec& spec)
{
    return (spec.height + 3) / 4;
}

inline Bytes FrameBlocks(const DxvSpec& spec, uint32_t frame)
{
    Bytes out(size_t(BytesPerBlockRow(spec)) * BlockRows(spec));
    // Byte 9 of frame 1 is 53 + 1 + 3 = 57. The frame step of 53 makes neighbouring frames differ
    // at each byte.
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(frame * 53 + i / 8 + (i % 8) * 3);
    return out;
}

inline Bytes Compress(const Bytes& data)
{
    // Spare room for data that do not shrink, as lzf_compress returns 0 when the output does not
    // fit.
    Bytes out(data.size() + data.size() / 16 + 64);
    out.resize(lzf_compress(data.data(), unsigned(data.size()), out.data(), unsigned(out.size())));
    return out;
}

inline Bytes BuildDxv(const DxvSpec& spec)
{
    Bytes file(52 + 4 * spec.frames, 0);
    Put32(file, 4, uint32_t(file.size()));
    Put32(file, 24, spec.width);
    Put32(file, 28, spec.height);
    Put32(file, 36, BytesPerBlockRow(spec));
    Put32(file, 40, BlockRows(spec));
    Put32(file, 44, spec.frames);
    Put32(file, 48, spec.frameRate);
    for (uint32_t f = 0; f < spec.frames; ++f) {
        Bytes stored(8, 0);
        const Bytes packed = Compress(FrameBlocks(spec, f));
        stored.insert(stored.end(), packed.begin(), packed.end());
        // The stored size counts the 8 header bytes as well as the packed data.
        Put32(file, 52 + 4 * f, uint32_t(stored.size()));
        file.insert(file.end(), stored.begin(), stored.end());
    }
    return file;
}

} // namespace TessTest
