/*
 * Recomputes the glitches on the CPU so that a test has expected values to hold against a pass.
 * The two line functions take one row or column and return a new line of equal length; they look
 * pixels up only in the input, so no written pixel feeds a later lookup. The distortion function
 * walks a whole image and returns a count. Breaks and distortion share one integer hash, so equal
 * inputs give equal results.
 */
#pragma once
// CPU models of the row and column glitches, one line at a time: the pixel
// sort of bright runs and the bad digital breaks (repeat or jump); and the
// pixels the line distortion picks. Written from the passes' description
// for the tests to compare against.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest {

using GlitchPixel = std::array<float, 4>;

// Off the line: transparent black.
inline GlitchPixel GlitchAt(const std::vector<GlitchPixel>& line, int64_t p)
{
    return p >= 0 && p < int64_t(line.size()) ? line[size_t(p)] : GlitchPixel{0, 0, 0, 0};
}

// The mixing relies on unsigned wrap modulo 2^32; signed integers would overflow. The mask leaves
// 0 to 2^31 - 1, hence the divisions by 2^31 in the callers.
inline uint32_t BadDigitalReferenceHash(uint32_t n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// One line of bad digital: `index` is the row (or column) number.
inline std::vector<GlitchPixel> BadDigitalReferenceLine(const std::vector<GlitchPixel>& line, int index,
                                                        float breakThreshold, int minPixel, int maxPixel,
                                                        int maxRepeatLength)
{
    const int n = int(line.size());
    std::vector<GlitchPixel> out(line.size());
    uint32_t seed = uint32_t(index) * uint32_t(n);
    int hold = 0;
    int64_t source = 0;
    GlitchPixel colour = GlitchAt(line, 0);
    for (int x = 0; x < n; ++x) {
        // While a colour is held, source and seed stand still, so a repeat pushes the rest of the
        // line along instead of covering it.
        if (hold <= 0) {
            colour = GlitchAt(line, source >= 0 ? source % n : -1);
            if (x >= minPixel && x < maxPixel) {
                if (float(BadDigitalReferenceHash(seed)) / 2147483648.0f > breakThreshold) {
                    // The length is 0 to maxRepeatLength - 1. The zero case avoids a modulo by
                    // zero, and its -1 cancels the later step of source, so a jump shows the same
                    // pixel again.
                    const int len = maxRepeatLength != 0
                                            ? int(BadDigitalReferenceHash(seed + 3u) % uint32_t(maxRepeatLength))
                                            : -1;
                    if (BadDigitalReferenceHash(seed + 7u) < 1073741824u) {
                        // The colour is already fetched, so the jump shows from the next pixel:
                        // with source 10 and len 5, this pixel shows 10 and the next 16.
                        source += len;
                        hold = 0;
                    } else {
                        // The decrement below counts this pixel too: len 3 shows the colour three
                        // times, 0 and 1 both once.
                        hold = len;
                    }
                }
                seed += 9u;
            }
            source += 1;
        }
        out[size_t(x)] = colour;
        hold -= 1;
    }
    return out;
}

// One line of the pixel sort with the brightness threshold.
inline std::vector<GlitchPixel> DataMoshReferenceLine(const std::vector<GlitchPixel>& line, float threshold)
{
    constexpr int kSlots = 32;
    const int n = int(line.size());
    std::vector<GlitchPixel> out = line;
    auto bright = [&](int p) {
        const GlitchPixel c = GlitchAt(line, p);
        return (c[0] + c[1] + c[2]) * 0.3333f >= threshold;
    };
    auto weight = [](const GlitchPixel& c, float w) { return c[0] * w + c[1] * w + c[2] * w + c[3] * w; };
    int i = 0;
    while (i < n - 1) {
        int start = i;
        while (start < n && !bright(start)) ++start;
        int end = start + 1;
        while (end < n && bright(end)) ++end;
        // The run is [start, end). With no bright pixel left, start is n and count 1, and the
        // bounds check on writing drops the result.
        const int count = end - start;
        GlitchPixel slots[kSlots];
        slots[0] = GlitchAt(line, start);
        if (count < kSlots)
            for (int k = 1; k <= count; ++k) slots[k] = GlitchAt(line, start + k);
        else
            for (int k = 1; k < kSlots; ++k) slots[k] = GlitchAt(line, start + (k * count) / kSlots);
        // The last slot of the run stays out of the sort: a run of 5 sorts slots 0 to 3, and slot
        // 4 keeps its pixel.
        const int sorted = std::min(count, kSlots) - 1;
        for (int j = 1; j < sorted; ++j) {
            const GlitchPixel key = slots[j];
            const float keyWeight = weight(key, 0.3333f);
            int m = j - 1;
            // The two factors differ on purpose of order: of two pixels with the same positive
            // sum, the later one moves ahead. A sum of 3 compares 0.99999 with 0.9999.
            while (m >= 0 && weight(slots[m], 0.33333f) > keyWeight) {
                slots[m + 1] = slots[m];
                --m;
            }
            slots[m + 1] = key;
        }
        for (int k = 0; k <= count; ++k) {
            GlitchPixel colour;
            if (count < kSlots) {
                colour = slots[k];
            } else {
                // Long runs are stretched back from 32 samples: with count 64, slot k holds pixel
                // 2k of the run, and output 32 gives t = 15.5, halfway between slots 15 and 16.
                const float t = float(k) * 31.0f / float(count);
                const int a = std::min(int(std::floor(t)), kSlots - 1), b = std::min(a + 1, kSlots - 1);
                const float f = t - float(a);
                for (int c = 0; c < 4; ++c) colour[size_t(c)] = slots[a][size_t(c)] + f * (slots[b][size_t(c)] - slots[a][size_t(c)]);
            }
            const int p = start + k;
            if (p >= 0 && p < n) out[size_t(p)] = colour;
        }
        i = end + 1;
    }
    return out;
}

// How many lines the line distortion appends for a width x height image
// (row-major texels): the grid points of the visited 32-pixel blocks that
// pass brightness, sparseness, strength and colour. `uncertain` counts the
// points whose tests lie within float rounding of their bounds.
inline int LineDistortReferenceCount(const std::vector<GlitchPixel>& image, uint32_t width, uint32_t height,
                                     float sparseness, float threshold, int& uncertain)
{
    int lines = 0;
    uncertain = 0;
    // Only whole blocks count, with 8 points each way, 4 pixels apart: width 100 gives 24 columns,
    // the last at pixel 92.
    const uint32_t across = width / 32 * 8, down = height / 32 * 8;
    for (uint32_t ty = 0; ty < down; ++ty)
        for (uint32_t tx = 0; tx < across; ++tx) {
            const uint32_t px = 4 * tx, py = 4 * ty;
            if (px >= width || py >= height) continue;
            const GlitchPixel& c = image[size_t(py) * width + px];
            const double r = double(BadDigitalReferenceHash(py * 2200u + px)) / 2147483648.0;
            // Sparseness 4 gives k = 1/16, so about one point in sixteen passes; values below 1
            // act as 1.
            const double keep = 1.0 / std::max(double(sparseness), 1.0), k = keep * keep;
            const double brightness = c[0] * 0.3333 + c[1] * 0.3333 + c[2] * 0.3333;
            bool near = std::fabs(brightness - threshold) < 1e-4 || std::fabs(r - k) < 1e-5;
            if (!(brightness > threshold) || r > k) {
                uncertain += near;
                continue;
            }
            // Full strength up to r = 0.75 k, then a linear drop to 0 at k: r = 0.9 k gives 0.4.
            const double fade = std::clamp((1.0 - r / k) * 4.0, 0.0, 1.0);
            const uint32_t a = tx + ty * 2048u, b = ty + tx * 2048u;
            const double angle = double(BadDigitalReferenceHash(7u * a + 1337u)) / 1073741824.0 - 1.0;
            const double s = std::sin(angle), co = std::cos(angle);
            // Together with the matrix below this turns the colour about the grey axis; the three
            // weights sum to about 1, so greys hardly change.
            const double t = (1.0 - co) * 0.333333, q = s * 0.57735;
            const double m0 = co + t, m1 = t - q, m2 = t + q;
            const double rotated[3] = {m0 * c[0] + m1 * c[1] + m2 * c[2], m2 * c[0] + m0 * c[1] + m1 * c[2],
                                       m1 * c[0] + m2 * c[1] + m0 * c[2]};
            const double strongest = std::max(rotated[0], std::max(rotated[1], rotated[2]));
            const double v = fade * double(BadDigitalReferenceHash(3u * b + 13u));
            near = near || std::fabs(strongest - 0.1) < 1e-4 || std::fabs(v - 214748368.0) < 2e3;
            if (v > 214748368.0 && strongest > 0.1) ++lines;
            uncertain += near;
        }
    return lines;
}

} // namespace TessTest
