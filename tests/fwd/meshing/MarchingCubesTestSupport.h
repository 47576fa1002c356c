#pragma once
// GPU mesher tests: distance volumes filled here, the mesher's results read
// back, and CPU references of marching cubes and surface nets over the same
// samples.

#include "FwdTestSupport.h"
#include "support/gpu/ReadBack.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshing/MarchingCubesMesher.h"
#include "resource/SurfaceNetMesher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace TessTest {

namespace Fwd = Tessarine::Fwd;

// Samples of a field at the grid points, x fastest, then y, then z.
struct McVolume {
    int32_t w = 0, h = 0, d = 0;
    std::vector<float> values;

    float At(int32_t x, int32_t y, int32_t z) const
    {
        if (x < 0 || y < 0 || z < 0 || x >= w || y >= h || z >= d) return 0.0f;
        return values[size_t(x) + size_t(w) * (size_t(y) + size_t(h) * size_t(z))];
    }
};

// The field f(x, y, z) in grid units at every point, kept at least 1e-3
// off zero so that no sample lies exactly on the surface.
inline McVolume McFill(int32_t n, const std::function<float(float, float, float)>& f)
{
    McVolume v;
    v.w = v.h = v.d = n;
    v.values.resize(size_t(n) * n * n);
    for (int32_t z = 0; z < n; ++z)
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x) {
                float s = f(float(x), float(y), float(z));
                if (std::fabs(s) < 1e-3f) s = s < 0.0f ? -1e-3f : 1e-3f;
                v.values[size_t(x) + size_t(n) * (size_t(y) + size_t(n) * size_t(z))] = s;
            }
    return v;
}

// The three test shapes, centred, sized by the grid.
inline McVolume McSphere(int32_t n, float radiusFraction = 0.3f)
{
    const float c = 0.5f * float(n - 1) + 0.17f, r = radiusFraction * float(n);
    return McFill(n, [=](float x, float y, float z) {
        return std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c)) - r;
    });
}

inline McVolume McTorus(int32_t n)
{
    const float c = 0.5f * float(n - 1) + 0.11f, major = 0.27f * float(n), minor = 0.11f * float(n);
    return McFill(n, [=](float x, float y, float z) {
        const float q = std::sqrt((x - c) * (x - c) + (z - c) * (z - c)) - major;
        return std::sqrt(q * q + (y - c) * (y - c)) - minor;
    });
}

inline McVolume McBoxMinusSphere(int32_t n)
{
    const float c = 0.5f * float(n - 1) + 0.13f, half = 0.3f * float(n), r = 0.38f * float(n);
    return McFill(n, [=](float x, float y, float z) {
        const float qx = std::fabs(x - c) - half, qy = std::fabs(y - c) - half, qz = std::fabs(z - c) - half;
        const float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f)
                                        + std::max(qy, 0.0f) * std::max(qy, 0.0f)
                                        + std::max(qz, 0.0f) * std::max(qz, 0.0f));
        const float box = outside + std::min(std::max(qx, std::max(qy, qz)), 0.0f);
        const float sphere = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c)) - r;
        return std::max(box, -sphere);
    });
}

// A mesher's current mesh as read back.
struct McMesh {
    uint32_t vertexCount = 0;
    uint32_t triangleCount = 0;
    std::vector<std::array<float, 4>> positions; // vertexCount of them
    std::vector<std::array<uint32_t, 3>> triangles;
    std::vector<uint32_t> colours;
};

// A vertex named by what it belongs to: marching cubes (x, y, z, axis) of
// the grid edge it lies on, named by its lower point; surface nets
// (x, y, z, 0) of its cell. A triangle as its three names rotated so that
// the smallest comes first: equal for equal triangles of equal winding,
// whatever the vertex order of either mesh.
using McVertexKey = std::array<int32_t, 4>;
using McTriangleKey = std::array<McVertexKey, 3>;

// The edge of a marching-cubes vertex at p (grid units over the size n):
// the axis whose coordinate lies furthest from a whole number.
inline McVertexKey McEdgeOf(const float p[3], float n)
{
    McVertexKey key{0, 0, 0, 0};
    float furthest = -1.0f;
    for (int k = 0; k < 3; ++k) {
        const float q = p[k] * n, off = std::fabs(q - std::round(q));
        if (off > furthest) {
            furthest = off;
            key[3] = k;
        }
    }
    for (int k = 0; k < 3; ++k) {
        const float q = p[k] * n;
        key[k] = int32_t(k == key[3] ? std::floor(q) : std::round(q));
    }
    return key;
}

// The cell of a surface-net vertex before relaxation (strictly inside it).
inline McVertexKey McCellOf(const float p[3], float n)
{
    return {int32_t(std::floor(p[0] * n)), int32_t(std::floor(p[1] * n)), int32_t(std::floor(p[2] * n)), 0};
}

inline McTriangleKey McRotated(McTriangleKey t)
{
    while (!(t[0] <= t[1] && t[0] <= t[2])) std::rotate(t.begin(), t.begin() + 1, t.end());
    return t;
}

