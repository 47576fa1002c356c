/*
 * Checks the line, ray, plane, triangle, sphere, cone, quadratic and oriented-box routines on
 * cases worked by hand, and the point-triangle distance against a double-precision reference on
 * random points. Planes appear in two forms that differ in the sign of w. The line and segment
 * routines take the distance form, n . p + w = 0, while the ray and sphere routines take the face
 * form, n . p = w, which is also what PlaneFromPoints produces. A plane handed from one group to
 * the other needs its w negated. The tests share no state and can run in any order.
 */
#include "core/math/Geometry.h"
#include "core/math/Matrix44.h"
#include "core/math/OrientedBox.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

using namespace Tessarine::Core;
using TessTest::MatrixNear;
using TessTest::VectorNear;

namespace {

// The parameter is measured in lengths of p1 - p0, with 0 at p0 and 1 at p1.
TEST(GeometryTest, PlanesAndLines)
{
    // y = 2 in the distance form.
    const Vector4 plane(0, 1, 0, -2);
    // y runs from 0 to 4 and meets 2 halfway.
    EXPECT_FLOAT_EQ(PlaneLineParameter(plane, Vector3(0, 0, 0), Vector3(0, 4, 0)), 0.5f);
    // The line is not cut at its ends: y = 2 lies one full length before a start at y = 3.
    EXPECT_FLOAT_EQ(PlaneLineParameter(plane, Vector3(0, 3, 0), Vector3(0, 4, 0)), -1.0f);
    // A parallel line also gives -1, the same number as the real crossing above. Only
    // PlaneLineIntersect's return value tells the two apart, as the next checks show.
    EXPECT_EQ(PlaneLineParameter(plane, Vector3(0, 0, 0), Vector3(1, 0, 0)), -1.0f);
    float t = 5;
    EXPECT_FALSE(PlaneLineIntersect(&t, plane, Vector3(0, 0, 0), Vector3(1, 0, 0)));
    EXPECT_EQ(t, -1.0f);
    EXPECT_TRUE(PlaneLineIntersect(&t, plane, Vector3(0, 3, 0), Vector3(0, 4, 0)));
    EXPECT_FLOAT_EQ(t, -1.0f);

    struct Case { Vector3 p0, p1; bool hit; Vector3 out; };
    const Case cases[] = {
        {{1, 0, 0}, {1, 4, 0}, true, {1, 2, 0}},
        {{0, 3, 0}, {0, 4, 0}, false, {0, 3, 0}},  // t < 0: p0
        {{0, 0, 0}, {0, 1, 0}, false, {0, 1, 0}},  // t > 1: p1
        {{0, 0, 0}, {5, 0, 0}, false, {0, 0, 0}},  // parallel: p0
        {{0, 2, 0}, {0, 5, 0}, true, {0, 2, 0}},   // starts on the plane
    };
    // The point is written on a miss too: it is the segment end nearest the crossing, or p0 when
    // the segment is parallel.
    for (const Case& c : cases) {
        Vector3 out;
        EXPECT_EQ(PlaneSegmentIntersect(out, plane, c.p0, c.p1), c.hit);
        EXPECT_TRUE(VectorNear(out, c.out, 1e-6f));
    }

    Vector4 fp;
    // The normal is (p1 - p0) x (p2 - p0), here z x x = +y, so swapping two points would flip it.
    // w is n . p0 = 2.
    PlaneFromPoints(fp, Vector3(0, 2, 0), Vector3(0, 2, 1), Vector3(1, 2, 0));
    EXPECT_TRUE(VectorNear(fp, Vector4(0, 1, 0, 2), 1e-6f));
    // Points on one line have a zero cross product. The result must be all zeros, not the NaN that
    // dividing by its length would give.
    PlaneFromPoints(fp, Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(3, 3, 3));
    EXPECT_TRUE(VectorNear(fp, Vector4(0, 0, 0, 0), 0));
}

TEST(GeometryTest, RaysAgainstPlanesAndTriangles)
{
    // The face plane y = 2 (n . p = d), facing up.
    const Vector4 plane(0, 1, 0, 2);
    float t = -1;
    EXPECT_TRUE(RayPlaneIntersect(Ray{{0, 5, 0}, {0, -1, 0}}, plane, &t));
    EXPECT_FLOAT_EQ(t, 3.0f);
    // The plane is one-sided: this ray does reach y = 2, but it starts behind the face.
    EXPECT_FALSE(RayPlaneIntersect(Ray{{0, 1, 0}, {0, 1, 0}}, plane, &t)); // origin behind
    EXPECT_FALSE(RayPlaneIntersect(Ray{{0, 5, 0}, {1, 0, 0}}, plane, &t)); // parallel
    EXPECT_FALSE(RayPlaneIntersect(Ray{{0, 5, 0}, {0, 1, 0}}, plane, &t)); // moving away

    const Triangle tri{{0, 0, 0}, {0, 0, 2}, {2, 0, 0}}; // normal +y
    struct Case { Ray ray; bool hit; float t; };
    // Edges and corners belong to the triangle, and its back is not hit. The fourth case has x + z
    // = 3, past the hypotenuse at x + z = 2.
    const Case cases[] = {
        {{{0.5f, 3, 0.5f}, {0, -1, 0}}, true, 3},
        {{{1, 3, 0}, {0, -1, 0}}, true, 3},         // on an edge
        {{{0, 1, 0}, {0, -1, 0}}, true, 1},         // at a corner
        {{{1.5f, 3, 1.5f}, {0, -1, 0}}, false, 0},  // beside the hypotenuse
        {{{-0.1f, 3, 0.5f}, {0, -1, 0}}, false, 0},
        {{{0.5f, -3, 0.5f}, {0, 1, 0}}, false, 0},  // from behind
        {{{0.5f, 3, 0.5f}, {0, 1, 0}}, false, 0},   // pointing away
    };
    for (const Case& c : cases) {
        float th = -1;
        EXPECT_EQ(RayTriangleIntersect(c.ray, tri, &th), c.hit) << c.ray.origin.x;
        if (c.hit) {
            EXPECT_FLOAT_EQ(th, c.t);
        }
        // The distance output is optional and must not affect the answer.
        EXPECT_EQ(RayTriangleIntersect(c.ray, tri, nullptr), c.hit);
    }
}

TEST(GeometryTest, RaysAgainstSpheres)
{
    const Vector4 sphere(0, 0, 10, 2);
    float t = 0;
    EXPECT_TRUE(RaySphereTest(Vector3(0, 0, 0), Vector3(0, 0, 1), sphere));
    EXPECT_TRUE(RaySphereIntersect(Vector3(0, 0, 0), Vector3(0, 0, 1), sphere, &t));
    // The near crossing: centre at 10 less radius 2.
    EXPECT_FLOAT_EQ(t, 8.0f);
    // From inside: the exit.
    EXPECT_TRUE(RaySphereIntersect(Vector3(0, 0, 9), Vector3(0, 0, 1), sphere, &t));
    // The sphere ends at z = 12, and the ray starts at 9.
    EXPECT_FLOAT_EQ(t, 3.0f);
    // Wholly behind: the far crossing, negative.
    EXPECT_TRUE(RaySphereIntersect(Vector3(0, 0, 20), Vector3(0, 0, 1), sphere, &t));
    // The crossings are at -12 and -8, and the larger is returned along with true. A caller
    // interested only in what lies ahead has to check the sign.
    EXPECT_FLOAT_EQ(t, -8.0f);
    // Tangent and passing by: no hit.
    EXPECT_FALSE(RaySphereTest(Vector3(2, 0, 0), Vector3(0, 0, 1), sphere));
    EXPECT_FALSE(RaySphereIntersect(Vector3(3, 0, 0), Vector3(0, 0, 1), sphere, &t));
    EXPECT_TRUE(RaySphereIntersect(Vector3(0, 0, 0), Vector3(0, 0, 1), sphere, nullptr));
}

// The cone has its apex at the origin and opens down -z to a base at z = -height. With the slope
// argument at 1 it is as wide to each side as it is deep: at z = -5 it spans x from -5 to 5, which
// gives 5 and 15 in the first case.
TEST(GeometryTest, RayAgainstFiniteCone)
{
    struct Case { Vector3 o, d; float height; bool hit; float entry, exit; };
    // From inside, the entry is 0 and the exit solves 0.6t = 5 - 0.8t, so t = 25/7. In the fourth
    // and fifth cases the ray meets the surface at t = 25, at depth 0.8 * 25 - 5 = 15: beyond a
    // height of 10, within a height of 20.
    const Case cases[] = {
        {{-10, 0, -5}, {1, 0, 0}, 10, true, 5, 15},           // across the cone
        {{-10, 0, -12}, {1, 0, 0}, 10, false, 0, 0},          // below its base
        {{0, 0, -5}, {0.6f, 0, 0.8f}, 10, true, 0, 25.0f / 7}, // from inside, upwards
        {{0, 0, 5}, {0.6f, 0, -0.8f}, 10, false, 0, 0},       // down from the mirror half, past the base
        {{0, 0, 5}, {0.6f, 0, -0.8f}, 20, true, 25, 10000},   // the same with a taller cone
        {{-10, 0, 5}, {1, 0, 0}, 10, false, 0, 0},            // through the mirror half only
    };
    for (const Case& c : cases) {
        // Starting values no case expects, so an output left unwritten on a hit is noticed.
        float entry = -7, exit = -7;
        EXPECT_EQ(RayConeIntersect(c.o, c.d, 1.0f, c.height, &entry, &exit), c.hit)
            << c.o.z << " " << c.height;
        if (c.hit) {
            EXPECT_NEAR(entry, c.entry, 1e-4f);
            EXPECT_NEAR(exit, c.exit, 1e-3f);
        }
        EXPECT_EQ(RayConeIntersect(c.o, c.d, 1.0f, c.height, nullptr, nullptr), c.hit);
    }
}

TEST(GeometryTest, SpheresAgainstPlanesAndCones)
{
    const Vector4 plane(0, 1, 0, 2); // face form y = 2
    // True as soon as part of the sphere is behind the plane: the centre is 0.5 above it with
    // radius 1. At 1.5 above, the sphere is clear, and one wholly behind also counts.
    EXPECT_TRUE(SphereBehindPlaneTest(plane, Vector4(0, 2.5f, 0, 1)));
    EXPECT_FALSE(SphereBehindPlaneTest(plane, Vector4(0, 3.5f, 0, 1)));
    EXPECT_TRUE(SphereBehindPlaneTest(plane, Vector4(0, -10, 0, 0.1f)));

    const Vector3 apex(0, 0, 0), axis(0, 0, 1);
    // Measured from the axis to the surface. At z = 5 the surface is at x = 2.89, so a centre at
    // 3.2 is 0.27 away and one at 4.5 is 1.4 away, against a radius of 1.
    const float angle = 0.5235988f; // 30 degrees
    struct Case { Vector4 sphere; bool hit; };
    const Case cases[] = {
        {{0, 0, 5, 1}, true},     // on the axis
        {{5, 0, 0, 1}, false},    // beside the apex
        {{3.2f, 0, 5, 1}, true},  // reaches in from outside the surface
        {{4.5f, 0, 5, 1}, false},
        {{0, 0, -0.5f, 1}, true}, // holds the apex
        {{0, 0, -3, 1}, false},   // behind the apex
    };
    for (const Case& c : cases)
        EXPECT_EQ(SphereConeIntersect(c.sphere, apex, axis, angle), c.hit) << c.sphere.x << " " << c.sphere.z;

    const float q = 0.78539816f; // 45 degrees
    // Deliberately not of unit length: the results must not depend on the axis's length.
    const Vector3 axis2(0, 0, 2);
    EXPECT_NEAR(DistanceToConeSurface(Vector3(1, 0, 0), apex, axis2, q), 0.70710678f, 1e-6f);
    // The distance is unsigned, so a point inside the cone gives a positive value as well: 3 * sin
    // 45.
    EXPECT_NEAR(DistanceToConeSurface(Vector3(0, 0, 3), apex, axis2, q), 3 * 0.70710678f, 1e-6f);
    EXPECT_NEAR(DistanceToConeSurface(Vector3(2, 0, 2), apex, axis2, q), 0.0f, 1e-6f);
    // Behind the apex the nearest point is the apex itself, so the result is the plain distance to
    // it.
    EXPECT_FLOAT_EQ(DistanceToConeSurface(Vector3(0, 0, -4), apex, axis2, q), 4.0f);
    // The apex itself, and a point whose cosine rounds past 1.
    EXPECT_EQ(DistanceToConeSurface(apex, apex, axis2, q), 0.0f);
    // An arc cosine of a value just above 1 is NaN. The tolerance is wide because a cosine error
    // of 6e-8 near 1 already means an angle of about 3.5e-4.
    const float d = DistanceToConeSurface(Vector3(0.1f, 0.1f, 0.1f), apex, Vector3(1, 1, 1), 0.0f);
    EXPECT_FALSE(std::isnan(d));
    EXPECT_NEAR(d, 0.0f, 1e-3f);
}

// Exact reference in double: the plane distance when the projection falls in
// the triangle, else the nearest edge.
double ReferenceDistanceSquared(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    // Widens to double before subtracting, so the differences carry no float rounding into the
    // reference.
    auto sub = [](const Vector3& u, const Vector3& v) {
        return std::array<double, 3>{double(u.x) - v.x, double(u.y) - v.y, double(u.z) - v.z};
    };
    auto dot = [](const std::array<double, 3>& u, const std::array<double, 3>& v) {
        return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    };
    auto cross = [](const std::array<double, 3>& u, const std::array<double, 3>& v) {
        return std::array<double, 3>{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                     u[0] * v[1] - u[1] * v[0]};
    };
    // Squared distance to an edge: projects p onto it and clamps to its ends, which covers the
    // corners too. An edge of no length would divide by zero, so the triangles must have three
    // distinct corners.
    auto segment = [&](const Vector3& s0, const Vector3& s1) {
        const auto e = sub(s1, s0), w = sub(p, s0);
        const double t = std::clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
        const std::array<double, 3> r{w[0] - t * e[0], w[1] - t * e[1], w[2] - t * e[2]};
        return dot(r, r);
    };
    const auto n = cross(sub(b, a), sub(c, a));
    // The point projects inside when it is on the inner side of each edge. The normal comes from
    // the same corner order, so either winding works.
    const bool inside = dot(cross(sub(b, a), sub(p, a)), n) >= 0
                     && dot(cross(sub(c, b), sub(p, b)), n) >= 0
                     && dot(cross(sub(a, c), sub(p, c)), n) >= 0;
    if (inside) {
        // n is not normalised, so h is the height times the length of n. Dividing h * h by n . n
        // corrects that without a root: with n = (0, 0, 4) and height 3, 144 / 16 = 9.
        const double h = dot(sub(p, a), n);
        return h * h / dot(n, n);
    }
    return std::min({segment(a, b), segment(b, c), segment(c, a)});
}

TEST(GeometryTest, PointTriangleDistanceOverEveryRegion)
{
    // A fixed seed repeats the same points on each run with a given standard library.
    std::mt19937 rng(7);
    // The range reaches past the triangles' sides, so faces, edges and corners all get their turn
    // as the nearest part.
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    const Vector3 tris[][3] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                               {{-1, 0.5f, 2}, {2, -1, 0.3f}, {0.2f, 1.7f, -1}},
                               {{0, 0, 0}, {4, 0, 0}, {2, 0.2f, 0}}}; // thin
    for (const auto& tri : tris) {
        for (int i = 0; i < 2000; ++i) {
            const Vector3 p(u(rng), u(rng), u(rng));
            const double ref = ReferenceDistanceSquared(p, tri[0], tri[1], tri[2]);
            const float got = PointTriangleDistanceSquared(p, tri[0], tri[1], tri[2]);
            // The tolerance is absolute up to a squared distance of 1 and relative above it: at 20
            // it is 0.002.
            ASSERT_NEAR(got, ref, 1e-4 * std::max(1.0, ref)) << p.x << " " << p.y << " " << p.z;
        }
    }
    // On the triangle: zero.
    EXPECT_NEAR(PointTriangleDistanceSquared(Vector3(0.2f, 0.2f, 0), Vector3(0, 0, 0),
                                             Vector3(1, 0, 0), Vector3(0, 1, 0)),
                0.0f, 1e-7f);
}

