/*
 * Builds the whole file in memory by appending to one byte vector: header attributes, then a table
 * of line offsets, then the lines. Put writes the numbers, and PutText and Attribute build on it
 * or sit beside it for the header. The vector starts empty, so its size doubles as the file offset
 * the table needs. FloatToHalf fills a 256-entry table once, and pixels are then plain lookups.
 */
#include "core/renderer/ExrWriter.h"

#include <cstring>
#include <string>

namespace Tessarine::Core {

namespace {

// Lowest byte first whatever the host's byte order: 258 in 4 bytes becomes 02 01 00 00.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put(out, bits, 4);
}

void PutText(std::vector<uint8_t>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}

// Name, type, size; the caller writes the value.
void Attribute(std::vector<uint8_t>& out, const char* name, const char* type, uint32_t size)
{
    PutText(out, name);
    PutText(out, type);
    Put(out, size, 4);
}

} // namespace

uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    // Infinity keeps a zero mantissa; a NaN gets the top mantissa bit, so it stays a NaN though
    // its payload is dropped.
    if (magnitude >= 0x7F800000u) return uint16_t(sign | 0x7C00u | (magnitude > 0x7F800000u ? 0x200u : 0));
    if (magnitude >= 0x477FF000u) return uint16_t(sign | 0x7C00u); // rounds beyond 65504
    if (magnitude < 0x38800000u) {
        // Subnormal half (or zero): shift the full mantissa into place.
        if (magnitude < 0x33000000u) return uint16_t(sign);
        const uint32_t exponent = magnitude >> 23;
        const uint32_t mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;
        // The lower the exponent, the further the mantissa moves: 2^-14 would need 13, the values
        // just below it take 14, and 2^-25 takes 24.
        const uint32_t shift = 126 - exponent; // 14..24
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1), middle = 1u << (shift - 1);
        if (rest > middle || (rest == middle && (half & 1))) ++half;
        return uint16_t(sign | half);
    }
    // Subtracting 112 from the exponent field changes the bias from 127 to 15: 1.0 is 0x3F800000,
    // giving 0x07800000 >> 13 = 0x3C00. A round-up that overflows the mantissa carries into the
    // exponent, which is the correct next value.
    uint32_t half = ((magnitude - 0x38000000u) >> 13);
    const uint32_t rest = magnitude & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1))) ++half;
    return uint16_t(sign | half);
}

bool EncodeExrRgba8(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowPitch,
                    std::vector<uint8_t>& file)
{
    file.clear();
    if (!pixels || width == 0 || height == 0 || width > 65536 || height > 65536 || rowPitch < width * 4) return false;
    uint16_t halves[256];
    for (int v = 0; v < 256; ++v) halves[v] = FloatToHalf(float(v) / 255.0f);

    Put(file, 20000630, 4); // magic
    Put(file, 2, 4);        // version 2, single-part scan lines
    const char* channels[4] = {"A", "B", "G", "R"};
    // Each channel takes 2 bytes of name and 16 of fields, and a zero byte ends the list: 73 in
    // all.
    Attribute(file, "channels", "chlist", 4 * (2 + 16) + 1);
    for (const char* name : channels) {
        PutText(file, name);
        Put(file, 1, 4); // HALF
        Put(file, 0, 4); // pLinear and reserved
        Put(file, 1, 4);
        Put(file, 1, 4);
    }
    file.push_back(0);
    Attribute(file, "compression", "compression", 1);
    file.push_back(0);
    for (const char* window : {"dataWindow", "displayWindow"}) {
        Attribute(file, window, "box2i", 16);
        Put(file, 0, 4);
        Put(file, 0, 4);
        // Window corners are inclusive, hence the minus one.
        Put(file, width - 1, 4);
        Put(file, height - 1, 4);
    }
    Attribute(file, "lineOrder", "lineOrder", 1);
    file.push_back(0);
    Attribute(file, "pixelAspectRatio", "float", 4);
    PutFloat(file, 1.0f);
    Attribute(file, "screenWindowCenter", "v2f", 8);
    PutFloat(file, 0.0f);
    PutFloat(file, 0.0f);
    Attribute(file, "screenWindowWidth", "float", 4);
    PutFloat(file, 1.0f);
    file.push_back(0); // end of header

    const uint64_t lineBytes = uint64_t(width) * 4 * 2;
    const uint64_t table = file.size();
    // The first line block follows the table's 8 bytes per line. Each block is 8 bytes of line
    // number and size plus its samples, so at width 2 offsets advance by 8 + 16 = 24.
    uint64_t at = table + uint64_t(height) * 8;
    for (uint32_t y = 0; y < height; ++y) {
        Put(file, at, 8);
        at += 8 + lineBytes;
    }
    file.reserve(size_t(at));
    static const int kComponent[4] = {3, 2, 1, 0}; // A, B, G, R
    for (uint32_t y = 0; y < height; ++y) {
        Put(file, y, 4);
        Put(file, lineBytes, 4);
        const uint8_t* row = pixels + size_t(y) * rowPitch;
        for (int c : kComponent)
            for (uint32_t x = 0; x < width; ++x) Put(file, halves[row[x * 4 + c]], 2);
    }
    return true;
}

} // namespace Tessarine::Core
