/*
 * Builds expected images for filter tests: each filter passes MakeVisionImage a lambda that
 * computes one output texel from the finished source images, so an output is never read while it
 * is being written. Separable blurs chain two such passes. How a filter treats the border depends
 * on its fetch: VisionLoad gives 0, VisionLoadClamped repeats the edge, and RefNormalMap wraps.
 * Filters that take a second image index it with the first one's coordinates, so it must be at
 * least as large. ExpectVisionImagesNear then compares a result with its reference through gtest.
 */
#pragma once
// CPU references of the vision filters over the float RGBA images of
// VisionReferenceCopies.h: loads outside the image read 0, and each filter
// is computed the plain way.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/VisionReferenceCopies.h"

namespace TessTest {

// Texel (x, y), 0 outside the image.
inline VisionTexel VisionLoad(const VisionImage& image, int x, int y)
{
    // Alpha is 0 out here as well, so filters that sum over the border lose opacity along with
    // brightness.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {0, 0, 0, 0};
    return image.at(x, y);
}

// Repeats the edge texel: at width 4, x = -2 reads column 0 and x = 5 reads column 3. The image
// must not be empty, as std::clamp needs its lower bound to be no greater than its upper one.
inline VisionTexel VisionLoadClamped(const VisionImage& image, int x, int y)
{
    return image.at(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
}

// An image of one colour.
inline VisionImage VisionFilled(int w, int h, const VisionTexel& fill)
{
    VisionImage image(w, h);
    for (VisionTexel& t : image.texels) t = fill;
    return image;
}

// An image whose texel (x, y) is f(x, y).
inline VisionImage MakeVisionImage(int w, int h, const std::function<VisionTexel(int, int)>& f)
{
    VisionImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.at(x, y) = f(x, y);
    return image;
}

// Blends all four channels, alpha included. t is not clamped, so values outside 0..1 extrapolate.
inline VisionTexel Lerp(const VisionTexel& a, const VisionTexel& b, float t)
{
    VisionTexel r;
    for (int c = 0; c < 4; ++c) r[c] = a[c] + t * (b[c] - a[c]);
    return r;
}

// Weights the channels equally and ignores alpha; white gives 0.9999, not 1. RefGreyscale uses its
// own weights.
inline float RefLuminance(const VisionTexel& c) { return 0.3333f * (c[0] + c[1] + c[2]); }

// Every channel of every texel within the tolerance (the first few misses reported).
inline void ExpectVisionImagesNear(const VisionImage& actual, const VisionImage& expected, float tolerance,
                                   const std::string& what)
{
    // A size mismatch leaves this function before the loops index both images with the same
    // coordinates; the calling test carries on.
    ASSERT_EQ(actual.width, expected.width) << what;
    ASSERT_EQ(actual.height, expected.height) << what;
    int wrong = 0;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const float a = actual.at(x, y)[c], e = expected.at(x, y)[c];
                // The counter only moves on a miss, because && skips it otherwise. A difference
                // equal to the tolerance passes.
                if (std::fabs(a - e) > tolerance && wrong++ < 4)
                    ADD_FAILURE() << what << ": texel (" << x << ", " << y << ") channel " << c << " is " << a
                                  << ", expected " << e;
            }
}

// ---- pyramids

inline VisionTexel RefBinomial3x3(const VisionImage& in, int cx, int cy)
{
    VisionTexel sum = {0, 0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // The products are 0.25 at the centre, 0.125 at the sides and 0.0625 at the corners,
            // which add up to 1. In the corner of an image of ones only 0.25 + 2 * 0.125 + 0.0625
            // = 0.5625 remains.
            const float w = (dx == 0 ? 0.5f : 0.25f) * (dy == 0 ? 0.5f : 0.25f);
            const VisionTexel s = VisionLoad(in, cx + dx, cy + dy);
            for (int c = 0; c < 4; ++c) sum[c] += w * s[c];
        }
    return sum;
}

inline VisionImage RefPyrDownsample(const VisionImage& in, int mode)
{
    // Odd sizes round down, but a side never drops below 1: 5 x 1 becomes 2 x 1. For a side of 1
    // the 2 x 2 fetches below reach outside and bring in zeros.
    return MakeVisionImage(std::max(in.width >> 1, 1), std::max(in.height >> 1, 1), [&](int x, int y) {
        if (mode == 0) return RefBinomial3x3(in, 2 * x, 2 * y);
        if (mode == 1) return VisionLoad(in, 2 * x, 2 * y);
        const VisionTexel s[4] = {VisionLoad(in, 2 * x, 2 * y), VisionLoad(in, 2 * x + 1, 2 * y),
                                  VisionLoad(in, 2 * x, 2 * y + 1), VisionLoad(in, 2 * x + 1, 2 * y + 1)};
        VisionTexel r;
        for (int c = 0; c < 4; ++c) {
            const float lo = std::min({s[0][c], s[1][c], s[2][c], s[3][c]});
            const float hi = std::max({s[0][c], s[1][c], s[2][c], s[3][c]});
            // Minimum and maximum are taken per channel, so the result can mix channels of
            // different texels. Modes other than 0 to 3 give the mean.
            r[c] = mode == 2 ? lo : mode == 3 ? hi : 0.25f * (s[0][c] + s[1][c] + s[2][c] + s[3][c]);
        }
        return r;
    });
}

// The four output texels of a 2 x 2 block share one source centre and so are equal: (2, 0) and (3,
// 1) both filter around (1, 0).
inline VisionImage RefPyrUpsample(const VisionImage& in)
{
    return MakeVisionImage(in.width * 2, in.height * 2,
                           [&](int x, int y) { return RefBinomial3x3(in, x >> 1, y >> 1); });
}

// ---- blurs

inline VisionImage RefSmoothAxis(const VisionImage& in, int ax, int ay)
{
    // The weights add up to 16, the divisor below. Taps outside the image still count as 0, so the
    // first texel of a row of ones gives (6 + 4 + 1) / 16 = 0.6875.
    static const float kWeights[5] = {1, 4, 6, 4, 1};
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        VisionTexel sum = {0, 0, 0, 0};
        for (int i = -2; i <= 2; ++i) {
            const VisionTexel s = VisionLoad(in, x + i * ax, y + i * ay);
            for (int c = 0; c < 4; ++c) sum[c] += kWeights[i + 2] * s[c] / 16.0f;
        }
        return sum;
    });
}

