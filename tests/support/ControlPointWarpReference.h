#pragma once
// CPU reference of the forward mesh warps: the meshes the Bezier and
// four-point warps draw (positions in output space 0..1 with y up, texture
// coordinates of the source), and their rasterisation: each output pixel
// centre covered by a triangle reads the source at the triangle's affinely
// interpolated texture coordinate; pixels the mesh leaves uncovered stay
// transparent black. Pixels on the mesh's outline (covered at some of
// their corners only) are reported as undecided.

#include "support/ImageWarpReference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace TessTest::ControlPointReference {

struct MeshVertex {
    float x, y; // output space, y up
    float u, v; // source texture coordinate
};

using Mesh = std::vector<MeshVertex>; // three vertices a triangle

// The two triangles' corner offsets of a cell, in vertex order.
inline const std::array<std::array<float, 2>, 6>& CellCorners()
{
    static const std::array<std::array<float, 2>, 6> corners = {
            {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {1, 1}}};
    return corners;
}

// The quadrilateral P0 (bottom left), P1, P2, P3 (top right).
inline Mesh FourPointMesh(const float p[4][2])
{
    Mesh mesh;
    for (const auto& c : CellCorners()) {
        const float a = c[0], b = c[1];
        MeshVertex v{};
        v.x = (p[0][0] + (p[1][0] - p[0][0]) * a) * (1 - b) + (p[2][0] + (p[3][0] - p[2][0]) * a) * b;
        v.y = (p[0][1] + (p[1][1] - p[0][1]) * a) * (1 - b) + (p[2][1] + (p[3][1] - p[2][1]) * a) * b;
        v.u = a;
        v.v = 1 - b;
        mesh.push_back(v);
    }
    return mesh;
}

// The bicubic patch of 16 points (row j, column i at 4 j + i) in n x n cells.
inline Mesh BezierMesh(const float points[16][2], int n)
{
    auto weights = [](float t) {
        const float s = 1 - t;
        return std::array<float, 4>{s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    };
    Mesh mesh;
    for (int q = 0; q < n * n; ++q)
        for (const auto& c : CellCorners()) {
            const float s = (float(q % n) + c[0]) / float(n), t = (float(q / n) + c[1]) / float(n);
            const std::array<float, 4> bs = weights(s), bt = weights(t);
            MeshVertex v{0, 0, s, 1 - t};
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    v.x += bt[size_t(j)] * bs[size_t(i)] * points[4 * j + i][0];
                    v.y += bt[size_t(j)] * bs[size_t(i)] * points[4 * j + i][1];
                }
            mesh.push_back(v);
        }
    return mesh;
}

// The texture coordinate the mesh gives the point, none outside it.
inline std::optional<std::array<float, 2>> MeshCoordinate(const Mesh& mesh, float x, float y)
{
    for (size_t t = 0; t + 2 < mesh.size(); t += 3) {
        const MeshVertex &a = mesh[t], &b = mesh[t + 1], &c = mesh[t + 2];
        const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (std::fabs(d) < 1e-12f) continue;
        const float w0 = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
        const float w1 = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
        const float w2 = 1 - w0 - w1;
        if (w0 < -1e-5f || w1 < -1e-5f || w2 < -1e-5f) continue;
        return std::array<float, 2>{w0 * a.u + w1 * b.u + w2 * c.u, w0 * a.v + w1 * b.v + w2 * c.v};
    }
    return std::nullopt;
}

// The warped image of the source through the mesh, mixed with the source
// texel under each covered pixel by the blend amount; undecided pixels
// (on the outline) are none.
inline std::vector<std::optional<WarpReference::Texel>> Rasterise(const WarpReference::Image& source, const Mesh& mesh,
                                                                  float blend)
{
    const int w = source.width, h = source.height;
    std::vector<std::optional<WarpReference::Texel>> out(size_t(w * h));
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            auto at = [&](float dx, float dy) {
                return MeshCoordinate(mesh, (float(px) + 0.5f + dx) / float(w), 1.0f - (float(py) + 0.5f + dy) / float(h));
            };
            int covered = 0;
            for (float d : {-0.6f, 0.6f})
                for (float e : {-0.6f, 0.6f}) covered += at(d, e) ? 1 : 0;
            const std::optional<std::array<float, 2>> centre = at(0, 0);
            covered += centre ? 1 : 0;
            if (covered == 0) {
                out[size_t(py * w + px)] = WarpReference::Texel{0, 0, 0, 0};
            } else if (covered == 5) {
                const WarpReference::Texel sample =
                        WarpReference::Sample(source, (*centre)[0], (*centre)[1], WarpReference::Address::Clamp);
                out[size_t(py * w + px)] = WarpReference::Blend(source.At(px, py), sample, blend);
            }
        }
    return out;
}

} // namespace TessTest::ControlPointReference
