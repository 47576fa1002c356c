/*
 * Builds indexed triangle meshes (box, icosphere, torus), turns them into float4 arrays or OBJ
 * text, and measures points against them without any acceleration structure. The builders wind
 * triangles counter-clockwise seen from outside, and the inside test depends on that. Distances
 * are unsigned, so a signed value takes both the distance and the inside test, and the latter
 * holds for convex meshes only.
 */
#pragma once
// Triangle meshes for distance-field tests and their exact distances by
// brute force: every point against every triangle, the sign of convex
// meshes by their face planes.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace TessTest {

using Vec3 = std::array<float, 3>;

inline Vec3 MeshSub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline float MeshDot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 MeshCross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A zero vector comes back unchanged instead of dividing by zero.
inline Vec3 MeshNormalise(const Vec3& a)
{
    const float l = std::sqrt(MeshDot(a, a));
    return l > 0 ? Vec3{a[0] / l, a[1] / l, a[2] / l} : a;
}

// Each three indices form one triangle, and each must be below positions.size(), as the readers
// below don't check. The icosphere and torus builders leave uvs empty.
struct TriangleMesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals; // one per position
    std::vector<std::array<float, 2>> uvs; // one per position where the mesh has them
    std::vector<uint32_t> indices;

    // Writes the minimum to out[0..2] and the maximum to out[3..5]. A mesh without positions
    // leaves the inverted start values, 1e30 and -1e30.
    void Bounds(float out[6]) const
    {
        for (int k = 0; k < 3; ++k) {
            out[k] = 1e30f;
            out[3 + k] = -1e30f;
        }
        for (const Vec3& p : positions)
            for (int k = 0; k < 3; ++k) {
                out[k] = std::min(out[k], p[k]);
                out[3 + k] = std::max(out[3 + k], p[k]);
            }
    }
    // Positions and normals as float4s (w = 1 and 0).
    std::vector<float> PositionFloat4s() const
    {
        std::vector<float> out;
        for (const Vec3& p : positions) out.insert(out.end(), {p[0], p[1], p[2], 1.0f});
        return out;
    }
    std::vector<float> NormalFloat4s() const
    {
        std::vector<float> out;
        for (const Vec3& n : normals) out.insert(out.end(), {n[0], n[1], n[2], 0.0f});
        return out;
    }
    // Writes positions and faces only, without normals or UVs. OBJ indices start at 1, hence the +
    // 1. Numbers go out at the stream's default six significant digits, so a mesh read back can
    // differ slightly. Returns false if the file didn't open.
    bool WriteObj(const std::string& path) const
    {
        std::ofstream out(path);
        for (const Vec3& p : positions) out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
            out << "f " << indices[t] + 1 << ' ' << indices[t + 1] + 1 << ' ' << indices[t + 2] + 1 << '\n';
        return bool(out);
    }
};

// An axis-aligned box of half extents `h` around `centre`, four vertices
// per face with the face's normal, faces wound outwards; each face's UVs
// run from 0 to 1 along its next two axes (x after z).
inline TriangleMesh MeshBox(const Vec3& centre, const Vec3& h)
{
    TriangleMesh mesh;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = -1; side <= 1; side += 2) {
            // The next two axes in cyclic order make u x v point along +axis, for example y x z =
            // x. The corners therefore run counter-clockwise seen from the positive side.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const uint32_t base = uint32_t(mesh.positions.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                Vec3 p = centre, n = {0, 0, 0};
                p[axis] += float(side) * h[axis];
                p[u] += c[0] * h[u];
                p[v] += c[1] * h[v];
                n[axis] = float(side);
                mesh.positions.push_back(p);
                mesh.normals.push_back(n);
                mesh.uvs.push_back({(c[0] + 1) / 2, (c[1] + 1) / 2});
            }
            // The negative side is seen from the other direction, so its triangles swap their last
            // two corners to keep facing outwards.
            if (side > 0) mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            else mesh.indices.insert(mesh.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    return mesh;
}

// Meshes as the text of one OBJ file (one group, triangles).
inline std::string MeshObjText(const std::vector<TriangleMesh>& meshes)
{
    std::string obj;
    // OBJ numbers vertices through the whole file from 1, so base moves on by each mesh's vertex
    // count: after a box of 24 vertices, the next mesh starts at 25.
    uint32_t base = 1;
    for (const TriangleMesh& mesh : meshes) {
        for (const Vec3& p : mesh.positions)
            obj += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
            obj += "f " + std::to_string(base + mesh.indices[t]) + " " + std::to_string(base + mesh.indices[t + 1]) +
                   " " + std::to_string(base + mesh.indices[t + 2]) + "\n";
        base += uint32_t(mesh.positions.size());
    }
    return obj;
}