// The column pass reads the finished row pass, so border losses multiply: a corner of an image of
// ones gives 0.6875 * 0.6875, about 0.473.
inline VisionImage RefSmooth(const VisionImage& in) { return RefSmoothAxis(RefSmoothAxis(in, 1, 0), 0, 1); }

inline VisionImage RefDirectBlurAxis(const VisionImage& in, int ax, int ay)
{
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        VisionTexel sum = {0, 0, 0, 0};
        for (int i = -2; i <= 2; ++i) {
            // Clamping keeps the total weight at 1, so a constant image stays constant up to the
            // border. At x = 0 the edge texel counts three times: (3 * t0 + t1 + t2) / 5.
            const VisionTexel s = VisionLoadClamped(in, x + i * ax, y + i * ay);
            for (int c = 0; c < 4; ++c) sum[c] += s[c] / 5.0f;
        }
        return sum;
    });
}

inline VisionImage RefDirectBlur(const VisionImage& in) { return RefDirectBlurAxis(RefDirectBlurAxis(in, 1, 0), 0, 1); }

// ---- morphology: kernel 0 square, 1 row, 2 column, 3 diagonals, 4 cross

inline bool RefInKernel(int kernel, int dx, int dy)
{
    const bool centre = dx == 0 && dy == 0, diagonal = dx != 0 && dy != 0;
    switch (kernel) {
    case 0:
        return true;
    case 1:
        return dy == 0;
    case 2:
        return dx == 0;
    case 3:
        return centre || diagonal;
    case 4:
        return !diagonal;
    // With no cell admitted, RefMorphology blends towards its starting value.
    default:
        return false;
    }
}

inline VisionImage RefMorphology(const VisionImage& in, int kernel, bool dilate, float blend)
{
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        VisionTexel m;
        // The start lies beyond the expected values, so the first admitted sample replaces it;
        // this holds for channels within -10000..10000.
        m.fill(dilate ? -10000.0f : 10000.0f);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!RefInKernel(kernel, dx, dy)) continue;
                // Zeros from outside take part: eroding a positive image with the square kernel
                // turns its border texels to 0, while dilation there is unaffected.
                const VisionTexel s = VisionLoad(in, x + dx, y + dy);
                for (int c = 0; c < 4; ++c) m[c] = dilate ? std::max(m[c], s[c]) : std::min(m[c], s[c]);
            }
        return Lerp(in.at(x, y), m, blend);
    });
}

