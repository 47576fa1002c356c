/*
 * Computes expected results pixel by pixel: inputs stay untouched, each operation returns a new
 * image or list, and no state is kept between calls. Luminance feeds both the plain edge detector
 * and the histogram bins, while Sobel feeds the two Sobel detectors. EdgeDetectSobelXY stores
 * signed x in red and signed y (up) in green, the layout NonMaximalSupressEdges takes as its
 * gradient. An edge image can in turn bound FloodFill, which reads it through EdgeMean. The
 * distance field and the colour segmentation stand alone, each searching a fixed window around the
 * pixel.
 */
#pragma once
// CPU references of the edge, fill, histogram and distance-field image
// operations: the same arithmetic on the filters' float images (RGBA, rows
// top first, loads outside reading 0).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/VisionReferenceFilters.h"

namespace TessTest::VisionEdges {

using Texel = VisionTexel;
using Image = VisionImage;

// RGBA8 bytes as an image of 0..1 values.
inline Image FromBytes(int width, int height, const std::vector<uint8_t>& rgba)
{
    Image image(width, height);
    // The image's size drives the loop, so rgba must hold at least width * height * 4 bytes.
    for (size_t i = 0; i < image.texels.size(); ++i)
        for (int c = 0; c < 4; ++c) image.texels[i][size_t(c)] = float(rgba[i * 4 + size_t(c)]) / 255.0f;
    return image;
}

// The weights add up to 1, so a grey keeps its own value: (0.5, 0.5, 0.5) gives 0.5.
inline float Luminance(const Texel& c) { return 0.57f * c[0] + 0.28f * c[1] + 0.15f * c[2]; }

inline float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

inline Image EdgeDetect(const Image& in, int k, float threshold, float scale, float blend)
{
    Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const float gx = Luminance(VisionLoadClamped(in, x + k, y)) - Luminance(VisionLoadClamped(in, x - k, y));
            const float gy = Luminance(VisionLoadClamped(in, x, y + k)) - Luminance(VisionLoadClamped(in, x, y - k));
            // The larger of the two differences counts, not their length. With gx 0.3, gy -0.2,
            // threshold 0.1 and scale 4, e is (0.3 - 0.1) * 4 = 0.8.
            const float e = Saturate((std::max(std::fabs(gx), std::fabs(gy)) - threshold) * scale);
            out.at(x, y) = Lerp(in.at(x, y), {e, e, e, e}, blend);
        }
    return out;
}

// Per-channel Sobel sums (y up: the row above weighs positive).
inline void Sobel(const Image& in, int x, int y, float gx[3], float gy[3])
{
    static const int kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    // The entries of kX and kY pair with kOffsets by index, so all three must be reordered
    // together. The sums are not normalised: a vertical step from 0 to 1 gives gx = 4.
    static const float kX[8] = {-1, 0, 1, -2, 2, -1, 0, 1};
    static const float kY[8] = {1, 2, 1, 0, 0, -1, -2, -1};
    for (int c = 0; c < 3; ++c) gx[c] = gy[c] = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const Texel t = VisionLoadClamped(in, x + kOffsets[i][0], y + kOffsets[i][1]);
        for (int c = 0; c < 3; ++c) {
            gx[c] += kX[i] * t[size_t(c)];
            gy[c] += kY[i] * t[size_t(c)];
        }
    }
}

inline Image EdgeDetectSobel(const Image& in, float threshold, float scale, float blend)
{
    Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            float gx[3], gy[3];
            Sobel(in, x, y, gx, gy);
            float longest = 0.0f;
            for (int c = 0; c < 3; ++c) longest = std::max(longest, std::sqrt(gx[c] * gx[c] + gy[c] * gy[c]));
            // No upper limit here, unlike EdgeDetect: a full step in one channel with threshold 0
            // and scale 1 gives e = 4.
            const float e = std::max(longest - threshold, 0.0f) * scale;
            out.at(x, y) = Lerp(in.at(x, y), {e, e, e, e}, blend);
        }
    return out;
}

// The channel value of greatest magnitude, sign kept; on a tie the earlier channel wins, so (-0.5,
// 0.5, 0.2) gives -0.5.
inline float Strongest(const float g[3])
{
    float s = g[0];
    if (std::fabs(g[1]) > std::fabs(s)) s = g[1];
    if (std::fabs(g[2]) > std::fabs(s)) s = g[2];
    return s;
}

