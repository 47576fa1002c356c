#pragma once
// Helpers of the TGA and Radiance reader tests: streams over bytes and
// small files made by hand.

#include "core/system/Stream.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace TessTest {

// A memory stream over a copy of the bytes.
class ByteStream {
public:
    explicit ByteStream(const std::vector<uint8_t>& bytes) : m_bytes(bytes)
    {
        m_stream.Open(m_bytes.empty() ? nullptr : m_bytes.data(), m_bytes.size(), false);
    }
    Tessarine::Core::Stream& operator*() { return m_stream; }

private:
    std::vector<uint8_t> m_bytes;
    Tessarine::Core::MemStream m_stream;
};

// A TGA header: type, width, height, bits per pixel, descriptor.
inline std::vector<uint8_t> TgaHeader(uint8_t type, uint16_t width, uint16_t height, uint8_t bits,
                                      uint8_t descriptor = 0)
{
    return {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
            uint8_t(height >> 8), bits, descriptor};
}

inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A Radiance header with the resolution line given.
inline std::vector<uint8_t> HdrHeader(const std::string& resolution)
{
    return Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + resolution + "\n");
}

inline float HalfToFloat(uint16_t half)
{
    const uint32_t sign = (half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0) {
        float value = float(mantissa) / 16777216.0f; // denormal: m * 2^-24
        return sign ? -value : value;
    }
    if (exponent == 31) bits = sign | 0x7F800000u | (mantissa << 13);
    else bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

} // namespace TessTest
