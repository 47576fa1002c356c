#pragma once
// A CPU build of the triangle octree's lists, with the same overlap test as
// the GPU build: for every coarse voxel of the 64^3 grid the triangles that
// overlap it, and for every fine cell of the 256^3 grid the triangles that
// overlap it, each triangle given in grid space ([0, 1] on every axis). A
// triangle without area, or with a coordinate that is not finite, is left
// out. Also a brute-force closest hit of a ray against every triangle.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace TessTest {

using OctreeVec3 = std::array<float, 3>;
struct OctreeTriangle {
    OctreeVec3 v[3];
};

inline OctreeVec3 OctreeSub(const OctreeVec3& a, const OctreeVec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline OctreeVec3 OctreeCross(const OctreeVec3& a, const OctreeVec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline float OctreeDot(const OctreeVec3& a, const OctreeVec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline bool OctreeReferenceAxisSeparates(const OctreeVec3& axis, const OctreeVec3& v0, const OctreeVec3& v1,
                                         const OctreeVec3& v2, float h)
{
    const float p0 = OctreeDot(axis, v0), p1 = OctreeDot(axis, v1), p2 = OctreeDot(axis, v2);
    const float r = OctreeDot({std::fabs(axis[0]), std::fabs(axis[1]), std::fabs(axis[2])}, {h, h, h});
    return std::min(p0, std::min(p1, p2)) > r || std::max(p0, std::max(p1, p2)) < -r;
}

// Separating axes: the boxes' bounds, the plane, the nine edge-axis
// crosses. Touching counts as overlap.
inline bool OctreeReferenceOverlap(const OctreeVec3& centre, float h, const OctreeTriangle& t)
{
    const OctreeVec3 v0 = OctreeSub(t.v[0], centre), v1 = OctreeSub(t.v[1], centre), v2 = OctreeSub(t.v[2], centre);
    for (int a = 0; a < 3; ++a) {
        if (std::min(v0[a], std::min(v1[a], v2[a])) > h) return false;
        if (std::max(v0[a], std::max(v1[a], v2[a])) < -h) return false;
    }
    const OctreeVec3 e0 = OctreeSub(v1, v0), e1 = OctreeSub(v2, v1), e2 = OctreeSub(v0, v2);
    const OctreeVec3 n = OctreeCross(e0, e1);
    const float d = OctreeDot(n, v0);
    const float r = OctreeDot({std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])}, {h, h, h});
    if (d > r || d < -r) return false;
    for (const OctreeVec3& e : {e0, e1, e2}) {
        if (OctreeReferenceAxisSeparates({0, -e[2], e[1]}, v0, v1, v2, h)) return false;
        if (OctreeReferenceAxisSeparates({e[2], 0, -e[0]}, v0, v1, v2, h)) return false;
        if (OctreeReferenceAxisSeparates({-e[1], e[0], 0}, v0, v1, v2, h)) return false;
    }
    return true;
}

inline bool OctreeReferenceKeeps(const OctreeTriangle& t)
{
    for (const OctreeVec3& v : t.v)
        for (float c : v)
            if (!std::isfinite(c) || std::fabs(c) >= 1e30f) return false;
    const OctreeVec3 n = OctreeCross(OctreeSub(t.v[1], t.v[0]), OctreeSub(t.v[2], t.v[0]));
    return n[0] != 0.0f || n[1] != 0.0f || n[2] != 0.0f;
}

// Cell (x, y, z) at linear index x + res (y + res z) -> sorted triangle list.
inline std::map<uint32_t, std::vector<uint32_t>> OctreeReferenceCells(const std::vector<OctreeTriangle>& triangles,
                                                                      int res)
{
    std::map<uint32_t, std::vector<uint32_t>> cells;
    const float size = 1.0f / float(res);
    for (uint32_t i = 0; i < triangles.size(); ++i) {
        const OctreeTriangle& t = triangles[i];
        if (!OctreeReferenceKeeps(t)) continue;
        int first[3], last[3];
        for (int a = 0; a < 3; ++a) {
            float lo = std::min(t.v[0][a], std::min(t.v[1][a], t.v[2][a])) * float(res);
            float hi = std::max(t.v[0][a], std::max(t.v[1][a], t.v[2][a])) * float(res);
            lo = std::clamp(lo, -2.0f, float(res) + 2.0f);
            hi = std::clamp(hi, -2.0f, float(res) + 2.0f);
            first[a] = std::max(int(std::floor(lo)) - 1, 0);
            last[a] = std::min(int(std::floor(hi)) + 1, res - 1);
        }
        for (int z = first[2]; z <= last[2]; ++z)
            for (int y = first[1]; y <= last[1]; ++y)
                for (int x = first[0]; x <= last[0]; ++x) {
                    const OctreeVec3 centre = {(float(x) + 0.5f) * size, (float(y) + 0.5f) * size,
                                               (float(z) + 0.5f) * size};
                    if (OctreeReferenceOverlap(centre, 0.5f * size, t))
                        cells[uint32_t(x + res * (y + res * z))].push_back(i);
                }
    }
    return cells;
}

// The nearest triangle a ray hits (Moller-Trumbore, both sides), or -1.
inline int OctreeBruteForceHit(const std::vector<OctreeTriangle>& triangles, const OctreeVec3& o, const OctreeVec3& d,
                               float& distance)
{
    int best = -1;
    distance = 1e30f;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const OctreeTriangle& t = triangles[i];
        const OctreeVec3 e1 = OctreeSub(t.v[1], t.v[0]), e2 = OctreeSub(t.v[2], t.v[0]);
        const OctreeVec3 p = OctreeCross(d, e2);
        const double det = OctreeDot(e1, p);
        if (std::fabs(det) < 1e-12) continue;
        const OctreeVec3 s = OctreeSub(o, t.v[0]);
        const double u = OctreeDot(s, p) / det;
        if (u < 0 || u > 1) continue;
        const OctreeVec3 q = OctreeCross(s, e1);
        const double v = OctreeDot(d, q) / det;
        if (v < 0 || u + v > 1) continue;
        const double tt = OctreeDot(e2, q) / det;
        if (tt >= 0 && tt < distance) {
            distance = float(tt);
            best = int(i);
        }
    }
    return best;
}

} // namespace TessTest
