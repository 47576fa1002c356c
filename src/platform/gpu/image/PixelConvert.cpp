/*
 * Converts pixels by way of one common form, four RGBA floats per texel. LayoutOf describes how a
 * format stores its channels, ReadPixels expands a subresource by that description and WritePixels
 * packs floats back; block formats pass through 4 x 4 groups of 8-bit texels on the way.
 * ConvertImage runs the pair over every subresource, while GenerateMipLevels reads level 0,
 * shrinks the floats with ResampleRgba and writes each lower level.
 */
#include "platform/gpu/image/PixelConvert.h"

#include "platform/gpu/GpuLog.h"

#include <stb_dxt.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Platform::Gpu {

namespace {

// Order matters: IsBlock treats BC1 and everything after it as block compressed, so a new
// uncompressed kind belongs before BC1.
enum class Kind { None, U8, U16, F16, F32, B5G6R5, B5G5R5A1, R10G10B10A2, BC1, BC2, BC3, BC4, BC5 };

struct Layout {
    Kind kind = Kind::None;
    uint32_t channels = 0;
    int map[4] = {0, 1, 2, 3}; // RGBA index of each stored channel; -1: padding
};

// The one table that decides what can be converted; a format without an entry gets Kind::None and
// is refused. An sRGB format shares the layout of its plain twin, so no transfer curve is applied
// and a conversion between the two keeps the stored values.
Layout LayoutOf(Format format)
{
    switch (format) {
    case FORMAT_R32G32B32A32_FLOAT: return {Kind::F32, 4};
    case FORMAT_R32G32B32_FLOAT: return {Kind::F32, 3};
    case FORMAT_R16G16B16A16_FLOAT: return {Kind::F16, 4};
    case FORMAT_R16G16B16A16_UNORM: return {Kind::U16, 4};
    case FORMAT_R32G32_FLOAT: return {Kind::F32, 2};
    case FORMAT_R10G10B10A2_UNORM: return {Kind::R10G10B10A2, 4};
    case FORMAT_R8G8B8A8_UNORM:
    case FORMAT_R8G8B8A8_UNORM_SRGB: return {Kind::U8, 4};
    case FORMAT_R16G16_FLOAT: return {Kind::F16, 2};
    case FORMAT_R16G16_UNORM: return {Kind::U16, 2};
    case FORMAT_R32_FLOAT: return {Kind::F32, 1};
    case FORMAT_R8G8_UNORM: return {Kind::U8, 2};
    case FORMAT_R16_FLOAT: return {Kind::F16, 1};
    case FORMAT_R16_UNORM: return {Kind::U16, 1};
    case FORMAT_R8_UNORM: return {Kind::U8, 1};
    // The single stored byte goes to alpha; red, green and blue read as 0.
    case FORMAT_A8_UNORM: return {Kind::U8, 1, {3, 0, 0, 0}};
    case FORMAT_B5G6R5_UNORM: return {Kind::B5G6R5, 3};
    case FORMAT_B5G5R5A1_UNORM: return {Kind::B5G5R5A1, 4};
    case FORMAT_B8G8R8A8_UNORM:
    case FORMAT_B8G8R8A8_UNORM_SRGB: return {Kind::U8, 4, {2, 1, 0, 3}};
    case FORMAT_B8G8R8X8_UNORM:
    case FORMAT_B8G8R8X8_UNORM_SRGB: return {Kind::U8, 4, {2, 1, 0, -1}};
    case FORMAT_BC1_UNORM:
    case FORMAT_BC1_UNORM_SRGB: return {Kind::BC1, 4};
    case FORMAT_BC2_UNORM:
    case FORMAT_BC2_UNORM_SRGB: return {Kind::BC2, 4};
    case FORMAT_BC3_UNORM:
    case FORMAT_BC3_UNORM_SRGB: return {Kind::BC3, 4};
    case FORMAT_BC4_UNORM: return {Kind::BC4, 1};
    case FORMAT_BC5_UNORM: return {Kind::BC5, 2};
    default: return {};
    }
}

bool IsBlock(Kind kind) { return kind >= Kind::BC1; }

float Unorm(uint32_t value, uint32_t max) { return float(value) / float(max); }

// Clamps to 0..1 and rounds to the nearest step: 0.5 with max 255 gives 127.5 + 0.5 = 128. The
// range tests come before the cast because converting an out-of-range float to an integer is
// undefined.
uint32_t ToUnorm(float value, uint32_t max)
{
    if (!(value > 0.0f)) return 0; // NaN too
    if (value >= 1.0f) return max;
    return uint32_t(value * float(max) + 0.5f);
}

uint8_t ToU8(float value) { return uint8_t(ToUnorm(value, 255)); }

// ---- block decoding into 16 RGBA8 texels

void DecodeColorBlock(const uint8_t* b, uint8_t out[16][4], bool allowThreeColor)
{
    // Two little-endian 5:6:5 end colours, followed by a two-bit palette index for each of the 16
    // texels.
    uint16_t c[2] = {uint16_t(b[0] | b[1] << 8), uint16_t(b[2] | b[3] << 8)};
    uint8_t pal[4][4];
    for (int i = 0; i < 2; ++i) {
        pal[i][0] = uint8_t((c[i] >> 11 & 31) * 255 / 31);
        pal[i][1] = uint8_t((c[i] >> 5 & 63) * 255 / 63);
        pal[i][2] = uint8_t((c[i] & 31) * 255 / 31);
        pal[i][3] = 255;
    }
    // In BC1 the order of the end colours selects the mode: if the first is not larger, the
    // palette has three colours and transparent black. The colour half of BC2 and BC3 has no such
    // mode, so their callers pass false.
    bool four = c[0] > c[1] || !allowThreeColor;
    for (int k = 0; k < 3; ++k) {
        if (four) {
            // Mixes at one and two thirds, rounded: ends of 255 and 0 give 511 / 3 = 170 and 256 /
            // 3 = 85.
            pal[2][k] = uint8_t((2 * pal[0][k] + pal[1][k] + 1) / 3);
            pal[3][k] = uint8_t((pal[0][k] + 2 * pal[1][k] + 1) / 3);
        } else {
            pal[2][k] = uint8_t((pal[0][k] + pal[1][k]) / 2);
            pal[3][k] = 0;
        }
    }
    pal[2][3] = 255;
    pal[3][3] = four ? 255 : 0;
    uint32_t bits = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    for (int i = 0; i < 16; ++i) std::memcpy(out[i], pal[bits >> (2 * i) & 3], 4);
}

// Writes a single channel and leaves the other three alone, which lets BC3 lay alpha over decoded
// colour and BC5 fill red and green with two calls.
void DecodeAlphaBlock(const uint8_t* b, uint8_t out[16][4], int channel)
{
    uint8_t pal[8];
    pal[0] = b[0];
    pal[1] = b[1];
    // The order of the two end values selects the mode: six values between them, or four plus
    // exact 0 and 255. For ends 255 and 0 the first step is (6 * 255 + 3) / 7 = 219.
    if (pal[0] > pal[1]) {
        for (int i = 1; i < 7; ++i) pal[i + 1] = uint8_t(((7 - i) * pal[0] + i * pal[1] + 3) / 7);
    } else {
        for (int i = 1; i < 5; ++i) pal[i + 1] = uint8_t(((5 - i) * pal[0] + i * pal[1] + 2) / 5);
        pal[6] = 0;
        pal[7] = 255;
    }
    // The three-bit indices cross byte borders (texel 5 uses bits 15 to 17), so all six bytes are
    // gathered into one integer first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(b[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i][channel] = pal[bits >> (3 * i) & 7];
}

void DecodeBlock(Kind kind, const uint8_t* b, uint8_t out[16][4])
{
    // Opaque black for the channels a block does not store: BC4 sets only red, BC5 only red and
    // green.
    for (int i = 0; i < 16; ++i) {
        out[i][0] = out[i][1] = out[i][2] = 0;
        out[i][3] = 255;
    }
    switch (kind) {
    case Kind::BC1: DecodeColorBlock(b, out, true); break;
    case Kind::BC2:
        // The colour half sits in the second 8 bytes. It must be decoded first, because it
        // overwrites all four channels of each texel, alpha included.
        DecodeColorBlock(b + 8, out, false);
        // Four bits per texel, the even texel in the low half of the byte. Times 17 spreads 0..15
        // over 0..255 exactly: 8 becomes 136, 15 becomes 255.
        for (int i = 0; i < 16; ++i) out[i][3] = uint8_t((b[i / 2] >> (4 * (i & 1)) & 15) * 17);
        break;
    case Kind::BC3:
        DecodeColorBlock(b + 8, out, false);
        DecodeAlphaBlock(b, out, 3);
        break;
    case Kind::BC4: DecodeAlphaBlock(b, out, 0); break;
    case Kind::BC5:
        DecodeAlphaBlock(b, out, 0);
        DecodeAlphaBlock(b + 8, out, 1);
        break;
    default: break;
    }
}

void EncodeBlock(Kind kind, const uint8_t in[16][4], uint8_t* b)
{
    switch (kind) {
    // With the alpha argument at 0, stb writes only the 8-byte colour block, so the alpha of the
    // texels is not kept.
    case Kind::BC1: stb_compress_dxt_block(b, &in[0][0], 0, STB_DXT_HIGHQUAL); break;
    case Kind::BC2: {
        // stb has no BC2 encoder, but the second half of its BC3 output is a colour block BC2 can
        // use. Only that half is copied; the first 8 bytes are filled with four-bit alpha instead.
        uint8_t full[16];
        stb_compress_dxt_block(full, &in[0][0], 1, STB_DXT_HIGHQUAL);
        std::memcpy(b + 8, full + 8, 8);
        for (int i = 0; i < 8; ++i) {
            // Rounds to the nearest of 16 steps: 128 gives (1920 + 127) / 255 = 8, which
            // DecodeBlock reads back as 136.
            uint32_t lo = (in[2 * i][3] * 15 + 127) / 255, hi = (in[2 * i + 1][3] * 15 + 127) / 255;
            b[i] = uint8_t(lo | hi << 4);
        }
        break;
    }
    case Kind::BC3: stb_compress_dxt_block(b, &in[0][0], 1, STB_DXT_HIGHQUAL); break;
    case Kind::BC4: {
        uint8_t r[16];
        for (int i = 0; i < 16; ++i) r[i] = in[i][0];
        stb_compress_bc4_block(b, r);
        break;
    }
    case Kind::BC5: {
        uint8_t rg[32];
        for (int i = 0; i < 16; ++i) {
            rg[2 * i] = in[i][0];
            rg[2 * i + 1] = in[i][1];
        }
        stb_compress_bc5_block(b, rg);
        break;
    }
    default: break;
    }
}

// Meaningful only for kinds that pass IsBlock; any other would get 16.
uint32_t BlockBytes(Kind kind) { return kind == Kind::BC1 || kind == Kind::BC4 ? 8 : 16; }

// ---- texel rows

void ReadRow(const Layout& l, const uint8_t* src, uint32_t width, float* out)
{
    for (uint32_t x = 0; x < width; ++x) {
        float* o = out + 4 * size_t(x);
        // What a format does not store reads as 0 for colour and 1 for alpha.
        o[0] = o[1] = o[2] = 0.0f;
        o[3] = 1.0f;
        // The packed kinds share bits between bytes, so each is unpacked whole and continues with
        // the next texel. The rest break out to the channel loop below.
        switch (l.kind) {
        case Kind::B5G6R5: {
            uint16_t v = uint16_t(src[2 * x] | src[2 * x + 1] << 8);
            o[0] = Unorm(v >> 11 & 31, 31);
            o[1] = Unorm(v >> 5 & 63, 63);
            o[2] = Unorm(v & 31, 31);
            continue;
        }
        case Kind::B5G5R5A1: {
            uint16_t v = uint16_t(src[2 * x] | src[2 * x + 1] << 8);
            o[0] = Unorm(v >> 10 & 31, 31);
            o[1] = Unorm(v >> 5 & 31, 31);
            o[2] = Unorm(v & 31, 31);
            o[3] = float(v >> 15);
            continue;
        }
        case Kind::R10G10B10A2: {
            uint32_t v;
            // memcpy because the row pointer need not be aligned for a 32-bit read. Red is in the
            // lowest ten bits and alpha in the top two.
            std::memcpy(&v, src + 4 * x, 4);
            o[0] = Unorm(v & 1023, 1023);
            o[1] = Unorm(v >> 10 & 1023, 1023);
            o[2] = Unorm(v >> 20 & 1023, 1023);
            o[3] = Unorm(v >> 30, 3);
            continue;
        }
        default: break;
        }
        for (uint32_t c = 0; c < l.channels; ++c) {
            if (l.map[c] < 0) continue;
            // Counts channels, not bytes; each case scales it by its own channel size. Texel 3,
            // channel 2 of a four-channel U16 row is index 14, so byte 28.
            size_t i = size_t(x) * l.channels + c;
            float v = 0.0f;
            switch (l.kind) {
            case Kind::U8: v = Unorm(src[i], 255); break;
            case Kind::U16: v = Unorm(uint32_t(src[2 * i] | src[2 * i + 1] << 8), 65535); break;
            case Kind::F16: v = HalfToFloat(uint16_t(src[2 * i] | src[2 * i + 1] << 8)); break;
            case Kind::F32: std::memcpy(&v, src + 4 * i, 4); break;
            default: break;
            }
            o[l.map[c]] = v;
        }
    }
}

// The reverse of ReadRow. Channels the format lacks are dropped, and normalised kinds clamp to
// 0..1 through ToUnorm, while F32 stores the value unchanged.
void WriteRow(const Layout& l, const float* in, uint32_t width, uint8_t* dst)
{
    for (uint32_t x = 0; x < width; ++x) {
        const float* p = in + 4 * size_t(x);
        switch (l.kind) {
        case Kind::B5G6R5: {
            uint32_t v = ToUnorm(p[0], 31) << 11 | ToUnorm(p[1], 63) << 5 | ToUnorm(p[2], 31);
            dst[2 * x] = uint8_t(v);
            dst[2 * x + 1] = uint8_t(v >> 8);
            continue;
        }
        case Kind::B5G5R5A1: {
            // Alpha has one bit here, so ToUnorm makes it a threshold: 0.5 and above is opaque.
            uint32_t v = ToUnorm(p[0], 31) << 10 | ToUnorm(p[1], 31) << 5 | ToUnorm(p[2], 31) | ToUnorm(p[3], 1) << 15;
            dst[2 * x] = uint8_t(v);
            dst[2 * x + 1] = uint8_t(v >> 8);
            continue;
        }
        case Kind::R10G10B10A2: {
            uint32_t v = ToUnorm(p[0], 1023) | ToUnorm(p[1], 1023) << 10 | ToUnorm(p[2], 1023) << 20 |
                         ToUnorm(p[3], 3) << 30;
            std::memcpy(dst + 4 * x, &v, 4);
            continue;
        }
        default: break;
        }
        for (uint32_t c = 0; c < l.channels; ++c) {
            size_t i = size_t(x) * l.channels + c;
            // Padding is written as 1, so the unused byte of a B8G8R8X8 texel becomes 255.
            float v = l.map[c] < 0 ? 1.0f : p[l.map[c]];
            switch (l.kind) {
            case Kind::U8: dst[i] = ToU8(v); break;
            case Kind::U16: {
                uint32_t u = ToUnorm(v, 65535);
                dst[2 * i] = uint8_t(u);
                dst[2 * i + 1] = uint8_t(u >> 8);
                break;
            }
            case Kind::F16: {
                uint16_t h = FloatToHalf(v);
                dst[2 * i] = uint8_t(h);
                dst[2 * i + 1] = uint8_t(h >> 8);
                break;
            }
            case Kind::F32: std::memcpy(dst + 4 * i, &v, 4); break;
            default: break;
            }
        }
    }
}

} // namespace

