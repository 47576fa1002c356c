#pragma once
// CPU evaluations of what the screen-space particle renderers compute on
// the GPU: the dot-matrix snapping, the 2D shapes' distance functions and
// coverage, the 2D gradient field, the blob disc and depth blur, and the
// surface painter's grid cells and disc weights. The GPU tests compare the
// renderers' output with these.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest::ScreenParticleReference {

using V2 = std::array<float, 2>;
using V3 = std::array<float, 3>;
using V4 = std::array<float, 4>;

// The 31-bit integer hash of the particle kernels.
inline uint32_t Hash(uint32_t n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// The hash scaled to [-1, 0).
inline float Random(uint32_t n) { return float(Hash(n)) * (1.0f / 2147483648.0f) - 1.0f; }

inline float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

// ---- dot matrix
// A pixel position (origin bottom-left) snapped to its grid cell's corner:
// the pitch is at least 1 and the cell index truncates toward zero.
inline V2 SnapToDotGrid(V2 pixel, float gridSize)
{
    const float g = std::max(gridSize, 1.0f);
    return {std::trunc(pixel[0] / g) * g, std::trunc(pixel[1] / g) * g};
}

// ---- 2D shapes
enum Shape : int { kBox, kCircle, kRoundedBox, kTriangle, kChevron, kHoleBox, kRing, kHoleTriangle };

// The shape parameter of a quad of half width e: 0.99 (1 - inner / e).
inline float ShapeParameter(float innerRadius, float halfWidth) { return 0.99f * (1.0f - innerRadius / halfWidth); }

// Signed distance at a quad coordinate q in [-1, 1]^2, positive inside.
inline float ShapeDistance(int shape, V2 q, float k)
{
    const float ax = std::fabs(q[0]), ay = std::fabs(q[1]);
    switch (shape) {
    case kBox:
        return 0.99f - std::max(ax, ay);
    case kCircle:
        return 0.99f - std::hypot(q[0], q[1]);
    case kRoundedBox: {
        const float c = std::clamp(k - 0.5f, -0.5f, 0.5f);
        const float m = std::max(c + 0.495f, 0.0f);
        return 0.5f - std::hypot(std::max(ax - m, 0.0f), std::max(ay - m, 0.0f)) - c;
    }
    case kTriangle:
        return 0.99f - std::max(1.5f * ay + q[0], 0.5f - q[0]);
    case kChevron: {
        const float t = q[0] * (k + 2.0f) - 1.0f + 2.0f * ay;
        return 0.99f - std::max(std::fabs(t), ay);
    }
    case kHoleBox: {
        const float m = std::max(ax, ay);
        return std::min(0.99f - m, m - k);
    }
    case kRing: {
        const float r = std::hypot(q[0], q[1]);
        return std::min(0.99f - r, r - k);
    }
    case kHoleTriangle: {
        const float f = std::max(2.55f * ax + 1.8f * q[1] - 0.5f, -2.7f * q[1] - 0.375f);
        return std::min(0.99f - f, f - k);
    }
    default:
        return -1.0f;
    }
}

inline float ShapeCoverage(int shape, V2 q, float k, float softness)
{
    return Saturate(ShapeDistance(shape, q, k) / std::max(softness, 0.0001f));
}

// ---- 2D gradient
struct GradientParticle {
    V2 screen; // (x / w, -y / w): y pointing down
    V3 colour;
    float alpha;
};

// The field at a texel corner g (screen coordinates, y down): the
// weighted average colour with alpha 1, or 0 where nothing weighs.
inline V4 GradientField(const std::vector<GradientParticle>& particles, V2 g, float falloffScale, float falloffPower)
{
    double r = 0, gg = 0, b = 0, w = 0;
    for (const GradientParticle& p : particles) {
        if (!(p.alpha > 0.0f)) continue;
        const float d = std::hypot(p.screen[0] - g[0], p.screen[1] - g[1]);
        const float weight =
                p.alpha
                * std::pow(std::exp(-falloffScale * d) + 0.03f * std::exp(-falloffScale * d / 5.0f), falloffPower);
        r += p.colour[0] * weight;
        gg += p.colour[1] * weight;
        b += p.colour[2] * weight;
        w += weight;
    }
    if (!(w > 0.0)) return {0, 0, 0, 0};
    return {float(r / w), float(gg / w), float(b / w), 1.0f};
}

// The falloff scale the renderer binds: ten times the setting, at least 0.01.
inline float GradientFalloffScale(float setting) { return setting * 10.0f > 0.01f ? setting * 10.0f : 0.01f; }

// ---- blob
// A disc's coverage at quad coordinate q (0 outside) and its bumped depth.
inline float BlobCoverage(V2 q) { return std::max(1.0f - (q[0] * q[0] + q[1] * q[1]), 0.0f); }
inline float BlobDepth(float viewZ, float particleSize, V2 q)
{
    return viewZ + 0.707f * particleSize * std::sqrt(BlobCoverage(q));
}

// The depth-aware 13 x 13 blur of a depth image (row-major, width x
// height); texels outside the image take no part.
inline std::vector<float> BlurDepth(const std::vector<float>& depth, int width, int height, float cutoff)
{
    std::vector<float> out(depth.size(), 1000.0f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float d0 = depth[size_t(y * width + x)];
            double sum = 0, weights = 0;
            for (int dy = -6; dy <= 6; ++dy) {
                for (int dx = -6; dx <= 6; ++dx) {
                    const int px = x + dx, py = y + dy;
                    if (px < 0 || py < 0 || px >= width || py >= height) continue;
                    const float d = depth[size_t(py * width + px)];
                    const float range = (d - d0) * cutoff * 0.1f;
                    const float w = (1.0f - std::fabs(float(dx)) / 7.0f) * (1.0f - std::fabs(float(dy)) / 7.0f)
                                    * std::exp(-range * range);
                    sum += d * w;
                    weights += w;
                }
            }
            out[size_t(y * width + x)] = weights < 0.001 ? 1000.0f : float(sum / (weights + 0.0001));
        }
    }
    return out;
}

// ---- render to surfaces
// The cells of the 64-cell grid a particle at grid coordinate g (0 <= g <
// 1) registers in: the 2 x 2 x 2 block from trunc(g x 64 - 0.5) (toward
// zero, so never below 0), cells beyond 63 left out.
inline std::vector<std::array<int, 3>> SurfaceGridCells(V3 g)
{
    std::vector<std::array<int, 3>> cells;
    for (float v : g)
        if (!(v >= 0.0f && v < 1.0f)) return cells;
    int base[3];
    for (int a = 0; a < 3; ++a) base[a] = int(std::trunc(g[a] * 64.0f - 0.5f));
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const std::array<int, 3> c = {base[0] + dx, base[1] + dy, base[2] + dz};
                if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] > 63 || c[1] > 63 || c[2] > 63) continue;
                cells.push_back(c);
            }
    return cells;
}

// The weight of a disc of radius r at distance d from its centre.
inline float SurfaceDiscWeight(float distance, float radius, float a4, float particleAlpha)
{
    if (!(radius > 0.0f)) return 0.0f;
    const float x = Saturate(distance / radius);
    return (1.0f - x * x * x * x) * a4 * particleAlpha;
}

} // namespace TessTest::ScreenParticleReference
