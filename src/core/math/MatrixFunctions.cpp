/*
 * Builds a rotation from three angles, carries planes through a matrix, and maps points between
 * world space and viewport pixels, all with row vectors. ProjectPoint multiplies world, view and
 * projection in that order and UnprojectPoint inverts the same product, so a change to the order
 * or the pixel mapping must be made in both. TransformCoord yields no fourth component, so both
 * compute w from the matrix's last column and divide by it themselves.
 */
#include "core/math/MatrixFunctions.h"

namespace Tessarine::Core {

Matrix44 MatrixRotationEuler(Vector3 angles)
{
    Matrix44 rx, ry, rz;
    rx.SetRotationX(angles.x);
    ry.SetRotationY(angles.y);
    rz.SetRotationZ(angles.z);
    rx *= ry;
    return rz * rx;
}

Vector4& TransformPlane(Vector4& out, const Vector4& plane, const Matrix44& m)
{
    const Vector3 n(plane.x, plane.y, plane.z);
    // n * d lies on the plane only while n has unit length, since n . (n * d) = d * |n|^2.
    Vector3 p = n * plane.w;
    TransformCoord(p, p, m);
    Vector3 n2;
    TransformNormal(n2, n, m);
    out = Vector4(n2.x, n2.y, n2.z, Dot(n2, p));
    return out;
}

Vector3& ProjectPoint(Vector3& out, const Vector3& point, const ViewportRect& viewport,
                      const Matrix44& projection, const Matrix44& view, const Matrix44& world)
{
    const Matrix44 m = world * view * projection;
    const Vector3 p = point;
    Vector3 c;
    TransformCoord(c, p, m);
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    const float r = 1.0f / w;
    const Vector3 ndc = c * r;
    const float width = float(viewport.right - viewport.left);
    const float height = float(viewport.bottom - viewport.top);
    // With left = 0 and a width of 800, ndc.x = 0.5 lands on 0.75 * 800 = 600.
    out.x = (ndc.x * 0.5f + 0.5f) * width + float(viewport.left);
    out.y = (-ndc.y * 0.5f + 0.5f) * height + float(viewport.top);
    out.z = ndc.z;
    return out;
}

Vector3& UnprojectPoint(Vector3& out, const Vector3& screen, const ViewportRect& viewport,
                        const Matrix44& projection, const Matrix44& view, const Matrix44& world)
{
    const Matrix44 inv = MatrixInverse(nullptr, world * view * projection);
    const float width = float(viewport.right - viewport.left);
    const float height = float(viewport.bottom - viewport.top);
    // Undoes the pixel mapping step by step: x = 600 in a width of 800 gives 1200 / 800 - 1 = 0.5.
    // The viewport must have a non-zero width and height.
    const Vector3 ndc((screen.x - float(viewport.left)) * 2.0f / width - 1.0f,
                      1.0f - (screen.y - float(viewport.top)) * 2.0f / height, screen.z);
    Vector3 c;
    TransformCoord(c, ndc, inv);
    const float w = ndc.x * inv.m[0][3] + ndc.y * inv.m[1][3] + ndc.z * inv.m[2][3] + inv.m[3][3];
    const float r = 1.0f / w;
    out = c * r;
    return out;
}

} // namespace Tessarine::Core