float HalfToFloat(uint16_t h)
{
    uint32_t sign = uint32_t(h >> 15) << 31, exponent = h >> 10 & 31, mantissa = h & 1023;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            // A subnormal half has no implied leading one: its value is mantissa * 2^-24, which a
            // float holds exactly as a normal number.
            float v = std::ldexp(float(mantissa), -24);
            return sign ? -v : v;
        }
    } else if (exponent == 31) {
        // Infinity and NaN: all exponent bits set, with the mantissa carried over so that NaN
        // stays NaN.
        bits = sign | 0x7F800000u | mantissa << 13;
    } else {
        // The exponent bias goes from 15 to 127, hence 112. 0x3C00 has exponent 15, which becomes
        // 127, the float 1.0.
        bits = sign | (exponent + 112) << 23 | mantissa << 13;
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    uint16_t sign = uint16_t(bits >> 16 & 0x8000);
    uint32_t magnitude = bits & 0x7FFFFFFFu;
    // Has to precede the overflow test, which would otherwise turn NaN into infinity, since its
    // bits compare larger.
    if (magnitude > 0x7F800000u) return uint16_t(sign | 0x7E00); // NaN
    // 0x477FF000 is 65520, halfway between the largest half, 65504, and the next step, 65536; from
    // there on rounding gives infinity.
    if (magnitude >= 0x477FF000u) return uint16_t(sign | 0x7C00); // overflow to infinity
    if (magnitude < 0x38800000u) { // subnormal or zero
        float f;
        std::memcpy(&f, &magnitude, 4);
        // 16777216 is 2^24, so the rounded product is the mantissa itself. If it rounds up to
        // 1024, the bits are 0x0400, which is correctly the smallest normal half.
        return uint16_t(sign | uint16_t(std::lrint(f * 16777216.0f)));
    }
    // Adds just under half a step, plus one if the lowest kept bit is set, so an exact tie moves
    // up only from an odd value. 0x3F801000 stays at 0x3C00, while 0x3F803000 goes up to 0x3C02. A
    // carry out of the mantissa raises the exponent, as it should.
    uint32_t rounded = magnitude + 0x0FFF + (magnitude >> 13 & 1); // round to nearest even
    return uint16_t(sign | ((rounded - 0x38000000u) >> 13));
}

