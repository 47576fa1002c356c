#pragma once
// Test helper: GPU block-compressed images (BC1, BC3, scaled YCoCg in BC3)
// turned into RGBA bytes on the CPU, for comparing with decoded pictures.

#include "support/Rgba.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace TessTest {


inline Rgba Expand565(uint16_t c)
{
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255};
}

// The 16 colours of a BC1 colour block; fourColours forces the four-colour
// mode (as BC3 does).
inline void DecodeColourBlock(const uint8_t* block, bool fourColours, Rgba (&out)[16])
{
    const uint16_t c0 = uint16_t(block[0] | block[1] << 8), c1 = uint16_t(block[2] | block[3] << 8);
    Rgba palette[4] = {Expand565(c0), Expand565(c1), {}, {}};
    const Rgba& a = palette[0];
    const Rgba& b = palette[1];
    if (fourColours || c0 > c1) {
        palette[2] = {(2 * a.r + b.r) / 3, (2 * a.g + b.g) / 3, (2 * a.b + b.b) / 3, 255};
        palette[3] = {(a.r + 2 * b.r) / 3, (a.g + 2 * b.g) / 3, (a.b + 2 * b.b) / 3, 255};
    } else {
        palette[2] = {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 255};
        palette[3] = {0, 0, 0, 0};
    }
    const uint32_t indices = uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 |
                             uint32_t(block[7]) << 24;
    for (int i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3];
}

// The 16 values of a BC3 alpha (or BC4) block.
inline void DecodeAlphaBlock(const uint8_t* block, int (&out)[16])
{
    const int a0 = block[0], a1 = block[1];
    int values[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) values[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i) values[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        values[6] = 0;
        values[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i] = values[(bits >> (3 * i)) & 7];
}

enum class BlockFormat { Bc1, Bc3, ScaledYCoCgBc3 };

// RGBA bytes of a width x height image (multiples of 4) from its blocks.
inline std::vector<uint8_t> DecodeBlockImage(const uint8_t* blocks, int width, int height, BlockFormat format)
{
    std::vector<uint8_t> out(size_t(width) * height * 4);
    const int blockBytes = format == BlockFormat::Bc1 ? 8 : 16;
    const int across = (width + 3) / 4;
    for (int by = 0; by < (height + 3) / 4; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            const uint8_t* block = blocks + size_t(by * across + bx) * blockBytes;
            Rgba colours[16];
            int alpha[16];
            if (format == BlockFormat::Bc1) {
                DecodeColourBlock(block, false, colours);
                for (int i = 0; i < 16; ++i) alpha[i] = colours[i].a;
            } else {
                DecodeAlphaBlock(block, alpha);
                DecodeColourBlock(block + 8, true, colours);
            }
            for (int i = 0; i < 16; ++i) {
                const int x = bx * 4 + i % 4, y = by * 4 + i / 4;
                if (x >= width || y >= height) continue;
                Rgba c = colours[i];
                c.a = alpha[i];
                if (format == BlockFormat::ScaledYCoCgBc3) {
                    // Co and Cg in red and green, a scale in blue, Y in alpha.
                    const int scale = (c.b >> 3) + 1;
                    const double co = (c.r - 128) / double(scale), cg = (c.g - 128) / double(scale);
                    const double luma = c.a;
                    auto clamp = [](double v) { return int(std::clamp(v + 0.5, 0.0, 255.0)); };
                    c = {clamp(luma + co - cg), clamp(luma + cg), clamp(luma - co - cg), 255};
                }
                uint8_t* p = out.data() + (size_t(y) * width + x) * 4;
                p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = uint8_t(c.a);
            }
        }
    }
    return out;
}

} // namespace TessTest
