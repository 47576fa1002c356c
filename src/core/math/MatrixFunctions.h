#pragma once
// Free functions over Matrix44: Euler-angle rotations, point, normal and
// four-component transforms, plane transforms, and projection of points to
// viewport pixels and back.

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

#include <cstdint>

namespace Tessarine::Core {

// A viewport in pixels; width = right - left, height = bottom - top.
struct ViewportRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// out = (v, 1) * m, first three components; no division by w. out may be v.
inline Vector3& TransformCoord(Vector3& out, const Vector3& v, const Matrix44& m)
{
    const Vector3 p = v;
    out = Vector3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                  p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                  p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
    return out;
}

// out = (v, 0) * m: v times the upper-left 3x3. out may be v.
inline Vector3& TransformNormal(Vector3& out, const Vector3& v, const Matrix44& m)
{
    const Vector3 p = v;
    out = Vector3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0],
                  p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1],
                  p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2]);
    return out;
}

// out = v * m, all four components. out may be v.
inline Vector4& Vector4Transform(Vector4& out, const Vector4& v, const Matrix44& m)
{
    const Vector4 p = v;
    out = Vector4(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + p.w * m.m[3][0],
                  p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + p.w * m.m[3][1],
                  p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2],
                  p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + p.w * m.m[3][3]);
    return out;
}

// Rz(z) * Rx(x) * Ry(y): a row vector turns about Z first, then X, then Y.
// The rotation of nodes, cameras and effectors; not Matrix44::SetRotationXYZ.
Matrix44 MatrixRotationEuler(Vector3 angles);
inline Matrix44 MatrixRotationEuler(float x, float y, float z)
{
    return MatrixRotationEuler(Vector3(x, y, z));
}

// Writes elements 12, 13 and 14 only.
inline void MatrixSetTranslation(Matrix44& m, const Vector3& t)
{
    m.m[3][0] = t.x;
    m.m[3][1] = t.y;
    m.m[3][2] = t.z;
}

inline Vector3 MatrixGetTranslation(const Matrix44& m)
{
    return Vector3(m.m[3][0], m.m[3][1], m.m[3][2]);
}

// Plane (nx, ny, nz, d) with n . p = d. The point d * n and the normal are
// transformed by m itself (not its inverse transpose); the normal is not
// renormalised. out may be plane.
Vector4& TransformPlane(Vector4& out, const Vector4& plane, const Matrix44& m);

// The point in viewport pixels (y growing downwards) with its projected
// depth, through world * view * projection. A point with w = 0 gives
// infinite coordinates.
Vector3& ProjectPoint(Vector3& out, const Vector3& point, const ViewportRect& viewport,
                      const Matrix44& projection, const Matrix44& view, const Matrix44& world);

// The inverse of ProjectPoint: a pixel position with depth back to world space.
Vector3& UnprojectPoint(Vector3& out, const Vector3& screen, const ViewportRect& viewport,
                        const Matrix44& projection, const Matrix44& view, const Matrix44& world);

} // namespace Tessarine::Core