bool CanReadPixels(Format format) { return LayoutOf(format).kind != Kind::None; }
bool CanWritePixels(Format format) { return LayoutOf(format).kind != Kind::None; }

bool ReadPixels(const Image& image, uint32_t mip, uint32_t item, std::vector<float>& rgba)
{
    Layout l = LayoutOf(image.format);
    if (l.kind == Kind::None) {
        GpuLog(2, "Image: cannot convert pixels of format %u", uint32_t(image.format));
        return false;
    }
    const ImageSubresource& s = image.Sub(mip, item);
    // Sized to the subresource with no padding between rows or slices, whatever the pitches of the
    // image are; WritePixels expects the same packing.
    rgba.assign(size_t(s.width) * s.height * s.depth * 4, 0.0f);
    for (uint32_t z = 0; z < s.depth; ++z) {
        const uint8_t* slice = image.Data(mip, item) + size_t(z) * s.slicePitch;
        float* out = rgba.data() + size_t(z) * s.width * s.height * 4;
        if (!IsBlock(l.kind)) {
            for (uint32_t y = 0; y < s.height; ++y)
                ReadRow(l, slice + size_t(y) * s.rowPitch, s.width, out + size_t(y) * s.width * 4);
            continue;
        }
        uint32_t bytes = BlockBytes(l.kind);
        for (uint32_t by = 0; by < s.rowCount; ++by) {
            // Rounds up to whole blocks: a width of 5 takes two.
            for (uint32_t bx = 0; bx * 4 < s.width; ++bx) {
                uint8_t texels[16][4];
                DecodeBlock(l.kind, slice + size_t(by) * s.rowPitch + size_t(bx) * bytes, texels);
                for (uint32_t i = 0; i < 16; ++i) {
                    uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    // A block always decodes to 16 texels, so those past the edge of a level that
                    // is no multiple of 4 are dropped.
                    if (x >= s.width || y >= s.height) continue;
                    for (int c = 0; c < 4; ++c) out[(size_t(y) * s.width + x) * 4 + c] = Unorm(texels[i][c], 255);
                }
            }
        }
    }
    return true;
}