// Every directed edge of every triangle is matched by its reverse exactly
// once: a closed, consistently wound surface.
inline bool McIsClosed(const std::vector<McTriangleKey>& triangles)
{
    std::map<std::pair<McVertexKey, McVertexKey>, int> edges;
    for (const auto& t : triangles)
        for (int j = 0; j < 3; ++j) ++edges[{t[j], t[(j + 1) % 3]}];
    for (const auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
    }
    return !triangles.empty();
}

// The configuration of a cell: bit k for the corner (k & 1, k >> 1 & 1, k >> 2 & 1) below 0.
inline uint32_t McSurfaceNetConfiguration(const McVolume& v, int32_t x, int32_t y, int32_t z)
{
    uint32_t c = 0;
    for (int32_t k = 0; k < 8; ++k)
        if (v.At(x + (k & 1), y + ((k >> 1) & 1), z + ((k >> 2) & 1)) < 0.0f) c |= 1u << k;
    return c;
}

// CPU surface nets: the crossed cells with their vertices (grid units),
// relaxed the given number of times.
inline std::map<McVertexKey, std::array<float, 4>> McSurfaceNetVertices(const McVolume& v, int32_t relax)
{
    const auto& pairs = Tessarine::TessarineResource::SurfaceNetMesher::EdgeCorners();
    const auto& masks = Tessarine::TessarineResource::SurfaceNetMesher::EdgeMasks();
    std::map<McVertexKey, std::array<float, 4>> vertices;
    for (int32_t z = 0; z < v.d; ++z)
        for (int32_t y = 0; y < v.h; ++y)
            for (int32_t x = 0; x < v.w; ++x) {
                const uint32_t c = McSurfaceNetConfiguration(v, x, y, z);
                if (c == 0 || c == 255) continue;
                float sum[3] = {0, 0, 0};
                int count = 0;
                for (int k = 0; k < 12; ++k) {
                    if (!(masks[c] & (1u << k))) continue;
                    const int a = pairs[k][0], b = pairs[k][1];
                    const float da = v.At(x + (a & 1), y + ((a >> 1) & 1), z + ((a >> 2) & 1));
                    const float db = v.At(x + (b & 1), y + ((b >> 1) & 1), z + ((b >> 2) & 1));
                    ++count;
                    const float f = da / (da - db);
                    for (int i = 0; i < 3; ++i) {
                        const float pa = float((a >> i) & 1), pb = float((b >> i) & 1);
                        sum[i] += pa + f * (pb - pa);
                    }
                }
                vertices[{x, y, z, 0}] = {float(x) + sum[0] / float(count), float(y) + sum[1] / float(count),
                                          float(z) + sum[2] / float(count), float(c)};
            }
    for (int32_t pass = 0; pass < relax; ++pass) {
        auto next = vertices;
        for (auto& [cell, p] : next) {
            float mean[3] = {0, 0, 0};
            int count = 0;
            for (int k = 0; k < 6; ++k) {
                McVertexKey n = cell;
                n[k >> 1] += (k & 1) ? 1 : -1;
                auto found = vertices.find(n);
                if (found == vertices.end()) continue;
                for (int i = 0; i < 3; ++i) mean[i] += found->second[i];
                ++count;
            }
            if (count)
                for (int i = 0; i < 3; ++i) p[i] += 0.75f * (mean[i] / float(count) - p[i]);
        }
        vertices = next;
    }
    return vertices;
}

// CPU marching cubes over the same samples and table: one vertex per
// crossed edge leaving a grid point (x, y, z) along an axis, keyed by
// (point, axis), triangles wound as the mesher stores them.
struct McReference {
    std::map<std::array<int32_t, 4>, std::array<float, 3>> vertices; // grid units
    std::vector<std::array<std::array<int32_t, 4>, 3>> triangles;

