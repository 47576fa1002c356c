/*
 * Computes expected results one pixel at a time, except for FillHoles, which needs a whole depth
 * map. The colour keys turn the distance from a key colour into a factor that is 0 at the key and
 * grows to 1 away from it, and Replace uses that factor to mix in the replacement or to show it as
 * a mask. The functions keep no state.
 */
#pragma once
// CPU references of the colour-key, depth-key and mask image operations,
// per pixel on float colours (RGBA 0..1) and raw 16-bit depths.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/VisionReferenceFilters.h"

namespace TessTest::VisionKeys {

using Colour = std::array<float, 4>;

inline float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Alpha does not count.
inline float Distance(const Colour& a, const Colour& b)
{
    const float r = a[0] - b[0], g = a[1] - b[1], bl = a[2] - b[2];
    return std::sqrt(r * r + g * g + bl * bl);
}

// Hue in [0, 1) (0 for greys), saturation max - min, value max.
inline std::array<float, 3> HSV(const Colour& c)
{
    const VisionTexel hsv = RefRGBToHSV(c);
    return {hsv[0], hsv[1], hsv[2]};
}

// The largest component of saturate(|hsv(c) - key| - tolerance).
inline float HSVDistance(const Colour& c, const std::array<float, 3>& key, const std::array<float, 3>& tolerance)
{
    const std::array<float, 3> h = HSV(c);
    float m = 0.0f;
    // Taking the maximum means all three components must be within tolerance to give 0:
    // differences 0.1, 0.3 and 0.05 with tolerances of 0.1 give 0.2.
    for (size_t i = 0; i < 3; ++i) m = std::max(m, Saturate(std::fabs(h[i] - key[i]) - tolerance[i]));
    return m;
}

// k = 0 gives the replacement and k = 1 keeps c, alpha included; blend then mixes that result back
// with c.
inline Colour Replace(const Colour& c, float k, const Colour& replacement, bool mask, float blend)
{
    const Colour result = mask ? Colour{k, k, k, 1} : Lerp(replacement, c, k);
    return Lerp(c, result, blend);
}

inline Colour ColourKey(const Colour& c, float threshold, float softness, const Colour& key, const Colour& replacement,
                        bool mask, float blend)
{
    // softness acts as the radius and threshold as the slope: a colour 0.1 off in each channel has
    // a scaled distance of 0.3, so softness 0.1 and threshold 4 give k = 0.8.
    const float k = Saturate((1.7320508f * Distance(c, key) - softness) * threshold);
    return Replace(c, k, replacement, mask, blend);
}

inline Colour ColourKeyHSV(const Colour& c, float threshold, const std::array<float, 3>& tolerance, const Colour& key,
                           const Colour& replacement, bool mask, float blend)
{
    return Replace(c, Saturate(threshold * HSVDistance(c, HSV(key), tolerance)), replacement, mask, blend);
}

// Slider 0 gives about 0.098 and slider 1 about 1.074, so the window can end beyond depth 1.
inline float DepthWindow(float slider) { return (slider * 32000.0f + 3200.0f) / 32768.0f; }

inline float DepthToLuminance(float depth, float nearSlider, float farSlider, float exponent, bool invert)
{
    const float n = DepthWindow(nearSlider), f = DepthWindow(farSlider);
    // The two sliders must differ, as the window's width is the divisor. Near 0 and far 1 map
    // depth 0.5859375 to 0.5.
    float t = Saturate((depth - n) / (f - n));
    // Inverting comes before the exponent: t = 0.25 with exponent 2 gives 0.75^2 = 0.5625, not 1 -
    // 0.0625.
    if (invert) t = 1.0f - t;
    return std::pow(t, exponent);
}

// Zeros become the integer mean of the non-zero depths of their 5 x 5 window.
inline std::vector<uint16_t> FillHoles(const std::vector<uint16_t>& raw, int width, int height)
{
    // Neighbours are read from raw and results go to the copy, so a filled hole never feeds the
    // next one.
    std::vector<uint16_t> out(raw);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (raw[size_t(y) * width + x] != 0) continue;
            uint32_t sum = 0, count = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int qx = x + dx, qy = y + dy;
                    if (qx < 0 || qy < 0 || qx >= width || qy >= height) continue;
                    const uint16_t v = raw[size_t(qy) * width + qx];
                    if (v == 0) continue;
                    sum += v;
                    ++count;
                }
            // The division drops the fraction: 100 and 103 give 101. A hole without any valid
            // neighbour stays 0.
            out[size_t(y) * width + x] = uint16_t(count ? sum / count : 0);
        }
    return out;
}

inline float NormalisedDepth(uint16_t raw, float depthScale) { return Saturate(float(raw) * depthScale / 32767.0f); }

// Alpha by the mask blend mode (other modes keep it).
inline float BlendMask(float alpha, float m, uint32_t mode)
{
    // Sums and differences are not clamped: alpha 0.8 and m 0.5 give 1.3 in mode 1.
    switch (mode) {
    case 0:
        return alpha * m;
    case 1:
        return alpha + m;
    case 2:
        return alpha - m;
    case 3:
        return std::max(alpha, m);
    case 4:
        return std::min(alpha, m);
    default:
        return alpha;
    }
}

inline Colour MaskOutput(const Colour& c, float m, int useAlpha, uint32_t blendMode)
{
    // Only the value 1 selects the plain mask; other values keep the colour and blend alpha.
    if (useAlpha == 1) return {m, m, m, m};
    return {c[0], c[1], c[2], BlendMask(c[3], m, blendMode)};
}

inline Colour CombineDepthAndLumaMasks(float edge, float depthMask, float nearValue, float farValue)
{
    // Below nearValue the pixel is white whatever the depth mask says; an edge equal to either
    // limit takes the depth mask.
    if (edge < nearValue) return {1, 1, 1, 1};
    const float m = edge > farValue ? 0.0f : depthMask;
    return {m, m, m, 1};
}

inline Colour ColourKeyMask(const Colour& c, float threshold, const Colour& key, float scale, int useAlpha, int invert)
{
    // Here threshold is the radius and scale the slope: distance 0.3, threshold 0.1 and scale 2
    // give k = 0.4, so the mask is 0.6, or 0.4 inverted.
    const float k = Saturate((Distance(c, key) - threshold) * scale);
    const float m = invert ? k : 1.0f - k;
    return useAlpha == 1 ? Colour{m, m, m, m} : Colour{c[0], c[1], c[2], m};
}

} // namespace TessTest::VisionKeys
