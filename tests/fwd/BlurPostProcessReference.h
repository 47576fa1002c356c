#pragma once
// CPU references shared by the blur post-effect tests: bilinear sampling
// of float images at texture coordinates with the three addressing modes
// the effects use.
#include "support/VisionReferenceFilters.h"

#include <cmath>

namespace TessTest::BlurReference {

enum class Address { Clamp, Border, Wrap };

inline VisionTexel Sample(const VisionImage& image, float u, float v, Address address)
{
    const float tx = u * float(image.width) - 0.5f, ty = v * float(image.height) - 0.5f;
    const int x0 = int(std::floor(tx)), y0 = int(std::floor(ty));
    const float fx = tx - float(x0), fy = ty - float(y0);
    auto at = [&](int x, int y) -> VisionTexel {
        if (address == Address::Border && (x < 0 || y < 0 || x >= image.width || y >= image.height))
            return {0, 0, 0, 0};
        if (address == Address::Wrap) {
            x = ((x % image.width) + image.width) % image.width;
            y = ((y % image.height) + image.height) % image.height;
        }
        return VisionLoadClamped(image, x, y);
    };
    VisionTexel out{};
    for (size_t c = 0; c < 4; ++c) {
        const float top = at(x0, y0)[c] * (1 - fx) + at(x0 + 1, y0)[c] * fx;
        const float bottom = at(x0, y0 + 1)[c] * (1 - fx) + at(x0 + 1, y0 + 1)[c] * fx;
        out[c] = top * (1 - fy) + bottom * fy;
    }
    return out;
}

// Texture coordinate of a pixel centre.
inline float Centre(int i, int size) { return (float(i) + 0.5f) / float(size); }

} // namespace TessTest::BlurReference