bool WritePixels(Image& image, uint32_t mip, uint32_t item, const float* rgba)
{
    Layout l = LayoutOf(image.format);
    if (l.kind == Kind::None) {
        GpuLog(2, "Image: cannot convert pixels to format %u", uint32_t(image.format));
        return false;
    }
    const ImageSubresource s = image.Sub(mip, item);
    for (uint32_t z = 0; z < s.depth; ++z) {
        uint8_t* slice = image.Data(mip, item) + size_t(z) * s.slicePitch;
        const float* in = rgba + size_t(z) * s.width * s.height * 4;
        if (!IsBlock(l.kind)) {
            for (uint32_t y = 0; y < s.height; ++y)
                WriteRow(l, in + size_t(y) * s.width * 4, s.width, slice + size_t(y) * s.rowPitch);
            continue;
        }
        uint32_t bytes = BlockBytes(l.kind);
        for (uint32_t by = 0; by < s.rowCount; ++by) {
            for (uint32_t bx = 0; bx * 4 < s.width; ++bx) {
                uint8_t texels[16][4];
                // For a width of 5, the second block takes column 4 four times. Without the clamp
                // it would read past the row.
                for (uint32_t i = 0; i < 16; ++i) {
                    // Texels beyond the edge repeat the last row and column.
                    uint32_t x = std::min(bx * 4 + i % 4, s.width - 1), y = std::min(by * 4 + i / 4, s.height - 1);
                    // Block encoders take 8-bit texels, so values are clamped and rounded here,
                    // before compression.
                    for (int c = 0; c < 4; ++c) texels[i][c] = ToU8(in[(size_t(y) * s.width + x) * 4 + c]);
                }
                EncodeBlock(l.kind, texels, slice + size_t(by) * s.rowPitch + size_t(bx) * bytes);
            }
        }
    }
    return true;
}

