// The engine's matrices against GLM. GLM is column-major with column
// vectors; the engine is row-major with row vectors. The engine's matrix is
// the transpose of GLM's, so both hold the same sixteen floats in memory
// order, and the comparisons below are element by element.

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_projection.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "core/math/Matrix44.h"
#include "core/math/MatrixFunctions.h"
#include "core/math/Quaternion.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Tessarine::Core;
using TessTest::MatrixNear;
using TessTest::VectorNear;

namespace {

// The floats are copied in memory order with no transpose, so an engine row becomes a GLM column.
// Products therefore swap sides: the engine's A * B corresponds to GLM's B * A.
glm::mat4 ToGlm(const Matrix44& m) { return glm::make_mat4(m.Data()); }

Vector3 FromGlm(const glm::vec3& v) { return Vector3(v.x, v.y, v.z); }
glm::vec3 ToGlm(const Vector3& v) { return glm::vec3(v.x, v.y, v.z); }

// The largest element magnitude, to scale tolerances.
float Scale(const glm::mat4& m)
{
    // Starting at 1 keeps a tolerance from shrinking below its base value when all the elements
    // are small.
    float s = 1.0f;
    const float* p = glm::value_ptr(m);
    for (int i = 0; i < 16; ++i)
        s = std::max(s, std::fabs(p[i]));
    return s;
}

// Radians about X, Y and Z, shared by the rotation and quaternion tests. The rows go from no turn
// through single axes to mixed turns close to half a circle.
const float g_angles[][3] = {{0, 0, 0},       {0.5f, 0, 0},      {0, -1.3f, 0},   {0, 0, 2.2f},
                             {0.3f, 0.7f, -1.1f}, {-2.9f, 1.4f, 0.2f}, {3.1f, -3.0f, 1.6f}};

TEST(MatrixGlmPeerTest, PerspectiveMatchesPerspectiveLHZeroToOne)
{
    // Field of view, aspect, near and far. In the third case the depth offset is -(20 * 10) / (20
    // - 10) = -20, the largest element, so the tolerance grows to 4e-5.
    const float cases[][4] = {{0.7853982f, 16.0f / 9.0f, 0.1f, 1000.0f},
                              {1.5707964f, 1.0f, 1.0f, 100.0f},
                              {0.2f, 0.75f, 10.0f, 20.0f},
                              {2.5f, 2.35f, 0.01f, 50000.0f}};
    for (const auto& c : cases) {
        Matrix44 m;
        m.SetPerspectiveFovLH(c[0], c[1], c[2], c[3]);
        const glm::mat4 g = glm::perspectiveLH_ZO(c[0], c[1], c[2], c[3]);
        EXPECT_TRUE(MatrixNear(m, glm::value_ptr(g), 2e-6f * Scale(g))) << c[0] << " " << c[1];
    }
}

TEST(MatrixGlmPeerTest, LookAtMatchesLookAtLH)
{
    // The up vectors need not be of unit length or perpendicular to the view direction, as the
    // third case shows. The fourth looks straight along Z with X as up.
    const float cases[][9] = {
        // eye, target, up
        {0, 0, -5, 0, 0, 0, 0, 1, 0},
        {3, 4, 5, -1, 0.5f, 2, 0, 1, 0},
        {-10, 2, 7, 4, -3, 1, 0.2f, 0.9f, 0.1f},
        {1, 1, 1, 1, 1, 3, 1, 0, 0},
        {100, -50, 25, 0, 0, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        const Vector3 eye(c[0], c[1], c[2]), target(c[3], c[4], c[5]), up(c[6], c[7], c[8]);
        Matrix44 m;
        // The engine takes the target before the eye, while GLM takes the eye first. Swapping them
        // would still compile and would turn the view round.
        m.SetLookAt(target, eye, up);
        const glm::mat4 g = glm::lookAtLH(ToGlm(eye), ToGlm(target), ToGlm(up));
        EXPECT_TRUE(MatrixNear(m, glm::value_ptr(g), 4e-6f * Scale(g))) << c[0] << " " << c[1];
    }
}

TEST(MatrixGlmPeerTest, RotationsMatchGlmRotate)
{
    const glm::mat4 id(1.0f);
    const glm::vec3 ax(1, 0, 0), ay(0, 1, 0), az(0, 0, 1);
    for (const auto& a : g_angles) {
        Matrix44 rx, ry, rz, xyz;
        rx.SetRotationX(a[0]);
        ry.SetRotationY(a[1]);
        rz.SetRotationZ(a[2]);
        xyz.SetRotationXYZ(a[0], a[1], a[2]);
        const glm::mat4 gx = glm::rotate(id, a[0], ax);
        const glm::mat4 gy = glm::rotate(id, a[1], ay);
        const glm::mat4 gz = glm::rotate(id, a[2], az);
        EXPECT_TRUE(MatrixNear(rx, glm::value_ptr(gx), 1e-6f));
        EXPECT_TRUE(MatrixNear(ry, glm::value_ptr(gy), 1e-6f));
        EXPECT_TRUE(MatrixNear(rz, glm::value_ptr(gz), 1e-6f));
        // Row vectors turned about X, then Y, then Z: GLM's Rz * Ry * Rx.
        const glm::mat4 gxyz = gz * gy * gx;
        EXPECT_TRUE(MatrixNear(xyz, glm::value_ptr(gxyz), 2e-6f));
        // Z, then X, then Y: GLM's yaw (Y), pitch (X), roll (Z).
        const Matrix44 euler = MatrixRotationEuler(Vector3(a[0], a[1], a[2]));
        // GLM's argument order is Y, X, Z, hence the indices 1, 0, 2.
        const glm::mat4 ypr = glm::yawPitchRoll(a[1], a[0], a[2]);
        EXPECT_TRUE(MatrixNear(euler, glm::value_ptr(ypr), 2e-6f)) << a[0] << " " << a[1];
        // The same rotation spelled out as a product: with column vectors the rightmost factor, Z,
        // acts first.
        EXPECT_TRUE(MatrixNear(euler, glm::value_ptr(gy * gx * gz), 2e-6f));
    }
}

TEST(MatrixGlmPeerTest, InverseAndDeterminantMatchGlm)
{
    Matrix44 general;
    // The last column is (0.5, 0, -1, 2) and not (0, 0, 0, 1), so this matrix needs the full 4x4
    // inverse.
    const float g[16] = {2, 1, 0, 0.5f, -1, 3, 1, 0, 0.5f, 0, 4, -1, 1, 2, 3, 2};
    for (int i = 0; i < 16; ++i)
        general.Element(i) = g[i];
    Matrix44 persp, view;
    persp.SetPerspectiveFovLH(1.0f, 1.5f, 0.5f, 200.0f);
    view.SetLookAt(Vector3(1, 2, 3), Vector3(-4, 5, -6), Vector3(0, 1, 0));
    Matrix44 s, r, t;
    s.SetScale(0.5f, 2.0f, 3.0f);
    r.SetRotationXYZ(0.4f, -1.2f, 2.2f);
    t.SetTranslation(10, -20, 30);
    const Matrix44 affine = s * r * t;

    // The affine flag marks matrices whose last column is (0, 0, 0, 1). Just those are inverted a
    // second time with the flag argument set to true, and both ways must agree with GLM.
    struct Case { const char* name; Matrix44 m; bool affine; };
    const Case cases[] = {{"general", general, false},
                          {"view-projection", view * persp, false},
                          {"affine", affine, true},
                          {"view", view, true}};
    for (const Case& c : cases) {
        const glm::mat4 gm = ToGlm(c.m);
        const glm::mat4 gi = glm::inverse(gm);
        // Scaled by the inverse, not by the input, because the inverse is what gets compared and
        // its elements can be much larger.
        const float tol = 2e-5f * Scale(gi);
        Matrix44 inv;
        inv.SetInverse(c.m, false, nullptr);
        EXPECT_TRUE(MatrixNear(inv, glm::value_ptr(gi), tol)) << c.name;
        EXPECT_TRUE(MatrixNear(MatrixInverse(nullptr, c.m), glm::value_ptr(gi), tol)) << c.name;
        if (c.affine) {
            inv.SetInverse(c.m, true, nullptr);
            EXPECT_TRUE(MatrixNear(inv, glm::value_ptr(gi), tol)) << c.name;
        }
        // The engine's determinant covers the upper left 3x3 block alone, so GLM's matrix is cut
        // down to match. For the general case that block gives 24 + 4.5 = 28.5. The transpose
        // between the two layouts does not change it.
        const float det = glm::determinant(glm::mat3(gm));
        EXPECT_NEAR(c.m.Determinant(), det, 1e-5f * std::max(1.0f, std::fabs(det))) << c.name;
    }
}

TEST(MatrixGlmPeerTest, ProjectAndUnprojectMatchGlm)
{
    Matrix44 proj, view, world;
    proj.SetPerspectiveFovLH(0.9f, 4.0f / 3.0f, 0.5f, 500.0f);
    view.SetLookAt(Vector3(0, 1, 0), Vector3(3, 4, -12), Vector3(0, 1, 0));
    world.SetRotationXYZ(0.2f, 0.5f, -0.1f);
    world *= [] { Matrix44 t; t.SetTranslation(1, -2, 3); return t; }();

    // Given as left, top, right and bottom edges. The sizes are 800x600, 640x480 and 320x240, all
    // 4:3 like the projection, and the last starts left of zero.
    const ViewportRect vps[] = {{0, 0, 800, 600}, {100, 50, 740, 530}, {-20, 10, 300, 250}};
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 7}, {2, -3, -1}};
    // GLM's column vectors need the view on the left, where the engine would write world * view.
    const glm::mat4 model = ToGlm(view) * ToGlm(world);
    for (const ViewportRect& vp : vps) {
        const float w = float(vp.right - vp.left), h = float(vp.bottom - vp.top);
        // GLM wants an origin and a size, not two corners.
        const glm::vec4 gvp(float(vp.left), float(vp.top), w, h);
        for (const Vector3& p : points) {
            Vector3 s;
            ProjectPoint(s, p, vp, proj, view, world);
            glm::vec3 gs = glm::projectZO(ToGlm(p), model, ToGlm(proj), gvp);
            // GLM's window y grows upwards from the bottom of the viewport.
            gs.y = 2.0f * float(vp.top) + h - gs.y;
            EXPECT_TRUE(VectorNear(s, FromGlm(gs), 2e-3f));
            // Depth lies within 0 to 1 for visible points, so the pixel tolerance above would be
            // too loose for it.
            EXPECT_NEAR(s.z, gs.z, 1e-5f);

            Vector3 back;
            UnprojectPoint(back, s, vp, proj, view, world);
            // The mirror is its own inverse, so the same formula takes the engine's y back to
            // GLM's. Both libraries then unproject the same window point.
            const glm::vec3 gwin(s.x, 2.0f * float(vp.top) + h - s.y, s.z);
            const glm::vec3 gback = glm::unProjectZO(gwin, model, ToGlm(proj), gvp);
            EXPECT_TRUE(VectorNear(back, FromGlm(gback), 2e-3f));
            EXPECT_TRUE(VectorNear(back, p, 2e-3f));
        }
    }
}

