#pragma once
// CPU references of the vision operations that copy, blend and remap:
// images of RGBA floats, row 0 at the top, pixels addressed by integer
// position.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest {

using VisionTexel = std::array<float, 4>;

struct VisionImage {
    int width = 0;
    int height = 0;
    std::vector<VisionTexel> texels;

    VisionImage() = default;
    VisionImage(int w, int h) : width(w), height(h), texels(size_t(w) * size_t(h), VisionTexel{0, 0, 0, 0}) {}
    VisionTexel& at(int x, int y) { return texels[size_t(y) * size_t(width) + size_t(x)]; }
    const VisionTexel& at(int x, int y) const { return texels[size_t(y) * size_t(width) + size_t(x)]; }

    // As 8-bit RGBA bytes, rows packed.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        for (const VisionTexel& t : texels)
            for (float c : t) out.push_back(uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)));
        return out;
    }
    // The image as an 8-bit texture would hold it.
    VisionImage Quantised() const
    {
        VisionImage q = *this;
        for (VisionTexel& t : q.texels)
            for (float& c : t) c = std::round(std::clamp(c, 0.0f, 1.0f) * 255.0f) / 255.0f;
        return q;
    }
};

// The copy's texel (x, y) comes from the mirrored position.
inline VisionImage VisionReferenceCopy(const VisionImage& in, bool flipX, bool flipY)
{
    VisionImage out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            out.at(x, y) = in.at(flipX ? in.width - 1 - x : x, flipY ? in.height - 1 - y : y);
    return out;
}

// The blend formula of a mode (0 to 9) of source s over base b, per channel.
inline float VisionReferenceBlendChannel(int mode, float s, float b)
{
    switch (mode) {
    case 0: return std::fabs(s - b);
    case 1: return s + b - 2 * s * b;
    case 2: return b / std::max(1 - s, 0.00001f);
    case 3: return 1 - (1 - b) / std::max(s, 0.00001f);
    case 4: return 1 - std::fabs(1 - s - b);
    case 5: return s * b;
    case 6: return std::max(s, b);
    case 7: return std::min(s, b);
    case 8: return s + b - s * b;
    default: return b + s * b;
    }
}

// BlendWithMode: (b + colour.a (r - b), 1) with s = input x colour.
inline VisionImage VisionReferenceBlendWithMode(int mode, const VisionImage& input, const VisionImage& base,
                                                const VisionTexel& colour)
{
    VisionImage out(base.width, base.height);
    for (int y = 0; y < base.height; ++y)
        for (int x = 0; x < base.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const float s = input.at(x, y)[c] * colour[c];
                const float b = base.at(x, y)[c];
                out.at(x, y)[c] = b + colour[3] * (VisionReferenceBlendChannel(mode, s, b) - b);
            }
            out.at(x, y)[3] = 1;
        }
    return out;
}

// Output channel i from selector i: 0-3 a channel, 4 the mean of rgb, 5 one,
// else zero.
inline VisionTexel VisionReferenceSwizzle(const VisionTexel& t, const std::array<int, 4>& selectors)
{
    VisionTexel out{};
    for (int i = 0; i < 4; ++i) {
        const int s = selectors[size_t(i)];
        out[size_t(i)] = s >= 0 && s <= 3 ? t[size_t(s)]
                         : s == 4         ? 0.333333f * (t[0] + t[1] + t[2])
                         : s == 5         ? 1.0f
                                          : 0.0f;
    }
    return out;
}

inline float VisionReferenceRangeRemap(float c, float inMin, float inMax, float outMin, float outMax, bool clamp,
                                       float blend)
{
    float t = (c - inMin) / (inMax - inMin);
    if (clamp) t = std::clamp(t, 0.0f, 1.0f);
    const float r = t * (outMax - outMin) + outMin;
    return c + (r - c) * blend;
}

// The uv bounds (min x, min y, max x, max y) of the pixels whose squared rgb
// distance to the key is below the threshold; (2, 2, -1, -1) for none.
inline VisionTexel VisionReferenceColourBounds(const VisionImage& in, const VisionTexel& key, float threshold)
{
    VisionTexel b{2, 2, -1, -1};
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            float d = 0;
            for (int c = 0; c < 3; ++c) d += (in.at(x, y)[c] - key[c]) * (in.at(x, y)[c] - key[c]);
            if (d >= threshold) continue;
            const float u = float(x) / float(in.width), v = float(y) / float(in.height);
            b = {std::min(b[0], u), std::min(b[1], v), std::max(b[2], u), std::max(b[3], v)};
        }
    return b;
}

} // namespace TessTest
