#pragma once
// CPU versions of the level-history generators' GPU work, in float with the
// effect's order of operations: the history pass (level curve through the
// band texels, value-noise shimmer, scroll, fade and fill) and the emit's
// lookup of the history.

#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest {

struct LevelHistoryImage {
    static constexpr int32_t kWidth = 256;
    static constexpr int32_t kHeight = 128;
    std::vector<float> texels = std::vector<float>(size_t(kWidth) * kHeight, 0.0f);
    float At(int32_t x, int32_t y) const
    {
        if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0.0f;
        return texels[size_t(y) * kWidth + size_t(x)];
    }
};

inline float LevelCatmullRom(float pm1, float p0, float p1, float p2, float r)
{
    const float r2 = r * r;
    const float r3 = r2 * r;
    return p0 + r * 0.5f * (p1 - pm1) + r2 * (pm1 - 2.5f * p0 + 2.0f * p1 - 0.5f * p2)
           + r3 * (1.5f * p0 - 0.5f * pm1 - 1.5f * p1 + 0.5f * p2);
}

inline float LevelCornerHash(int32_t n)
{
    const uint32_t m = uint32_t(n) ^ (uint32_t(n) << 13);
    const uint32_t h = (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return float(h);
}

inline float LevelValueNoise(float x, float y)
{
    const float fx0 = std::floor(x), fy0 = std::floor(y);
    const int32_t n = int32_t(fx0) + 57 * int32_t(fy0);
    const float sx = x - fx0, sy = y - fy0;
    const float wx = sx * sx * (3.0f - 2.0f * sx), wy = sy * sy * (3.0f - 2.0f * sy);
    const float a = LevelCornerHash(n), b = LevelCornerHash(n + 1);
    const float c = LevelCornerHash(n + 57), d = LevelCornerHash(n + 58);
    const float top = a + (b - a) * wx;
    const float bottom = c + (d - c) * wx;
    return 1.0f - (top + (bottom - top) * wy) / 1073741824.0f;
}

// The new value of history row t from the first 16 levels.
inline float LevelHistoryRowValue(const float* levels, int32_t t, float generationTime)
{
    auto band = [&](int32_t i) { return i < 0 || i >= 16 ? 0.0f : levels[i]; };
    const float f = float(t) / 8.0f;
    const float fi = std::floor(f);
    const float r = f - fi;
    const int32_t i = int32_t(fi);
    const float v = LevelCatmullRom(band(i - 1), band(i), band(i + 1), band(i + 2), r);
    float sum = 0.0f, weight = 0.5f, scale = 1.0f;
    for (int32_t k = 0; k < 5; ++k) {
        sum += weight * LevelValueNoise(float(t) * scale / 16.0f, generationTime * 20.0f * scale);
        weight *= 0.5f;
        scale *= 2.0f;
    }
    return v * (1.0f + 0.5f * sum);
}

// One history pass of steps whole sixtieths with the decay value (the
// effect receives 240 x it).
inline LevelHistoryImage LevelHistoryPass(const LevelHistoryImage& previous, const float* levels, int32_t steps,
                                          float decay, float generationTime)
{
    LevelHistoryImage next;
    const float decayParameter = 240.0f * (decay > 0.001f ? decay : 0.001f);
    const float g = 1.0f - std::exp(-float(steps) / 240.0f * decayParameter * 0.05f);
    for (int32_t t = 0; t < LevelHistoryImage::kHeight; ++t) {
        const float value = LevelHistoryRowValue(levels, t, generationTime);
        for (int32_t x = LevelHistoryImage::kWidth - 1; x >= 1; --x) {
            float h = previous.At(x - steps, t);
            if (steps > 0) h = h - g * h;
            next.texels[size_t(t) * LevelHistoryImage::kWidth + size_t(x)] = h;
        }
        for (int32_t x = 0; x <= steps; ++x) next.texels[size_t(t) * LevelHistoryImage::kWidth + size_t(x)] = value;
    }
    return next;
}

// The emit's value at the point (cx, cy) of a width x height target, in
// pixels (the centre of pixel (x, y) is (x + 0.5, y + 0.5)).
inline float LevelHistoryEmitValue(const LevelHistoryImage& history, float cx, float cy, int32_t width, int32_t height,
                                   float falloffRange)
{
    const float u = cx / float(width), v = cy / float(height);
    const float x = std::fmax(u * falloffRange * 256.0f - 0.5f, 0.0f);
    const float y = std::fmax(v * 128.0f - 0.5f, 0.0f);
    const int32_t ix = int32_t(x), iy = int32_t(y);
    const float fx = x - float(ix), fy = y - float(iy);
    auto column = [&](int32_t c) {
        return LevelCatmullRom(history.At(c, iy - 1), history.At(c, iy), history.At(c, iy + 1), history.At(c, iy + 2),
                               fy);
    };
    const float a = column(ix), b = column(ix + 1);
    const float value = a + fx * (b - a);
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// Whether a rasterised value of pixel (x, y) is within tolerance of the
// emit's value somewhere within the rasteriser's sub-pixel precision
// (1/256 pixel on llvmpipe) of the pixel's centre: the history can change
// steeply from row to row, so that its interpolated coordinates matter.
inline bool LevelHistoryEmitMatches(const LevelHistoryImage& history, float actual, int32_t x, int32_t y, int32_t width,
                                    int32_t height, float falloffRange, float tolerance)
{
    float low = 1e9f, high = -1e9f;
    for (const float dx : {-1.0f / 256.0f, 0.0f, 1.0f / 256.0f})
        for (const float dy : {-1.0f / 256.0f, 0.0f, 1.0f / 256.0f}) {
            const float e = LevelHistoryEmitValue(history, float(x) + 0.5f + dx, float(y) + 0.5f + dy, width, height,
                                                  falloffRange);
            low = std::fmin(low, e);
            high = std::fmax(high, e);
        }
    return actual >= low - tolerance && actual <= high + tolerance;
}

} // namespace TessTest
