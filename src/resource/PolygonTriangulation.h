#pragma once
// The triangles of one polygon of any size, read in the plane it is seen in:
// a convex polygon (or one with no area) gives the fan (0, i, i + 1), a
// concave one has its ears clipped, so that its triangles cover it and
// nothing else. Used by the mesh build for every polygon and by readers
// that must cut a very long face into pieces before the build.

#include <cmath>
#include <cstdint>
#include <vector>

namespace Tessarine::TessarineResource {

// The triangle corners a polygon of n corners is cut into: 3 (n - 2), none
// for a polygon of fewer than three (the loaders size their budget by it).
constexpr uint64_t TriangleCornersOf(int64_t n) { return n >= 3 ? 3 * uint64_t(n - 2) : 0; }

// Cuts the ears of a polygon of n >= 3 points (x, y pairs, in polygon order)
// into `out`: 3 (n - 2) polygon-local indices, each triangle wound like the
// polygon (sign +1 for counter-clockwise, -1 for clockwise). Points at one
// position (a slit walked both ways, as between a ring's two circles) do
// not block each other's ears; when no ear is left (a rest that crosses
// itself or has no area) the corner of the largest turn goes, so every
// polygon gets its n - 2 triangles. The test of an ear looks only at the
// corners near it, so a polygon of many corners costs about n log n.
void ClipPolygonEars(const double* xy, uint32_t n, double sign, uint32_t* out);

// The polygon of n corners whose corner i lies at position(i) (three
// floats): writes 3 (n - 2) polygon-local indices into `out` and returns
// true when they are the clipped ears, false when they are the fan (n < 4,
// convex, or without area). `normal`, when given, receives the polygon's
// (Newell) normal, not normalised.
template <class Position>
bool TriangulatePolygon(const Position& position, uint32_t n, uint32_t* out, double* normal = nullptr)
{
    const auto fan = [&] {
        for (uint32_t i = 1; i + 1 < n; ++i) {
            *out++ = 0;
            *out++ = i;
            *out++ = i + 1;
        }
        return false;
    };
    double newell[3] = {0.0, 0.0, 0.0};
    for (uint32_t i = 0; i < n && (n >= 4 || normal); ++i) {
        const float* a = position(i);
        const float* b = position((i + 1) % n);
        for (int k = 0; k < 3; ++k) {
            const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
            newell[k] += (double(a[k1]) - b[k1]) * (double(a[k2]) + b[k2]);
        }
    }
    if (normal)
        for (int k = 0; k < 3; ++k) normal[k] = newell[k];
    if (n < 4) return fan();
    // The plane the polygon is seen in: the two axes other than the largest
    // component of its normal.
    int axis = 2;
    if (std::fabs(newell[0]) > std::fabs(newell[axis])) axis = 0;
    if (std::fabs(newell[1]) > std::fabs(newell[axis])) axis = 1;
    if (newell[axis] == 0.0) return fan();
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const double sign = newell[axis] > 0.0 ? 1.0 : -1.0;
    // Convex: every corner turns the polygon's way, or goes straight on.
    bool convex = true;
    for (uint32_t i = 0; i < n && convex; ++i) {
        const float* a = position((i + n - 1) % n);
        const float* b = position(i);
        const float* c = position((i + 1) % n);
        const double turn = (double(b[u]) - a[u]) * (double(c[v]) - a[v]) - (double(b[v]) - a[v]) * (double(c[u]) - a[u]);
        convex = sign * turn >= 0.0;
    }
    if (convex) return fan();
    std::vector<double> flat(2 * size_t(n));
    for (uint32_t i = 0; i < n; ++i) {
        const float* p = position(i);
        flat[2 * i] = p[u];
        flat[2 * i + 1] = p[v];
    }
    ClipPolygonEars(flat.data(), n, sign, out);
    return true;
}

} // namespace Tessarine::TessarineResource