bool ConvertImage(const Image& source, Format format, Image& result)
{
    // Copied as it is, so an image in a format without a layout still succeeds when no change is
    // asked for.
    if (source.format == format) {
        result = source;
        return true;
    }
    if (!CanReadPixels(source.format) || !CanWritePixels(format)) {
        GpuLog(2, "Image: no conversion from format %u to format %u", uint32_t(source.format), uint32_t(format));
        return false;
    }
    // Built apart and moved out at the end, so a failure part way leaves result as it was.
    Image converted;
    if (!converted.Allocate("Image", source.dimension, format, source.width, source.height, source.depth,
                            source.arraySize, source.mipLevels, source.cube))
        return false;
    converted.fileFormat = source.fileFormat;
    // Shared by all subresources; ReadPixels resizes it each time.
    std::vector<float> rgba;
    for (uint32_t item = 0; item < source.arraySize; ++item) {
        for (uint32_t mip = 0; mip < source.mipLevels; ++mip) {
            if (!ReadPixels(source, mip, item, rgba) || !WritePixels(converted, mip, item, rgba.data())) return false;
        }
    }
    result = std::move(converted);
    return true;
}

void ResampleRgba(const float* src, uint32_t w, uint32_t h, float* dst, uint32_t nw, uint32_t nh, bool point)
{
    float sx = float(w) / float(nw), sy = float(h) / float(nh);
    // Exactly half size stays linear, since the sample point then falls midway between two texels:
    // (0 + 0.5) * 2 - 0.5 = 0.5 weighs texels 0 and 1 equally, the same as a box of two.
    bool boxX = !point && sx > 2.0f, boxY = !point && sy > 2.0f;
    for (uint32_t y = 0; y < nh; ++y) {
        for (uint32_t x = 0; x < nw; ++x) {
            float* o = dst + (size_t(y) * nw + x) * 4;
            if (point) {
                // Takes the source texel under the centre of the new one; from 4 to 2, x = 1 gives
                // 1.5 * 2 = 3. The min keeps float rounding from stepping past the last texel.
                uint32_t px = std::min(uint32_t((x + 0.5f) * sx), w - 1), py = std::min(uint32_t((y + 0.5f) * sy), h - 1);
                std::memcpy(o, src + (size_t(py) * w + px) * 4, 16);
                continue;
            }
            // Source footprint per axis: a box of whole texels when shrinking
            // a lot, else two texels weighted by distance.
            auto taps = [](uint32_t i, float scale, uint32_t size, bool box, uint32_t* index, float* weight) {
                if (box) {
                    // Texels partly covered count in full, so neighbours can share one: from 5 to
                    // 2, the boxes are texels 0 to 2 and 2 to 4. The limit of 64 is the size of
                    // the index and weight arrays.
                    uint32_t first = uint32_t(i * scale), last = std::min(uint32_t(std::ceil((i + 1) * scale)), size);
                    uint32_t n = 0;
                    for (uint32_t k = first; k < last && n < 64; ++k, ++n) {
                        index[n] = k;
                        weight[n] = 1.0f;
                    }
                    return n;
                }
                // Texel centres lie at half positions, hence the two shifts by 0.5. When doubling
                // a size, x = 0 gives -0.25, so a is -1; the clamps below turn both taps into
                // texel 0 and repeat the edge.
                float c = (i + 0.5f) * scale - 0.5f;
                float f = std::floor(c);
                float t = c - f;
                int a = int(f), b = a + 1;
                index[0] = uint32_t(std::clamp(a, 0, int(size) - 1));
                index[1] = uint32_t(std::clamp(b, 0, int(size) - 1));
                weight[0] = 1.0f - t;
                weight[1] = t;
                return 2u;
            };
            uint32_t ix[64], iy[64];
            float wx[64], wy[64];
            uint32_t nx = taps(x, sx, w, boxX, ix, wx), ny = taps(y, sy, h, boxY, iy, wy);
            float sum[4] = {}, total = 0.0f;
            for (uint32_t j = 0; j < ny; ++j) {
                for (uint32_t i = 0; i < nx; ++i) {
                    float weight = wx[i] * wy[j];
                    const float* p = src + (size_t(iy[j]) * w + ix[i]) * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += p[c] * weight;
                    total += weight;
                }
            }
            // Box weights add up to the number of texels taken, so the division makes the sum an
            // average.
            for (int c = 0; c < 4; ++c) o[c] = total > 0.0f ? sum[c] / total : 0.0f;
        }
    }
}