inline Image EdgeDetectSobelXY(const Image& in, float threshold, float scale)
{
    Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            float gx[3], gy[3];
            Sobel(in, x, y, gx, gy);
            float sx = Strongest(gx), sy = Strongest(gy);
            // The threshold is only a gate and is not subtracted as in EdgeDetectSobel: with
            // threshold 0.5 and scale 1, 0.6 stays 0.6 and 0.4 becomes 0.
            sx = std::fabs(sx) < threshold ? 0.0f : sx * scale;
            sy = std::fabs(sy) < threshold ? 0.0f : sy * scale;
            out.at(x, y) = {sx, sy, 0, 1};
        }
    return out;
}

// Keeps a pixel's gradient length only where it peaks along the gradient's direction, which thins
// wide edges. The gradient's size sets the output's size.
inline Image NonMaximalSupressEdges(const Image& gradient, const Image& edges, float blend)
{
    auto magnitude = [&](int x, int y) {
        const Texel t = VisionLoad(gradient, x, y);
        return std::sqrt(t[0] * t[0] + t[1] * t[1]);
    };
    Image out(gradient.width, gradient.height);
    for (int y = 0; y < gradient.height; ++y)
        for (int x = 0; x < gradient.width; ++x) {
            const Texel g = gradient.at(x, y);
            const float m = std::sqrt(g[0] * g[0] + g[1] * g[1]);
            // The gradient's y points up but rows count downwards, so y is negated to step through
            // pixels.
            const float dx = g[0], dy = -g[1];
            const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
            const float ax = std::fabs(dx), ay = std::fabs(dy);
            int axisX, axisY;
            float t;
            if (ax >= ay) {
                axisX = sx, axisY = 0;
                // ax is 0 here only when both components are, and the test avoids 0 / 0. In the
                // other branch ay is above ax, so it cannot be 0.
                t = ax > 0 ? ay / ax : 0.0f;
            } else {
                axisX = 0, axisY = sy;
                t = ax / ay;
            }
            // The direction usually falls between two pixels, so the axis and diagonal neighbours
            // are mixed. Gradient (3, 1) gives t = 1/3: ahead is 2/3 of the right neighbour plus
            // 1/3 of the upper right one.
            const float ahead = magnitude(x + axisX, y + axisY) * (1 - t) + magnitude(x + sx, y + sy) * t;
            const float behind = magnitude(x - axisX, y - axisY) * (1 - t) + magnitude(x - sx, y - sy) * t;
            // The uneven comparison keeps one pixel of two equal ones along the direction, where
            // >= on both sides would keep both and > on both neither. It also leaves flat areas at
            // 0.
            const float s = (m >= ahead && m > behind) ? std::min(m, 1.0f) : 0.0f;
            out.at(x, y) = Lerp(VisionLoad(edges, x, y), {s, s, s, s}, blend);
        }
    return out;
}

// The factor is 0.33, so a white edge gives 0.99 and still passes as no edge at a threshold of 1.
inline float EdgeMean(const Image& edges, int x, int y)
{
    const Texel e = VisionLoad(edges, x, y);
    return (e[0] + e[1] + e[2]) * 0.33f;
}

// Spreads the colours of the visible pixels into the transparent ones without entering edges.
// Alpha in s marks filled pixels (1) against empty ones (0); edge pixels stay all zero.
inline Image FloodFill(const Image& in, const Image& edges, int iterations, float edgeThreshold)
{
    Image s(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const Texel c = in.at(x, y);
            if (c[3] > 0.01f && EdgeMean(edges, x, y) < edgeThreshold) s.at(x, y) = {c[0], c[1], c[2], 1};
        }
    for (int i = 0; i < iterations; ++i) {
        // Reads come from s and writes go to next, so the result does not depend on scan order and
        // the fill grows one pixel per pass. A gap 5 pixels wide between two seeds closes in 3
        // passes.
        Image next = s;
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x) {
                if (s.at(x, y)[3] >= 0.001f || EdgeMean(edges, x, y) >= edgeThreshold) continue;
                const Texel c = in.at(x, y);
                float best = 1e30f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = x + dx, qy = y + dy;
                        if ((dx == 0 && dy == 0) || qx < 0 || qy < 0 || qx >= in.width || qy >= in.height) continue;
                        const Texel n = s.at(qx, qy);
                        if (n[3] < 0.001f || EdgeMean(edges, qx, qy) >= edgeThreshold) continue;
                        const float d =
                                (std::fabs(n[0] - c[0]) + std::fabs(n[1] - c[1]) + std::fabs(n[2] - c[2])) / 3.0f;
                        // The neighbour nearest to the pixel's own input colour wins, even though
                        // that pixel is nearly transparent. On a tie the first one in row order
                        // stays.
                        if (d < best) {
                            best = d;
                            next.at(x, y) = n;
                        }
                    }
            }
        s = next;
    }
    return s;
}

