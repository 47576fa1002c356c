#pragma once
// The CPU twin of the mask generators' anti-aliased fill: every pixel
// centre tested against the polygon moved by each of the 256 half-pixel
// offsets the GPU pass uses (the same integer hash), inside by the non-zero
// winding rule; the share of hits is the pixel's coverage. Rows from the
// top, points in clip space (-1..1, y up).

#include <array>
#include <cstdint>
#include <vector>

namespace TessTest {

struct MaskPoint {
    float x, y;
};
using MaskContour = std::vector<MaskPoint>;

// A value in -1..1 from an integer, in 32-bit wrapping arithmetic.
inline float MaskHash(uint32_t k)
{
    k = k ^ (k << 13);
    const uint32_t h = (k * (k * k * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return float(h) / 1073741824.0f - 1.0f;
}

// The winding number of the contours around the point.
inline int MaskWinding(const std::vector<MaskContour>& contours, float x, float y)
{
    int winding = 0;
    for (const MaskContour& c : contours)
        for (size_t i = 0; i < c.size(); ++i) {
            const MaskPoint& a = c[i];
            const MaskPoint& b = c[(i + 1) % c.size()];
            const float side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
            if (a.y <= y && b.y > y && side > 0) ++winding;
            else if (a.y > y && b.y <= y && side < 0) --winding;
        }
    return winding;
}

// Coverage of every pixel of a width x height target, row by row.
inline std::vector<float> MaskCoverage(const std::vector<MaskContour>& contours, uint32_t width, uint32_t height,
                                       int passes = 256)
{
    std::vector<float> coverage(size_t(width) * height, 0.0f);
    for (int i = 0; i < passes; ++i) {
        const float dx = MaskHash(13u * uint32_t(i) + 3u) / float(width);
        const float dy = MaskHash(1337u * uint32_t(i) + 91u) / float(height);
        for (uint32_t py = 0; py < height; ++py)
            for (uint32_t px = 0; px < width; ++px) {
                const float x = (float(px) + 0.5f) / float(width) * 2.0f - 1.0f;
                const float y = 1.0f - (float(py) + 0.5f) / float(height) * 2.0f;
                if (MaskWinding(contours, x - dx, y - dy) != 0) coverage[py * width + px] += 1.0f / float(passes);
            }
    }
    return coverage;
}

// The polygon's area in pixels of the target (shoelace over every contour,
// for contours that do not overlap).
inline float MaskArea(const std::vector<MaskContour>& contours, uint32_t width, uint32_t height)
{
    double area = 0.0;
    for (const MaskContour& c : contours) {
        double twice = 0.0;
        for (size_t i = 0; i < c.size(); ++i) {
            const MaskPoint& a = c[i];
            const MaskPoint& b = c[(i + 1) % c.size()];
            twice += double(a.x) * b.y - double(b.x) * a.y;
        }
        area += twice < 0 ? -twice / 2 : twice / 2;
    }
    return float(area * width / 2.0 * height / 2.0);
}

} // namespace TessTest