bool GenerateMipLevels(Image& image)
{
    // Tested before the dimension, so a volume with a single level succeeds with nothing to do.
    if (image.mipLevels < 2) return true;
    if (image.dimension == RESOURCE_DIMENSION_TEXTURE3D) {
        GpuLog(2, "Image: mip generation of volumes is not supported");
        return false;
    }
    std::vector<float> level, next;
    for (uint32_t item = 0; item < image.arraySize; ++item) {
        // Only level 0 is read back. Each further level is made from the floats of the one above,
        // not from its stored pixels, so rounding and block compression losses do not build up
        // down the chain.
        if (!ReadPixels(image, 0, item, level)) return false;
        for (uint32_t mip = 1; mip < image.mipLevels; ++mip) {
            const ImageSubresource& above = image.Sub(mip - 1, item);
            const ImageSubresource& s = image.Sub(mip, item);
            next.assign(size_t(s.width) * s.height * 4, 0.0f);
            ResampleRgba(level.data(), above.width, above.height, next.data(), s.width, s.height, false);
            if (!WritePixels(image, mip, item, next.data())) return false;
            // The level just made becomes the source of the next, and the old buffer is reused for
            // its result.
            level.swap(next);
        }
    }
    return true;
}

} // namespace Tessarine::Platform::Gpu