// The bin of a colour in the 256-bin luminance histogram.
inline int LuminanceBin(const Texel& c) { return std::min(int(Saturate(Luminance(c)) * 255.0f + 0.0001f), 255); }

inline Image NormaliseLuminanceHistogram(const Image& in, int low, int high, float blend)
{
    std::array<uint32_t, 256> counts{}, cdf{};
    for (const Texel& t : in.texels) ++counts[size_t(LuminanceBin(t))];
    uint32_t sum = 0;
    // Running total: cdf[i] counts the pixels in bins 0 to i inclusive.
    for (size_t i = 0; i < 256; ++i) cdf[i] = sum += counts[i];
    low = std::clamp(low, 0, 255);
    high = std::clamp(high, 0, 255);
    Image out(in.width, in.height);
    for (size_t i = 0; i < in.texels.size(); ++i) {
        const Texel c = in.texels[i];
        // Counts become floats before subtracting, since unsigned ones would wrap for bins under
        // low. While low <= high, the + 1 keeps the divisor at 1 or more. For bins 0, 100, 100,
        // 200 with low 0 and high 255, bin 100 gives (3 - 1) / (4 - 1 + 1) = 0.5 and bin 200 gives
        // 0.75, so the brightest stays under 1.
        const float v = Saturate(std::max(float(cdf[size_t(LuminanceBin(c))]) - float(cdf[size_t(low)]), 0.0f)
                                 / (float(cdf[size_t(high)]) - float(cdf[size_t(low)]) + 1.0f));
        out.texels[i] = Lerp(c, {v, v, v, 1}, blend);
    }
    return out;
}

// Signed distance in texture units (negative inside red > 0.5) within 7
// pixels; sqrt(200) beyond.
inline std::vector<float> SignedDistanceField(const Image& in)
{
    std::vector<float> out(in.texels.size());
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const bool inside = in.at(x, y)[0] > 0.5f;
            // Holds a squared distance until the root at the end.
            float nearest = 200.0f;
            for (int dy = -7; dy <= 7; ++dy)
                for (int dx = -7; dx <= 7; ++dx) {
                    // Only pixels of the opposite side count. Loads beyond the image read 0 and so
                    // lie outside the shape, which gives an inside pixel at the border a near
                    // distance.
                    if ((VisionLoad(in, x + dx, y + dy)[0] > 0.5f) == inside) continue;
                    const float u = float(dx) / float(in.width), v = float(dy) / float(in.height);
                    nearest = std::min(nearest, u * u + v * v);
                }
            // An inside pixel of a 100-wide image whose right neighbour is outside gets at most
            // 0.01 in size, stored as -0.01.
            out[size_t(y) * in.width + x] = std::sqrt(nearest) * (inside ? -1.0f : 1.0f);
        }
    return out;
}

// Labels (k times smaller) upsampled by the colours, one pass.
inline Image EvaluateColourSegmentation(const Image& colour, const Image& labels, int k, float threshold)
{
    // The floor keeps a threshold of 0 from dividing by zero; nearly equal colours alone then get
    // weight.
    const float sharpness = 1.0f / std::max(threshold, 0.00001f);
    Image out(colour.width, colour.height);
    for (int y = 0; y < colour.height; ++y)
        for (int x = 0; x < colour.width; ++x) {
            const Texel c = colour.at(x, y);
            Texel sum{0, 0, 0, 0};
            float weights = 0.0f;
            for (int j = -5; j <= 5; ++j)
                for (int i = -5; i <= 5; ++i) {
                    // Colours are sampled k pixels apart and labels one apart, so both cover the
                    // same area. k must not be 0, as x and y are divided by it.
                    const Texel n = VisionLoad(colour, x + k * i, y + k * j);
                    const float d = (std::fabs(n[0] - c[0]) + std::fabs(n[1] - c[1]) + std::fabs(n[2] - c[2])) / 3.0f;
                    // Weight falls linearly to 0 at the threshold: at threshold 0.1, a difference
                    // of 0.025 weighs 0.75. Samples beyond the border read as black, so dark
                    // pixels near it also draw in zero labels.
                    const float w = Saturate(1.0f - d * sharpness);
                    const Texel l = VisionLoad(labels, x / k + i, y / k + j);
                    for (int ch = 0; ch < 4; ++ch) sum[size_t(ch)] += w * l[size_t(ch)];
                    weights += w;
                }
            for (int ch = 0; ch < 4; ++ch) out.at(x, y)[size_t(ch)] = weights > 0 ? sum[size_t(ch)] / weights : 0.0f;
        }
    return out;
}

} // namespace TessTest::VisionEdges