// ---- median and temporal filters

inline VisionImage RefMedian3x3(const VisionImage& in, float blend)
{
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        std::array<std::pair<float, int>, 9> order;
        std::array<VisionTexel, 9> s;
        for (int i = 0; i < 9; ++i) {
            s[i] = VisionLoad(in, x + i % 3 - 1, y + i / 3 - 1);
            // The index breaks ties in luminance, so equal texels sort in a fixed order, row by
            // row.
            order[i] = {RefLuminance(s[i]), i};
        }
        std::sort(order.begin(), order.end());
        // s[4] is the centre texel and order[4] the fifth of nine. A whole texel is picked, not a
        // median per channel. In a corner five samples lie outside, so with positive luminances
        // inside the median is the zero texel.
        return Lerp(s[4], s[order[4].second], blend);
    });
}

// Mode 0 min, 1 max, 2 mean, 3 per-channel median (mean of the middle two
// for an even count) of the input and the first k history images.
inline VisionImage RefTemporal(const VisionImage& in, const std::vector<VisionImage>& history, int k, int mode)
{
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        VisionTexel r;
        for (int c = 0; c < 4; ++c) {
            // Starting with the input keeps the list non-empty: with k = 0 the modes all return
            // the input.
            std::vector<float> v = {in.at(x, y)[c]};
            // k must not exceed the number of history images.
            for (int i = 0; i < k; ++i) v.push_back(history[i].at(x, y)[c]);
            std::sort(v.begin(), v.end());
            float sum = 0;
            for (float f : v) sum += f;
            const size_t n = v.size(), mid = n / 2;
            // For 1, 2, 4, 9 the mean is 4 and the median 0.5 * (2 + 4) = 3.
            r[c] = mode == 0   ? v.front()
                   : mode == 1 ? v.back()
                   : mode == 2 ? sum / float(n)
                   : (n & 1)   ? v[mid]
                               : 0.5f * (v[mid - 1] + v[mid]);
        }
        return r;
    });
}

// ---- per-pixel operations

inline VisionImage RefBitCrush(const VisionImage& in, float levels, float blend)
{
    const float t = std::max(levels, 1.0f);
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        const VisionTexel c = in.at(x, y);
        // The floor keeps the division by l below finite for black texels.
        const float l = std::max(RefLuminance(c), 0.0001f);
        // With t = 4, l = 0.5 gives trunc(2.9) / 4 = 0.5, l = 0.1 gives trunc(0.98) / 4 = 0, and l
        // near 1 gives 5 / 4 = 1.25, above the input.
        const float q = std::trunc(l * t * 1.2f + 0.5f) / t;
        VisionTexel r = c;
        // One factor scales the three colour channels, which keeps their ratios; alpha stays as it
        // was.
        for (int i = 0; i < 3; ++i) r[i] = c[i] + blend * (c[i] / l * q - c[i]);
        return r;
    });
}

inline VisionImage RefGreyscale(const VisionImage& in, float scale, float threshold)
{
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        const VisionTexel c = in.at(x, y);
        // The threshold comes off before scaling: with threshold 0.25 and scale 2, grey 0.5 gives
        // 0.5 and anything from 0.75 up gives 1. Alpha receives the same value.
        const float g = std::clamp((0.2989f * c[0] + 0.5867f * c[1] + 0.1144f * c[2] - threshold) * scale, 0.0f, 1.0f);
        return VisionTexel{g, g, g, g};
    });
}

inline VisionImage RefThreshold(const VisionImage& in, float threshold, float softness, float exponent, int mode,
                                bool mask, float blend)
{
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        const VisionTexel c = in.at(x, y);
        const float l = std::max(RefLuminance(c), 0.0001f), d = l - threshold;
        // e is how far the luminance strays from the kept side: mode 0 keeps what is below the
        // threshold, mode 1 what is above, other modes a band around it.
        const float e = mode == 0 ? std::max(d, 0.0f) : mode == 1 ? std::max(-d, 0.0f) : std::fabs(d);
        // With e = 0.1, softness 0.2 and exponent 2 this is (1 - 0.5)^2 = 0.25. The floor on
        // softness turns 0 into a nearly hard step instead of a division by zero.
        const float f = std::pow(1.0f - std::min(e / std::max(softness, 0.00001f), 1.0f), exponent);
        // Dividing by l first gives the colour a luminance of about f whatever its brightness was;
        // the mask form writes f to alpha too.
        const VisionTexel result =
                mask ? VisionTexel{f, f, f, f} : VisionTexel{c[0] / l * f, c[1] / l * f, c[2] / l * f, c[3]};
        return Lerp(c, result, blend);
    });
}