    explicit McReference(const McVolume& v, float t = 0.0f)
    {
        static const int32_t corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        static const int32_t edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                             {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (int32_t z = 0; z < v.d; ++z)
            for (int32_t y = 0; y < v.h; ++y)
                for (int32_t x = 0; x < v.w; ++x) {
                    const float s0 = v.At(x, y, z);
                    for (int32_t i = 0; i < 3; ++i) {
                        const int32_t step[3] = {i == 0, i == 1, i == 2};
                        const float s1 = v.At(x + step[0], y + step[1], z + step[2]);
                        if ((s1 < t) == (s0 < t)) continue;
                        const float f = (t - s0) / (s1 - s0);
                        vertices[{x, y, z, i}] = {float(x) + f * float(step[0]), float(y) + f * float(step[1]),
                                                  float(z) + f * float(step[2])};
                    }
                }
        const auto& table = Fwd::MarchingCubesMesher::TriangleTable();
        for (int32_t z = 0; z < v.d; ++z)
            for (int32_t y = 0; y < v.h; ++y)
                for (int32_t x = 0; x < v.w; ++x) {
                    int32_t c = 0;
                    for (int32_t k = 0; k < 8; ++k)
                        if (v.At(x + corner[k][0], y + corner[k][1], z + corner[k][2]) < t) c |= 1 << k;
                    for (int32_t e = 0; e < 15 && table[c][e] >= 0; e += 3) {
                        std::array<std::array<int32_t, 4>, 3> tri;
                        for (int32_t j = 0; j < 3; ++j) {
                            const int32_t* a = corner[edges[table[c][e + j]][0]];
                            const int32_t* b = corner[edges[table[c][e + j]][1]];
                            int32_t axis = 0;
                            for (int32_t k = 0; k < 3; ++k)
                                if (a[k] != b[k]) axis = k;
                            const int32_t* low = a[axis] < b[axis] ? a : b;
                            tri[j] = {x + low[0], y + low[1], z + low[2], axis};
                        }
                        // Stored reversed, as the mesher does.
                        triangles.push_back({tri[2], tri[1], tri[0]});
                    }
                }
    }

    std::vector<McTriangleKey> TriangleKeys() const
    {
        std::vector<McTriangleKey> keys;
        for (const auto& tri : triangles) keys.push_back(McRotated({tri[0], tri[1], tri[2]}));
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

class MarchingCubesGpuFixture : public FwdGpuFixture {
protected:
    Tessarine::Core::Ref<D3D11::VolumeTexture> MakeVolume(const McVolume& v)
    {
        Tessarine::Core::Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
        EXPECT_TRUE(volume->Create(uint32_t(v.w), uint32_t(v.h), uint32_t(v.d), 1,
                                   Tessarine::Platform::Gpu::FORMAT_R32_FLOAT, 0, v.values.data(),
                                   uint32_t(v.w) * 4, Tessarine::Platform::Gpu::FORMAT_R32_FLOAT, false));
        return volume;
    }

    // An RGBA32F volume of one colour per point.
    Tessarine::Core::Ref<D3D11::VolumeTexture> MakeColourVolume(int32_t n,
                                                                const std::function<std::array<float, 4>(int, int, int)>& f)
    {
        std::vector<float> texels;
        for (int32_t z = 0; z < n; ++z)
            for (int32_t y = 0; y < n; ++y)
                for (int32_t x = 0; x < n; ++x) {
                    const auto c = f(x, y, z);
                    texels.insert(texels.end(), c.begin(), c.end());
                }
        Tessarine::Core::Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
        EXPECT_TRUE(volume->Create(uint32_t(n), uint32_t(n), uint32_t(n), 1,
                                   Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, 0, texels.data(),
                                   uint32_t(n) * 16, Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, false));
        return volume;
    }

    template <class T>
    std::vector<T> Read(Tessarine::Platform::Gpu::Buffer* buffer)
    {
        return buffer ? TessTest::ReadBuffer<T>(m_device->GetDevice(), Context(), buffer) : std::vector<T>();
    }

    std::vector<uint32_t> Words(D3D11::DrawIndirectArgumentBuffer* arguments)
    {
        return arguments && arguments->GetTwin() ? Read<uint32_t>(arguments->GetTwin()->GetBuffer())
                                                 : std::vector<uint32_t>();
    }

    McMesh ReadMesh(Fwd::MarchingCubesMesher& mesher)
    {
        McMesh mesh;
        const auto count = Read<uint32_t>(mesher.GetVertexCountBuffer()->GetBuffer());
        const auto appended = Read<uint32_t>(mesher.GetTriangleCountBuffer()->GetBuffer());
        if (count.empty() || appended.empty()) return mesh;
        mesh.vertexCount = count[0];
        mesh.triangleCount = appended[0] * mesher.GetTriangleCountScale();
        if (mesher.GetVertexPositions()) {
            const auto p = Read<float>(mesher.GetVertexPositions()->GetBuffer());
            for (uint32_t i = 0; i < mesh.vertexCount && i * 4 + 3 < p.size(); ++i)
                mesh.positions.push_back({p[i * 4], p[i * 4 + 1], p[i * 4 + 2], p[i * 4 + 3]});
        }
        if (mesher.GetTriangleList()) {
            const auto t = Read<uint32_t>(mesher.GetTriangleList()->GetBuffer());
            for (uint32_t i = 0; i < mesh.triangleCount && i * 3 + 2 < t.size(); ++i)
                mesh.triangles.push_back({t[i * 3], t[i * 3 + 1], t[i * 3 + 2]});
        }
        if (mesher.GetVertexColours()) {
            mesh.colours = Read<uint32_t>(mesher.GetVertexColours()->GetBuffer());
            mesh.colours.resize(std::min<size_t>(mesh.colours.size(), mesh.vertexCount));
        }
        return mesh;
    }

    // The mesh's triangles as sorted keys, each vertex named by the function.
    static std::vector<McTriangleKey> TriangleKeys(const McMesh& mesh,
                                                   const std::function<McVertexKey(const float*)>& name)
    {
        std::vector<McTriangleKey> keys;
        for (const auto& t : mesh.triangles) {
            if (t[0] >= mesh.positions.size() || t[1] >= mesh.positions.size() || t[2] >= mesh.positions.size())
                continue;
            keys.push_back(McRotated({name(mesh.positions[t[0]].data()), name(mesh.positions[t[1]].data()),
                                      name(mesh.positions[t[2]].data())}));
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

} // namespace TessTest