// Roots come back in ascending order even for a negative leading coefficient. Without real roots
// both outputs are 0, the same as a double root at 0, so the outputs alone don't tell the two
// apart.
TEST(GeometryTest, QuadraticRoots)
{
    struct Case { float a, b, c, r1, r2; };
    const Case cases[] = {
        {1, -3, 2, 1, 2}, {1, 3, 2, -2, -1}, {-1, 0, 4, -2, 2}, {1, 0, -4, -2, 2},
        {2, 4, 2, -1, -1}, {1, 0, 0, 0, 0},   {1, 0, 4, 0, 0},   {1, 1, 1, 0, 0},
        {1e-3f, 1, -1, -1000.999f, 0.999f},
    };
    for (const Case& c : cases) {
        float r1 = -99, r2 = -99;
        SolveQuadratic(c.a, c.b, c.c, &r1, &r2);
        EXPECT_NEAR(r1, c.r1, 1e-3f * std::max(1.0f, std::fabs(c.r1))) << c.a << " " << c.b << " " << c.c;
        // The tight bound matters for the last case. The textbook formula would subtract 1 from
        // 1.001998, and a rounding error of 6e-8 there, divided by 2a = 0.002, grows to 3e-5, over
        // the 1e-5 allowed.
        EXPECT_NEAR(r2, c.r2, 1e-5f * std::max(1.0f, std::fabs(c.r2))) << c.a << " " << c.b << " " << c.c;
        EXPECT_LE(r1, r2);
    }
}