// Hue by sextant (0 for grey), saturation max - min, value max.
inline VisionTexel RefRGBToHSV(const VisionTexel& c)
{
    const float hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]}), delta = hi - lo;
    float h = 0;
    if (delta > 0) {
        // Ties for the maximum fall through to a later branch: (1, 1, 0) takes the green one, (0 -
        // 1) / 1 + 2 = 1, and (1, 0, 1) the blue one, 1 + 4 = 5.
        if (c[0] > c[1] && c[0] > c[2]) h = (c[1] - c[2]) / delta;
        else if (c[1] > c[2]) h = (c[2] - c[0]) / delta + 2;
        else h = (c[0] - c[1]) / delta + 4;
    }
    // The extra turn makes negative hues positive before floor removes whole turns: (1, 0, 0.5)
    // has h = -0.5 and ends at about 0.917.
    const float hue = h * 60.0f / 360.0f + 1.0f;
    return {hue - std::floor(hue), hi > 0 ? delta : 0.0f, hi, c[3]};
}

inline VisionImage RefFrameDifference(const VisionImage& in, const VisionImage& previous, float scale, bool positive)
{
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        VisionTexel r = {0, 0, 0, 1};
        for (int c = 0; c < 3; ++c) {
            const float d = in.at(x, y)[c] - previous.at(x, y)[c];
            // With positive set, channels that got darker give 0. The scaled result is not
            // clamped.
            r[c] = (positive ? std::max(d, 0.0f) : std::fabs(d)) * scale;
        }
        return r;
    });
}

inline VisionImage RefDifferenceWeightAlpha(const VisionImage& in, const VisionImage& previous, float alpha)
{
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        VisionTexel r = in.at(x, y);
        float sum = 0;
        for (int c = 0; c < 3; ++c) sum += std::fabs(in.at(x, y)[c] - previous.at(x, y)[c]);
        // Channel differences of 0.5, 0.25 and 0.25 with alpha 2 give 0.666; the input's own alpha
        // is replaced.
        r[3] = std::clamp(0.333f * sum * alpha, 0.0f, 1.0f);
        return r;
    });
}

// Sobel of 0.57 r + 0.28 g + 0.15 b, positions wrapped modulo (w - 1, h - 1).
inline VisionImage RefNormalMap(const VisionImage& in, float scale, const float normalScale[3])
{
    // The period is one less than the size, so the last column reads column 0. The minimum of 1
    // avoids a modulo by zero on one-texel sides.
    const int px = std::max(in.width - 1, 1), py = std::max(in.height - 1, 1);
    auto height = [&](int x, int y) {
        // In C++ % keeps the dividend's sign, hence the second one: with px = 3, x = -1 gives -1,
        // then 2.
        const int wx = ((x % px) + px) % px, wy = ((y % py) + py) % py;
        const VisionTexel c = in.at(wx, wy);
        return 0.57f * c[0] + 0.28f * c[1] + 0.15f * c[2];
    };
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        float h[9];
        for (int i = 0; i < 9; ++i) h[i] = height(x + i % 3 - 1, y + i / 3 - 1);
        const float gx = (h[2] + 2 * h[5] + h[8]) - (h[0] + 2 * h[3] + h[6]);
        const float gy = (h[6] + 2 * h[7] + h[8]) - (h[0] + 2 * h[1] + h[2]);
        // scale is the z component before normalising, so a larger one flattens the normals. It
        // must not be 0, or flat areas would divide by zero.
        const float len = std::sqrt(gx * gx + gy * gy + scale * scale);
        // normalScale applies after normalising, so the vector need not keep unit length. With all
        // scales 1 a flat area packs to (0.5, 0.5, 1).
        const float n[3] = {gx / len * normalScale[0], gy / len * normalScale[1], scale / len * normalScale[2]};
        return VisionTexel{n[0] * 0.5f + 0.5f, n[1] * 0.5f + 0.5f, n[2] * 0.5f + 0.5f, 1.0f};
    });
}

} // namespace TessTest
