#pragma once
// A colour of four floats, red, green, blue and alpha, nominally 0..1.

#include <cstdint>

namespace Tessarine::Core {

struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    Colour() = default;
    Colour(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    // 0xAARRGGBB: each channel clamped to 0..1, times 255, truncated.
    uint32_t ToARGB() const
    {
        return Channel(a) << 24 | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
    }

private:
    static uint32_t Channel(float v)
    {
        // NaN fails both comparisons and packs as 0.
        const float clamped = v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
        return uint32_t(clamped * 255.0f);
    }
};

} // namespace Tessarine::Core