// Makes a cube. Only the upper 3x3 part of the matrix is copied, so a translation in it has no
// effect and the position comes from centre alone.
OrientedBox MakeBox(const Vector3& centre, const Matrix44& rotation, float half)
{
    OrientedBox b;
    b.centre = centre;
    for (int i = 0; i < 3; ++i) {
        b.halfExtents[i] = half;
        for (int j = 0; j < 3; ++j)
            b.rotation.m[i][j] = rotation.m[i][j];
    }
    return b;
}

TEST(GeometryTest, OrientedBoxesSeparatingAxes)
{
    const Matrix44 id;
    const OrientedBox a = MakeBox(Vector3(0, 0, 0), id, 1);
    // Equal boxes have parallel edges, whose cross products are zero vectors. Such an axis must
    // not be taken for a separating one.
    EXPECT_TRUE(OrientedBoxesOverlap(a, a));
    // The half sizes add up to 2, so centres 1.9 apart overlap and 2.1 apart do not.
    EXPECT_TRUE(OrientedBoxesOverlap(a, MakeBox(Vector3(1.9f, 0, 0), id, 1)));
    EXPECT_FALSE(OrientedBoxesOverlap(a, MakeBox(Vector3(2.1f, 0, 0), id, 1)));
    Matrix44 rz;
    rz.SetRotationZ(0.78539816f);
    // A diamond corner reaches 1 + sqrt(2).
    EXPECT_TRUE(OrientedBoxesOverlap(a, MakeBox(Vector3(2.3f, 0, 0), rz, 1)));
    // The limit is 1 + 1.414 = 2.414, between this 2.5 and the 2.3 above.
    EXPECT_FALSE(OrientedBoxesOverlap(a, MakeBox(Vector3(2.5f, 0, 0), rz, 1)));

    // Edge against edge: A turned about Z has an edge along z at x = sqrt(2);
    // B turned about Y has an edge along y at x = centre - sqrt(2). Only the
    // axis z x y separates them; every face axis sees an overlap.
    Matrix44 ry;
    ry.SetRotationY(0.78539816f);
    const OrientedBox ea = MakeBox(Vector3(0, 0, 0), rz, 1);
    const float s2 = 1.41421356f;
    // The corners reach 2.83 together and the centres are 2.88 apart, a gap of 0.05. On A's
    // slanted face axes the centres are just 2.04 apart against a reach of 1 + 1.71, so a test
    // without the edge-edge axes would report an overlap.
    EXPECT_FALSE(OrientedBoxesOverlap(ea, MakeBox(Vector3(2 * s2 + 0.05f, 0, 0), ry, 1)));
    EXPECT_TRUE(OrientedBoxesOverlap(ea, MakeBox(Vector3(2 * s2 - 0.05f, 0, 0), ry, 1)));
    // The answer must not depend on which box comes first.
    EXPECT_FALSE(OrientedBoxesOverlap(MakeBox(Vector3(2 * s2 + 0.05f, 0, 0), ry, 1), ea));
}

TEST(GeometryTest, RotationXYZAndPointPairs)
{
    Matrix44 m;
    // Start from a matrix with a translation, to show that MatrixRotationXYZ overwrites the whole
    // matrix and not just its rotation part.
    m.SetTranslation(9, 9, 9);
    MatrixRotationXYZ(m, Vector3(0.3f, -0.2f, 1.0f));
    Matrix44 expected;
    expected.SetRotationXYZ(0.3f, -0.2f, 1.0f);
    // Tolerance 0: both ways of building the rotation must agree to the bit, up to the sign of
    // zero.
    EXPECT_TRUE(MatrixNear(m, expected, 0));

    Matrix44 t;
    t.SetTranslation(1, 2, 3);
    Vector3 pair[2] = {{0, 0, 0}, {1, 1, 1}};
    // Both points are transformed in place, with the translation applied, so they are treated as
    // positions and not directions.
    TransformPointPair(pair, t);
    EXPECT_TRUE(VectorNear(pair[0], Vector3(1, 2, 3), 0));
    EXPECT_TRUE(VectorNear(pair[1], Vector3(2, 3, 4), 0));
}

} // namespace
