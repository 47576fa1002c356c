#pragma once
// CPU evaluations of the object collision database and of the collision
// kernels that read it, written from their descriptions, for the GPU tests
// to compare against. World-space triangles; row vectors.

#include "ParticleAffectorReference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace TessTest::CollisionReference {

using AffectorReference::V3;

inline V3 Add(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V3 Mul(const V3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline float Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline V3 Cross(const V3& a, const V3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline float Len(const V3& a) { return std::sqrt(Dot(a, a)); }

struct Triangle {
    V3 v0, v1, v2, velocity;
};

inline V3 SegmentPoint(const V3& p, const V3& a, const V3& b)
{
    const V3 ab = Sub(b, a);
    const float l = Dot(ab, ab);
    const float t = l > 0.0f ? std::clamp(Dot(Sub(p, a), ab) / l, 0.0f, 1.0f) : 0.0f;
    return Add(a, Mul(ab, t));
}

// The nearest point of the triangle to p: the projection when it falls
// inside, else the nearest edge point.
inline V3 ClosestPoint(const V3& p, const Triangle& t)
{
    const V3 n = Cross(Sub(t.v1, t.v0), Sub(t.v2, t.v0));
    const float nn = Dot(n, n);
    if (nn > 1e-20f) {
        const V3 q = Sub(p, Mul(n, Dot(Sub(p, t.v0), n) / nn));
        const V3 e[3] = {Sub(t.v1, t.v0), Sub(t.v2, t.v1), Sub(t.v0, t.v2)};
        const V3 c[3] = {t.v0, t.v1, t.v2};
        bool inside = true;
        for (int k = 0; k < 3; ++k) inside = inside && Dot(Cross(e[k], Sub(q, c[k])), n) >= 0.0f;
        if (inside) return q;
    }
    const V3 a = SegmentPoint(p, t.v0, t.v1), b = SegmentPoint(p, t.v1, t.v2), c = SegmentPoint(p, t.v2, t.v0);
    const float da = Len(Sub(p, a)), db = Len(Sub(p, b)), dc = Len(Sub(p, c));
    return da <= db && da <= dc ? a : (db <= dc ? b : c);
}

inline V3 Normal(const Triangle& t) { return AffectorReference::Normalised(Cross(Sub(t.v1, t.v0), Sub(t.v2, t.v0))); }

inline bool HasExtent(const V3& lo, const V3& hi)
{
    return lo[0] + 0.0001f < hi[0] || lo[1] + 0.0001f < hi[1] || lo[2] + 0.0001f < hi[2];
}

inline void Extent(const Triangle& t, V3& lo, V3& hi)
{
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::min({t.v0[a], t.v1[a], t.v2[a]});
        hi[a] = std::max({t.v0[a], t.v1[a], t.v2[a]});
    }
}

// The database's grid over bounds b0..b1 with 32 cells a side.
struct Grid {
    static constexpr int kSize = 32;
    V3 b0{}, b1{};
    std::vector<std::vector<uint32_t>> lists; // per cell, the triangles (in order)

    // The common bounds the gathering writes: each triangle with an extent,
    // widened by 0.005, in thousandths (truncated), as minimum and negated
    // maximum.
    static void Bounds(const std::vector<Triangle>& triangles, int out[6])
    {
        for (int a = 0; a < 6; ++a) out[a] = 0x7FFFFFFF;
        for (const Triangle& t : triangles) {
            V3 lo, hi;
            Extent(t, lo, hi);
            if (!HasExtent(lo, hi)) continue;
            for (int a = 0; a < 3; ++a) {
                out[a] = std::min(out[a], int((lo[a] - 0.005f) * 1000.0f));
                out[3 + a] = std::min(out[3 + a], int(-(hi[a] + 0.005f) * 1000.0f));
            }
        }
    }

    float Coordinate(float p, int a) const { return (p - b0[a]) / std::max(b1[a] - b0[a], 1e-6f) * float(kSize); }
    int Cell(float p, int a) const { return std::clamp(int(std::floor(Coordinate(p, a))), 0, kSize - 1); }
    static int Index(int x, int y, int z) { return x + (y + z * kSize) * kSize; }

    // Bins every triangle with an extent into the cells its bounds (widened
    // by 0.002) cover.
    void Bin(const std::vector<Triangle>& triangles)
    {
        lists.assign(kSize * kSize * kSize, {});
        for (uint32_t i = 0; i < triangles.size(); ++i) {
            V3 lo, hi;
            Extent(triangles[i], lo, hi);
            if (!HasExtent(lo, hi)) continue;
            int first[3], last[3];
            for (int a = 0; a < 3; ++a) {
                first[a] = std::clamp(int(Coordinate(lo[a] - 0.002f, a)), 0, kSize - 1);
                last[a] = std::clamp(int(Coordinate(hi[a] + 0.002f, a)), 0, kSize - 1);
            }
            for (int z = first[2]; z <= last[2]; ++z)
                for (int y = first[1]; y <= last[1]; ++y)
                    for (int x = first[0]; x <= last[0]; ++x) lists[Index(x, y, z)].push_back(i);
        }
    }

    V3 Centre(int x, int y, int z, int size) const
    {
        const int c[3] = {x, y, z};
        V3 r;
        for (int a = 0; a < 3; ++a) r[a] = b0[a] + (float(c[a]) + 0.5f) * (b1[a] - b0[a]) / float(size);
        return r;
    }

    // Distance from a cell centre of the finest level to its nearest
    // surface point among the triangles of the 27 cells around it.
    float NearestFromCentre(const std::vector<Triangle>& triangles, int x, int y, int z) const
    {
        const V3 centre = Centre(x, y, z, kSize);
        float best = 100000000.0f;
        for (int k = std::max(z - 1, 0); k <= std::min(z + 1, kSize - 1); ++k)
            for (int j = std::max(y - 1, 0); j <= std::min(y + 1, kSize - 1); ++j)
                for (int i = std::max(x - 1, 0); i <= std::min(x + 1, kSize - 1); ++i)
                    for (uint32_t t : lists[Index(i, j, k)])
                        best = std::min(best, Len(Sub(ClosestPoint(centre, triangles[t]), centre)));
        return best;
    }
};

// One particle through the ray collision kernel: up to ten sub-steps
// against every triangle (the grid visits every triangle the kernel's
// sphere can touch).
struct RayCollision {
    float restitution = 1.0f, radius = 0.05f;
    bool flipNormals = false, doubleSided = false;

    struct Result {
        V3 position, velocity;
        bool hit = false;
    };

    Result Step(const std::vector<Triangle>& triangles, const V3& p0, const V3& p1, V3 v) const
    {
        const int n = std::clamp(int(Len(Sub(p1, p0)) * 10.0f), 1, 10);
        V3 d = Mul(Sub(p1, p0), 1.0f / float(n));
        V3 p = p0;
        bool hit = false;
        for (int k = 0; k < n; ++k) {
            const float length = Len(d);
            if (!(length > 0.00001f)) {
                p = Add(p, d);
                continue;
            }
            const V3 dir = Mul(d, 1.0f / length);
            const float L = std::min(length, 0.1f), r = L + radius, R = r + 0.005f;
            float nearest = 100000000.0f, weightSum = 0.0f;
            V3 nearestPoint = p, normalSum{0, 0, 0}, velocitySum{0, 0, 0};
            for (const Triangle& t : triangles) {
                V3 lo, hi;
                Extent(t, lo, hi);
                if (!HasExtent(lo, hi)) continue;
                V3 normal = Normal(t);
                if (flipNormals) normal = Mul(normal, -1.0f);
                if (!doubleSided && Dot(normal, dir) > 0.0f) continue;
                const V3 q = ClosestPoint(p, t);
                const float e = Len(Sub(q, p));
                if (e > R) continue;
                const float w = AffectorReference::Saturate(1.0f - e / R);
                weightSum += w;
                normalSum = Add(normalSum, Mul(normal, w));
                velocitySum = Add(velocitySum, Mul(t.velocity, w));
                if (e < nearest) {
                    nearest = e;
                    nearestPoint = q;
                }
            }
            if (nearest < r) {
                const float nl = Len(normalSum);
                V3 N = weightSum > 0.0f && nl > 0.0f ? Mul(normalSum, 1.0f / nl) : normalSum;
                const V3 V = weightSum > 0.0f ? Mul(velocitySum, 1.0f / weightSum) : V3{0, 0, 0};
                if (doubleSided && Dot(N, Sub(p, nearestPoint)) < 0.0f) N = Mul(N, -1.0f);
                const float s = Dot(N, Sub(Add(p, d), nearestPoint)) - radius;
                const V3 placed = Add(Add(p, Mul(dir, s)), Mul(N, 0.001f));
                const float vn = std::min(Dot(N, v), 0.0f);
                v = Sub(v, Mul(N, (1.0f + restitution) * vn));
                const float kv = AffectorReference::Saturate(1000.0f * Dot(V, Mul(dir, -1.0f)));
                v = Add(v, Mul(V, kv));
                const float dn = std::min(Dot(N, d), 0.0f);
                d = Add(Sub(d, Mul(N, 2.0f * dn)), Mul(V, kv));
                p = placed;
                hit = true;
            } else {
                p = Add(p, Mul(dir, L));
            }
        }
        return {p, v, hit};
    }
};

// One particle through the object collision kernel against flat
// triangles (no sub-steps): a motion that crosses a triangle, or starts
// within the radius of one, goes back to where it was, lifted to the radius
// on the side it came from, with the step's velocity reflected.
struct ObjectCollision {
    float restitution = 1.0f, radius = 0.02f, step = 0.1f;

    struct Result {
        V3 position, velocity;
        bool hit = false;
    };

    Result Step(const std::vector<Triangle>& triangles, const V3& p0, const V3& p1, const V3& velocity) const
    {
        float best = radius;
        V3 nearest{}, normal{};
        bool hit = false;
        const V3 d = Sub(p1, p0);
        for (const Triangle& t : triangles) {
            const V3 n = Normal(t);
            const float a = Dot(n, Sub(p0, t.v0)), b = Dot(n, Sub(p1, t.v0));
            V3 q = ClosestPoint(p0, t);
            float e = Len(Sub(q, p0));
            if ((a > 0.0f) != (b > 0.0f) && a != b) {
                const V3 x = Add(p0, Mul(d, a / (a - b)));
                if (Len(Sub(ClosestPoint(x, t), x)) < 1e-6f) {
                    q = x;
                    e = 0.0f;
                }
            }
            if (e < best) {
                best = e;
                nearest = q;
                normal = n;
                hit = true;
            }
        }
        if (!hit) return {p1, velocity, false};
        if (Dot(normal, Sub(p0, nearest)) < 0.0f) normal = Mul(normal, -1.0f);
        const float lift = std::max(radius - (Dot(normal, Sub(p0, nearest)) - 0.0001f), 0.0f);
        V3 v = Mul(d, 1.0f / step);
        const float vn = std::min(Dot(normal, v), 0.0f);
        v = Sub(v, Mul(normal, (1.0f + restitution) * vn));
        return {Add(p0, Mul(normal, lift)), v, true};
    }
};

} // namespace TessTest::CollisionReference
