#pragma once
// CPU models of the "Streaks" chain (half-size threshold, repeated 15-tap
// blurs per direction, sum, composite) and of the "Cross Hatch" darkness
// and value noise, over float RGBA images (rows top first).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest {

using StreakTexel = std::array<float, 4>;

struct StreakImage {
    int width = 0, height = 0;
    std::vector<StreakTexel> texels;
    StreakTexel At(int x, int y) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return texels[size_t(y) * size_t(width) + size_t(x)];
    }
};

// Bilinear, edge-clamped sample at texture coordinate (u, v).
inline StreakTexel StreakSample(const StreakImage& image, float u, float v)
{
    const float x = u * float(image.width) - 0.5f, y = v * float(image.height) - 0.5f;
    const float x0 = std::floor(x), y0 = std::floor(y);
    const float fx = x - x0, fy = y - y0;
    const int ix = int(x0), iy = int(y0);
    StreakTexel out{};
    for (size_t c = 0; c < 4; ++c) {
        const float top = image.At(ix, iy)[c] + fx * (image.At(ix + 1, iy)[c] - image.At(ix, iy)[c]);
        const float bottom = image.At(ix, iy + 1)[c] + fx * (image.At(ix + 1, iy + 1)[c] - image.At(ix, iy + 1)[c]);
        out[c] = top + fy * (bottom - top);
    }
    return out;
}

// The streak image of the input before the composite: the sum over the
// directions (tap steps in half-size texture units) of twelve blurs of the
// thresholded half-size image.
inline StreakImage StreakReferenceSum(const StreakImage& input, float threshold,
                                      const std::vector<std::array<float, 2>>& directions)
{
    static const float kWeights[8] = {1.0f, 0.8f, 0.65f, 0.55f, 0.48f, 0.41f, 0.35f, 0.3f};
    const int a = std::max(input.width / 2, 1), b = std::max(input.height / 2, 1);
    StreakImage thresholded{a, b, std::vector<StreakTexel>(size_t(a) * size_t(b))};
    for (int y = 0; y < b; ++y)
        for (int x = 0; x < a; ++x) {
            StreakTexel c = StreakSample(input, (float(x) + 0.5f) / float(a), (float(y) + 0.5f) / float(b));
            for (size_t k = 0; k < 3; ++k) c[k] = std::max(c[k] - threshold, 0.0f);
            thresholded.texels[size_t(y) * size_t(a) + size_t(x)] = c;
        }
    StreakImage sum{a, b, std::vector<StreakTexel>(size_t(a) * size_t(b), StreakTexel{})};
    for (const std::array<float, 2>& d : directions) {
        StreakImage current = thresholded;
        for (int pass = 0; pass < 12; ++pass) {
            StreakImage next{a, b, std::vector<StreakTexel>(current.texels.size())};
            for (int y = 0; y < b; ++y)
                for (int x = 0; x < a; ++x) {
                    const float u = (float(x) + 0.5f) / float(a), v = (float(y) + 0.5f) / float(b);
                    StreakTexel t{};
                    for (int j = -7; j <= 7; ++j) {
                        const StreakTexel s = StreakSample(current, u + float(j) * d[0], v + float(j) * d[1]);
                        for (size_t c = 0; c < 4; ++c) t[c] += kWeights[std::abs(j)] * s[c];
                    }
                    for (float& c : t) c *= 1.35f / 8.08f;
                    next.texels[size_t(y) * size_t(a) + size_t(x)] = t;
                }
            current = std::move(next);
        }
        for (size_t i = 0; i < sum.texels.size(); ++i)
            for (size_t c = 0; c < 4; ++c) sum.texels[i][c] += current.texels[i][c];
    }
    return sum;
}

// The hash of the hatching noise (32-bit wrap-around, 31 bits kept).
inline float HatchReferenceHash(int32_t n)
{
    uint32_t m = uint32_t(n);
    m = (m << 13) ^ m;
    return float((m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu);
}

// The value noise S(p) of the hatching, in about (-1, 1].
inline float HatchReferenceNoise(float px, float py, float pz)
{
    const float ix = std::floor(px), iy = std::floor(py), iz = std::floor(pz);
    const float fx = px - ix, fy = py - iy, fz = pz - iz;
    const float wx = fx * fx * (3 - 2 * fx), wy = fy * fy * (3 - 2 * fy), wz = fz * fz * (3 - 2 * fz);
    const int32_t n = int32_t(ix) + 57 * int32_t(iy) + 113 * int32_t(iz);
    auto lerp = [](float a, float b, float t) { return a + t * (b - a); };
    const float x00 = lerp(HatchReferenceHash(n), HatchReferenceHash(n + 1), wx);
    const float x10 = lerp(HatchReferenceHash(n + 57), HatchReferenceHash(n + 58), wx);
    const float x01 = lerp(HatchReferenceHash(n + 113), HatchReferenceHash(n + 114), wx);
    const float x11 = lerp(HatchReferenceHash(n + 170), HatchReferenceHash(n + 171), wx);
    return 1.0f - lerp(lerp(x00, x10, wy), lerp(x01, x11, wy), wz) / 1073741824.0f;
}

// The tile level (tile count times darkness) of a pixel of colour c at
// texture coordinate (u, v), T being the current time times the rate.
inline float HatchReferenceLevel(const StreakTexel& c, float u, float v, float T, int tiles)
{
    const float brightness = std::sqrt((c[0] + c[1] + c[2]) * 0.333f);
    const float qx = 0.7f * u + 0.3f, qy = 0.7f * v + 0.3f;
    const float turbulence = std::fabs(HatchReferenceNoise(qx, qy, 0.5f * T)) +
                             0.5f * std::fabs(HatchReferenceNoise(2 * qx, 2 * qy, T)) +
                             0.25f * std::fabs(HatchReferenceNoise(4 * qx, 4 * qy, 2 * T));
    return float(tiles) * (1.0f - (brightness - 0.2f * turbulence));
}

// The hatching of flat tiles (tile i one grey, tiles[i]) at a level:
// white below tile 0, black from the tile count on.
inline float HatchReferenceFlatTiles(float level, const std::vector<float>& tiles)
{
    const int count = int(tiles.size());
    auto tile = [&](int i) { return i < 0 ? 1.0f : i >= count ? 0.0f : tiles[size_t(i)]; };
    const int i0 = int(std::trunc(level));
    const float f = level - std::floor(level);
    return tile(i0) + f * (tile(i0 + 1) - tile(i0));
}

} // namespace TessTest
