#pragma once
// A CPU shadow mask of a small scene: each pixel of a pinhole camera at
// `eye` looking down +z (vertical field of view 2 atan(tanHalfFovY), square
// pixels) finds its first triangle, then a ray from that surface point to a
// point light (or against a directional light) says whether another
// triangle is in the way.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest {

struct ShadowRefTriangle {
    std::array<float, 3> a, b, c;
};

// Two triangles of the axis-aligned quad |x - cx| <= hx, |y - cy| <= hy at
// depth z.
inline void ShadowRefQuadZ(std::vector<ShadowRefTriangle>& out, float cx, float cy, float z, float hx, float hy)
{
    const std::array<float, 3> p00{cx - hx, cy - hy, z}, p10{cx + hx, cy - hy, z}, p01{cx - hx, cy + hy, z},
            p11{cx + hx, cy + hy, z};
    out.push_back({p00, p10, p11});
    out.push_back({p00, p11, p01});
}

// Distance along o + t d to the triangle (Moller-Trumbore), negative on a miss.
inline float ShadowRefHit(const ShadowRefTriangle& tri, const float o[3], const float d[3])
{
    float e1[3], e2[3], s[3];
    for (int i = 0; i < 3; ++i) {
        e1[i] = tri.b[i] - tri.a[i];
        e2[i] = tri.c[i] - tri.a[i];
        s[i] = o[i] - tri.a[i];
    }
    const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    if (std::fabs(det) < 1e-12f) return -1.0f;
    const float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
    if (u < 0.0f || u > 1.0f) return -1.0f;
    const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
    if (v < 0.0f || u + v > 1.0f) return -1.0f;
    return (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
}

// Per pixel, row by row: -1 where no triangle is seen, 1 where the seen
// surface is in the shadow of an occluder, 0 where it is lit. The light is
// a point at `light`, or, with `directional`, a direction the light travels
// along (the shadow ray then runs against it, far past the scene).
inline std::vector<int> ShadowRefMask(int width, int height, const float eye[3], float tanHalfFovY,
                                      const std::vector<ShadowRefTriangle>& scene,
                                      const std::vector<ShadowRefTriangle>& occluders, const float light[3],
                                      bool directional = false)
{
    std::vector<int> mask(size_t(width) * size_t(height), -1);
    const float aspect = float(width) / float(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float d[3] = {((x + 0.5f) / width * 2.0f - 1.0f) * tanHalfFovY * aspect,
                                (1.0f - (y + 0.5f) / height * 2.0f) * tanHalfFovY, 1.0f};
            float nearest = 1e30f;
            for (const ShadowRefTriangle& t : scene) {
                const float h = ShadowRefHit(t, eye, d);
                if (h > 0.0f && h < nearest) nearest = h;
            }
            if (nearest >= 1e30f) continue;
            const float p[3] = {eye[0] + nearest * d[0], eye[1] + nearest * d[1], eye[2] + nearest * d[2]};
            constexpr float kFar = 1000.0f;
            const float toLight[3] = {directional ? -light[0] * kFar : light[0] - p[0],
                                      directional ? -light[1] * kFar : light[1] - p[1],
                                      directional ? -light[2] * kFar : light[2] - p[2]};
            int shadowed = 0;
            for (const ShadowRefTriangle& t : occluders) {
                const float h = ShadowRefHit(t, p, toLight);
                if (h > 1e-4f && h < 1.0f - 1e-4f) shadowed = 1;
            }
            mask[size_t(y) * size_t(width) + size_t(x)] = shadowed;
        }
    return mask;
}

// True where a pixel of the mask has a 4- or 8-neighbour of another value:
// the one-pixel band along every edge that filtering may blur.
inline bool ShadowRefOnEdge(const std::vector<int>& mask, int width, int height, int x, int y)
{
    const int v = mask[size_t(y) * size_t(width) + size_t(x)];
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            if (mask[size_t(ny) * size_t(width) + size_t(nx)] != v) return true;
        }
    return false;
}

} // namespace TessTest
