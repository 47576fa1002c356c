#pragma once
// The scenes of the ray-tracing benchmarks: a random soup of small triangles
// in the unit cube (scaled by `scale` about the origin) and 65,536 rays,
// "primary" from a pinhole at (0.5, 0.5, -1) looking down +z over the cube
// (coherent) or "diffuse" from random points in random directions.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace TessBench {

constexpr uint32_t kRays = 4096 * 16;
constexpr uint32_t kRayTriangles = 100000;

struct BenchSoup {
    std::vector<float> positions;
    std::vector<uint32_t> indices;
};

inline BenchSoup MakeSoup(uint32_t n)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), edge(-0.02f, 0.02f);
    BenchSoup soup;
    soup.positions.reserve(size_t(n) * 9);
    for (uint32_t t = 0; t < n; ++t) {
        const float a[3] = {unit(random), unit(random), unit(random)};
        for (int j = 0; j < 3; ++j) {
            for (int c = 0; c < 3; ++c) soup.positions.push_back(j == 0 ? a[c] : a[c] + edge(random));
            soup.indices.push_back(t * 3 + j);
        }
    }
    return soup;
}

// Origin and direction as two float4 each.
inline std::vector<float> MakeRays(bool primary)
{
    std::mt19937 random(6);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> rays;
    rays.reserve(size_t(kRays) * 8);
    const uint32_t side = 256;
    for (uint32_t i = 0; i < kRays; ++i) {
        float o[3], d[3];
        if (primary) {
            // A pinhole at (0.5, 0.5, -1) looking down +z over the cube.
            o[0] = 0.5f, o[1] = 0.5f, o[2] = -1.0f;
            d[0] = (float(i % side) + 0.5f) / side - 0.5f;
            d[1] = (float(i / side) + 0.5f) / side - 0.5f;
            d[2] = 1.0f;
        } else {
            for (int c = 0; c < 3; ++c) o[c] = unit(random);
            const float z = 2.0f * unit(random) - 1.0f, phi = 6.2831853f * unit(random), r = std::sqrt(1.0f - z * z);
            d[0] = r * std::cos(phi), d[1] = r * std::sin(phi), d[2] = z;
        }
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        rays.insert(rays.end(), {o[0], o[1], o[2], 1.0f, d[0] / length, d[1] / length, d[2] / length, 0.0f});
    }
    return rays;
}

} // namespace TessBench