TEST(MatrixGlmPeerTest, QuaternionsMatchGlm)
{
    for (const auto& a : g_angles) {
        Matrix44 m;
        m.SetRotationXYZ(a[0], a[1], a[2]);
        Quaternion q;
        // The angles include rotations with a negative trace, where w is not the largest
        // component: 2.2 about Z has trace 1 + 2 * cos(2.2), about -0.18.
        q.SetFromMatrix(m);
        const glm::quat gq = glm::quat_cast(glm::mat3(ToGlm(m)));
        // q and -q are the same rotation.
        const float sign = (q.x * gq.x + q.y * gq.y + q.z * gq.z + q.w * gq.w) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(q.x, sign * gq.x, 2e-6f);
        EXPECT_NEAR(q.y, sign * gq.y, 2e-6f);
        EXPECT_NEAR(q.z, sign * gq.z, 2e-6f);
        EXPECT_NEAR(q.w, sign * gq.w, 2e-6f);

        Matrix44 back;
        back.SetRotationQuaternion(q);
        // GLM's constructor takes w first, while the engine stores x, y, z, w.
        const glm::mat4 gback = glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
        EXPECT_TRUE(MatrixNear(back, glm::value_ptr(gback), 1e-6f));
    }
    // Not normalised: both use the quaternion as given.
    const Quaternion big(0.4f, -0.8f, 1.2f, 0.6f);
    Matrix44 mb;
    mb.SetRotationQuaternion(big);
    EXPECT_TRUE(MatrixNear(mb, glm::value_ptr(glm::mat4_cast(glm::quat(0.6f, 0.4f, -0.8f, 1.2f))),
                           1e-5f));

    const Quaternion p(0.1f, 0.7f, -0.3f, 0.5f), r(-0.6f, 0.2f, 0.4f, 0.1f);
    // Unlike the matrix products, quaternion factors keep the same order in both libraries. The
    // order shows in the result: x is 0.05 for p * r but -0.63 for r * p.
    const Quaternion pr = p * r;
    const glm::quat gpr = glm::quat(p.w, p.x, p.y, p.z) * glm::quat(r.w, r.x, r.y, r.z);
    EXPECT_FLOAT_EQ(pr.x, gpr.x);
    EXPECT_FLOAT_EQ(pr.y, gpr.y);
    EXPECT_FLOAT_EQ(pr.z, gpr.z);
    EXPECT_FLOAT_EQ(pr.w, gpr.w);
}

} // namespace