// An icosahedron subdivided `levels` times onto the sphere of `radius`;
// the normals point out of the sphere.
inline TriangleMesh MeshIcosphere(float radius, int levels)
{
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vec3> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<uint32_t> f = {0, 11, 5, 0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                               4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3, 9, 4, 3, 4,  2, 3, 2, 6, 3,
                               6, 8, 3, 8,  9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (Vec3& v : p) v = MeshNormalise(v);
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&](uint32_t a, uint32_t b) {
            // The ordered pair gives an edge one key in both directions, so the two triangles
            // sharing it get the same middle vertex and the surface stays closed.
            const auto key = std::minmax(a, b);
            auto found = middles.find(key);
            if (found != middles.end()) return found->second;
            // Pushing the middle out to unit length is what rounds the mesh; left on the edge, it
            // would only divide the flat faces.
            p.push_back(MeshNormalise({p[a][0] + p[b][0], p[a][1] + p[b][1], p[a][2] + p[b][2]}));
            return middles[key] = uint32_t(p.size() - 1);
        };
        std::vector<uint32_t> next;
        for (size_t i = 0; i < f.size(); i += 3) {
            const uint32_t a = f[i], b = f[i + 1], c = f[i + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the central one, all in the parent's winding. They go to
            // a separate list because f is still being read.
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        f = next;
    }
    TriangleMesh mesh;
    for (const Vec3& v : p) {
        mesh.positions.push_back({v[0] * radius, v[1] * radius, v[2] * radius});
        // On the unit sphere a position is its own normal, so it's stored before any scaling by
        // radius.
        mesh.normals.push_back(v);
    }
    mesh.indices = f;
    return mesh;
}

// A torus around the z axis (ring radius `ring`, tube radius `tube`), with
// outward normals; not convex.
inline TriangleMesh MeshTorus(float ring, float tube, int around, int across)
{
    TriangleMesh mesh;
    const float pi2 = 6.28318530718f;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            const float u = pi2 * float(i) / float(around), v = pi2 * float(j) / float(across);
            const Vec3 n = {std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v)};
            mesh.positions.push_back({std::cos(u) * ring + tube * n[0], std::sin(u) * ring + tube * n[1], tube * n[2]});
            mesh.normals.push_back(n);
        }
    // Wraps both indices, so the last ring and the last tube segment join the first without
    // duplicate vertices: with 16 around and 8 across, at(16, 8) is 0.
    auto at = [&](int i, int j) { return uint32_t((i % around) * across + (j % across)); };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j)
            mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j),
                                                     at(i + 1, j + 1), at(i, j + 1)});
    return mesh;
}

// The exact distance from p to triangle (a, b, c).
inline float PointTriangleDistance(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 ab = MeshSub(b, a), ac = MeshSub(c, a), ap = MeshSub(p, a);
    auto at = [&](float s, float t) {
        const Vec3 q = {a[0] + ab[0] * s + ac[0] * t, a[1] + ab[1] * s + ac[1] * t, a[2] + ab[2] * s + ac[2] * t};
        const Vec3 d = MeshSub(p, q);
        return std::sqrt(MeshDot(d, d));
    };
    // Inside the prism over the triangle: the plane distance.
    const Vec3 n = MeshCross(ab, ac);
    // nn is the squared length of the normal, zero for a triangle without area; that case skips
    // the division and is measured by its edges alone.
    const float nn = MeshDot(n, n);
    if (nn > 0) {
        // s and t are the weights of b and c at the point's projection. For a = (0, 0, 0), b = (1,
        // 0, 0), c = (0, 1, 0) and p = (0.25, 0.25, 2), both are 0.25 and the distance is 2.
        const float s = MeshDot(MeshCross(ap, ac), n) / nn;
        const float t = MeshDot(MeshCross(ab, ap), n) / nn;
        if (s >= 0 && t >= 0 && s + t <= 1) return at(s, t);
    }
    auto edge = [&](const Vec3& q, const Vec3& r) {
        const Vec3 e = MeshSub(r, q), pq = MeshSub(p, q);
        const float ee = MeshDot(e, e);
        // Clamping keeps the nearest point on the segment: for p = (2, 0, 0) and the edge from (0,
        // 0, 0) to (1, 0, 0), f drops from 2 to 1 and the distance is 1. An edge of zero length
        // measures to its start.
        const float f = ee > 0 ? std::clamp(MeshDot(e, pq) / ee, 0.0f, 1.0f) : 0.0f;
        const Vec3 d = {pq[0] - e[0] * f, pq[1] - e[1] * f, pq[2] - e[2] * f};
        return std::sqrt(MeshDot(d, d));
    };
    // A projection outside the triangle has its nearest point on the border, so the smallest edge
    // distance is exact.
    return std::min({edge(a, b), edge(b, c), edge(c, a)});
}

// The distance from p to the nearest triangle of the mesh.
inline float MeshDistance(const TriangleMesh& mesh, const Vec3& p)
{
    // Also the result for a mesh without triangles.
    float best = 1e30f;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        best = std::min(best, PointTriangleDistance(p, mesh.positions[mesh.indices[t]],
                                                    mesh.positions[mesh.indices[t + 1]],
                                                    mesh.positions[mesh.indices[t + 2]]));
    return best;
}

// Inside a convex mesh wound outwards: behind every face plane.
inline bool InsideConvexMesh(const TriangleMesh& mesh, const Vec3& p)
{
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3& a = mesh.positions[mesh.indices[t]];
        const Vec3 n = MeshCross(MeshSub(mesh.positions[mesh.indices[t + 1]], a),
                                 MeshSub(mesh.positions[mesh.indices[t + 2]], a));
        // Only the sign matters, so the normal isn't normalised. A point on a plane passes, and so
        // does one tested against a triangle without area; an empty mesh therefore reports true.
        if (MeshDot(n, MeshSub(p, a)) > 0) return false;
    }
    return true;
}

} // namespace TessTest
