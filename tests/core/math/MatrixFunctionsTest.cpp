/*
 * Checks the free matrix, plane and viewport functions against results worked out by hand. Points
 * are row vectors placed left of the matrix, so in a product the leftmost matrix acts first and
 * the fourth row holds the translation. The tests share no state. A tolerance of 0 is used where
 * small whole numbers or a shared formula should give equal floats, and a small one where sines,
 * divisions or inverses bring rounding.
 */
#include "core/math/Matrix44.h"
#include "core/math/MatrixFunctions.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarine::Core;
using TessTest::MatrixNear;
using TessTest::VectorNear;

namespace {

TEST(MatrixFunctionsTest, EulerRotationIsZThenXThenY)
{
    const float angles[][3] = {{0.3f, 0, 0}, {0, 1.1f, 0}, {0, 0, -0.8f}, {0.4f, -1.3f, 2.2f},
                               {-2.8f, 0.6f, 1.4f}};
    for (const auto& a : angles) {
        const float sx = Sin(a[0]), cx = Cos(a[0]), sy = Sin(a[1]), cy = Cos(a[1]);
        const float sz = Sin(a[2]), cz = Cos(a[2]);
        Matrix44 expected;
        expected.SetRows(cz * cy + sz * sx * sy, sz * cx, -cz * sy + sz * sx * cy, 0,
                         -sz * cy + cz * sx * sy, cz * cx, sz * sy + cz * sx * cy, 0,
                         cx * sy, -sx, cx * cy, 0,
                         0, 0, 0, 1);
        const Matrix44 m = MatrixRotationEuler(Vector3(a[0], a[1], a[2]));
        EXPECT_TRUE(MatrixNear(m, expected, 1e-6f));
        EXPECT_TRUE(MatrixNear(MatrixRotationEuler(a[0], a[1], a[2]), m, 0));

        // The forward axis depends on x and y only.
        Vector3 f;
        // A row vector (0, 0, 1) picks out the third row, and the Z turn, which acts first, leaves
        // that axis where it is.
        TransformNormal(f, Vector3(0, 0, 1), m);
        EXPECT_TRUE(VectorNear(f, Vector3(cx * sy, -sx, cx * cy), 1e-6f));
    }
    Matrix44 ry;
    ry.SetRotationY(0.7f);
    EXPECT_TRUE(MatrixNear(MatrixRotationEuler(Vector3(0, 0.7f, 0)), ry, 0));
    // Not the order of SetRotationXYZ.
    Matrix44 xyz;
    xyz.SetRotationXYZ(0.4f, -1.3f, 2.2f);
    // All three angles must be non-zero here, because a turn about a single axis gives the same
    // matrix in either order.
    EXPECT_FALSE(MatrixNear(MatrixRotationEuler(Vector3(0.4f, -1.3f, 2.2f)), xyz, 1e-3f));
}

TEST(MatrixFunctionsTest, PointNormalAndVector4Transforms)
{
    Matrix44 m;
    m.SetRows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Vector3 p;
    // No division by the fourth component.
    TransformCoord(p, Vector3(1, 0, -1), m);
    // The sum is (5, 6, 7). The fourth component would be 4 - 12 + 16 = 8, so a division would
    // show up as 0.625 in x.
    EXPECT_TRUE(VectorNear(p, Vector3(1 - 9 + 13, 2 - 10 + 14, 3 - 11 + 15), 0));
    TransformNormal(p, Vector3(1, 0, -1), m);
    EXPECT_TRUE(VectorNear(p, Vector3(-8, -8, -8), 0));
    Vector4 v;
    Vector4Transform(v, Vector4(1, 1, 0, 2), m);
    EXPECT_TRUE(VectorNear(v, Vector4(32, 36, 40, 44), 0));
    // In place.
    Vector3 q(1, 0, -1);
    // Output and input are the same object. If x were stored before y was computed, y would come
    // out as 5 * 2 - 10 + 14 = 14 and not 6.
    TransformCoord(q, q, m);
    EXPECT_TRUE(VectorNear(q, Vector3(5, 6, 7), 0));

    // The translation row alone.
    MatrixSetTranslation(m, Vector3(-1, -2, -3));
    EXPECT_TRUE(VectorNear(MatrixGetTranslation(m), Vector3(-1, -2, -3), 0));
    EXPECT_EQ(m.m[3][3], 16.0f);
    EXPECT_EQ(m.m[2][2], 11.0f);
}

TEST(MatrixFunctionsTest, PlaneTransform)
{
    Matrix44 t;
    t.SetTranslation(0, 3, 0);
    Vector4 out;
    // Planes are stored as normal and distance with dot(n, p) = d, so y = 2 moved up by 3 becomes
    // y = 5.
    TransformPlane(out, Vector4(0, 1, 0, 2), t);
    EXPECT_TRUE(VectorNear(out, Vector4(0, 1, 0, 5), 0));

    // A quarter turn about Z takes the plane x = 4 to y = 4.
    Matrix44 r;
    r.SetRotationZ(1.5707964f);
    Vector4 plane(1, 0, 0, 4);
    TransformPlane(plane, plane, r);
    EXPECT_TRUE(VectorNear(plane, Vector4(0, 1, 0, 4), 1e-6f));

    // The normal goes through the matrix itself and is not renormalised.
    Matrix44 s;
    s.SetScale(2, 1, 1);
    TransformPlane(out, Vector4(1, 0, 0, 3), s);
    // The result reads 2x = 12, which is x = 6, just where the scale puts the plane x = 3.
    EXPECT_TRUE(VectorNear(out, Vector4(2, 0, 0, 12), 0));
}

TEST(MatrixFunctionsTest, ProjectionToViewportPixelsAndBack)
{
    const Matrix44 id;
    const ViewportRect vp{0, 0, 800, 600};
    Vector3 s;
    // Default-constructed matrices serve as identity, so the point is already in clip space: (-1,
    // 1) is the top left pixel corner and depth passes through.
    ProjectPoint(s, Vector3(-1, 1, 0.25f), vp, id, id, id);
    EXPECT_TRUE(VectorNear(s, Vector3(0, 0, 0.25f), 0));
    ProjectPoint(s, Vector3(1, -1, 0.5f), vp, id, id, id);
    EXPECT_TRUE(VectorNear(s, Vector3(800, 600, 0.5f), 0));
    // An offset viewport.
    ProjectPoint(s, Vector3(0, 0, 0), ViewportRect{100, 50, 300, 250}, id, id, id);
    EXPECT_TRUE(VectorNear(s, Vector3(200, 150, 0), 0));

    // The order world * view * projection, and the round trip.
    Matrix44 proj, view, world;
    proj.SetPerspectiveFovLH(1.0f, 800.0f / 600.0f, 1.0f, 100.0f);
    view.SetLookAt(Vector3(0, 0, 0), Vector3(2, 3, -10), Vector3(0, 1, 0));
    world.SetTranslation(0.5f, 0, 0);
    world = MatrixRotationEuler(Vector3(0.2f, 0.4f, 0.1f)) * world;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, -2, 3), Vector3(-3, 2, -1)}) {
        ProjectPoint(s, p, vp, proj, view, world);
        Vector3 w;
        TransformCoord(w, p, world);
        Vector4 c;
        Vector4Transform(c, Vector4(w.x, w.y, w.z, 1), view * proj);
        EXPECT_NEAR(s.z, c.z / c.w, 1e-6f);
        EXPECT_GT(s.z, 0.0f);
        EXPECT_LT(s.z, 1.0f);
        Vector3 back;
        UnprojectPoint(back, s, vp, proj, view, world);
        EXPECT_TRUE(VectorNear(back, p, 1e-4f));
    }

    // A point in the camera plane (w = 0) projects to infinity.
    ProjectPoint(s, Vector3(1, 1, 0), vp, proj, id, id);
    // With an identity view w equals z, here 0. The non-zero x matters, since 0 / 0 would give NaN
    // and not infinity.
    EXPECT_TRUE(std::isinf(s.x));
}

} // namespace
