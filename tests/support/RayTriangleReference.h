#pragma once
// CPU ray casting for checking ray-tracing structures: random triangle soups
// and rays, the closest hit by testing every triangle, and a stackless walk
// over hierarchy node records (hit and miss links, leaf flag in bit 31).
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace TessTest::RayReference {

using V3 = std::array<float, 3>;

inline V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V3 Cross(const V3& a, const V3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline float Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Moller-Trumbore, both faces: the distance, or -1 for a miss.
inline float RayTriangle(const V3& o, const V3& d, const V3& a, const V3& b, const V3& c)
{
    const V3 e1 = Sub(b, a), e2 = Sub(c, a), p = Cross(d, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-10f) return -1.0f;
    const float inv = 1.0f / det;
    const V3 s = Sub(o, a);
    const float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return -1.0f;
    const V3 q = Cross(s, e1);
    const float v = Dot(d, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return -1.0f;
    const float t = Dot(e2, q) * inv;
    return t >= 0.0f ? t : -1.0f;
}

struct Mesh {
    std::vector<float> positions; // 3 per vertex
    std::vector<uint32_t> indices; // 3 per triangle
    uint32_t Triangles() const { return uint32_t(indices.size() / 3); }
    V3 Corner(uint32_t t, int j) const
    {
        const float* p = &positions[size_t(indices[t * 3 + j]) * 3];
        return {p[0], p[1], p[2]};
    }
};

// n triangles of edge up to `size` with corners in the unit cube.
inline Mesh TriangleSoup(uint32_t n, float size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), edge(-size, size);
    Mesh mesh;
    for (uint32_t t = 0; t < n; ++t) {
        const V3 a = {unit(random), unit(random), unit(random)};
        for (int j = 0; j < 3; ++j) {
            for (int c = 0; c < 3; ++c) mesh.positions.push_back(j == 0 ? a[c] : a[c] + edge(random));
            mesh.indices.push_back(t * 3 + j);
        }
    }
    return mesh;
}

// A w x h grid of unit squares in z = 0, two triangles each.
inline Mesh Floor(uint32_t w, uint32_t h)
{
    Mesh mesh;
    for (uint32_t y = 0; y <= h; ++y)
        for (uint32_t x = 0; x <= w; ++x) mesh.positions.insert(mesh.positions.end(), {float(x), float(y), 0.0f});
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 2, d = a + w + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
        }
    return mesh;
}

struct Ray {
    V3 origin, direction;
};

// Rays from a shell around the unit cube towards points inside it.
inline std::vector<Ray> RandomRays(uint32_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), around(-1.0f, 2.0f);
    std::vector<Ray> rays(n);
    for (Ray& ray : rays) {
        ray.origin = {around(random), around(random), around(random)};
        const V3 target = {unit(random), unit(random), unit(random)};
        V3 d = Sub(target, ray.origin);
        const float length = std::sqrt(Dot(d, d));
        ray.direction = {d[0] / length, d[1] / length, d[2] / length};
    }
    return rays;
}

struct Hit {
    int32_t triangle = -1;
    float distance = 0.0f;
};

inline Hit ClosestHit(const Mesh& mesh, const Ray& ray)
{
    Hit hit;
    float best = 1e30f;
    for (uint32_t t = 0; t < mesh.Triangles(); ++t) {
        const float d = RayTriangle(ray.origin, ray.direction, mesh.Corner(t, 0), mesh.Corner(t, 1), mesh.Corner(t, 2));
        if (d >= 0.0f && d < best) {
            best = d;
            hit = {int32_t(t), d};
        }
    }
    return hit;
}

} // namespace TessTest::RayReference
