#include "core/math/BoundingBox.h"
#include "core/math/Geometry.h"
#include "core/math/Matrix44.h"
#include "core/math/MatrixFunctions.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

using namespace Tessarine::Core;
using TessTest::VectorNear;

namespace {

constexpr float FltMax = 3.40282347e+38f;

// A camera at the origin looking down +z, 90 degrees, near 1, far 100.
Matrix44 ViewProjection()
{
    Matrix44 p;
    p.SetPerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 100.0f);
    return p;
}

BoundingBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return BoundingBox(Vector3(x0, y0, z0), Vector3(x1, y1, z1));
}

TEST(BoundingBoxTest, EmptyBoxIsNeutralInUnionsAndTransforms)
{
    const BoundingBox empty;
    EXPECT_EQ(empty.min.x, FltMax);
    EXPECT_EQ(empty.max.z, -FltMax);
    EXPECT_TRUE(empty.IsEmpty());

    Matrix44 m;
    m.SetRows(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 5, 5, 1);
    BoundingBox out;
    BoundingBox::Transformed(out, empty, m);
    EXPECT_EQ(out.min.y, FltMax);
    EXPECT_EQ(out.max.y, -FltMax);
    // Only one axis carrying the marker is enough to keep it out.
    const BoundingBox partial = Box(0, FltMax, 0, 1, 1, 1);
    BoundingBox::Transformed(out, partial, m);
    EXPECT_EQ(out.min.x, 0.0f);

    const BoundingBox b = Box(-1, 2, -3, 4, 5, 6);
    BoundingBox::Union(out, empty, b);
    EXPECT_TRUE(VectorNear(out.min, b.min, 0));
    EXPECT_TRUE(VectorNear(out.max, b.max, 0));
    BoundingBox::Union(out, b, Box(-2, 3, 0, 1, 7, 2));
    EXPECT_TRUE(VectorNear(out.min, Vector3(-2, 2, -3), 0));
    EXPECT_TRUE(VectorNear(out.max, Vector3(4, 7, 6), 0));
}

TEST(BoundingBoxTest, TransformedCoversTheTransformedCorners)
{
    Matrix44 r;
    r.SetRotationZ(0.78539816f);
    Matrix44 t;
    t.SetTranslation(10, 0, 0);
    BoundingBox out = Box(-1, -1, -1, 1, 1, 1);
    BoundingBox::Transformed(out, out, r * t);
    const float h = 1.41421356f;
    EXPECT_TRUE(VectorNear(out.min, Vector3(10 - h, -h, -1), 1e-5f));
    EXPECT_TRUE(VectorNear(out.max, Vector3(10 + h, h, 1), 1e-5f));
}

TEST(BoundingBoxTest, CornersSpheresAndContainment)
{
    const BoundingBox b = Box(0, 0, 0, 1, 2, 3);
    Vector3 c[8];
    b.GetCorners(c);
    const Vector3 expected[8] = {{0, 0, 0}, {0, 0, 3}, {1, 0, 3}, {1, 0, 0},
                                 {0, 2, 0}, {0, 2, 3}, {1, 2, 3}, {1, 2, 0}};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(VectorNear(c[i], expected[i], 0)) << i;

    Vector3 n;
    EXPECT_TRUE(VectorNear(b.NearestCorner(n, Vector3(0.9f, 1.9f, 0.1f)), Vector3(1, 2, 0), 0));
    EXPECT_TRUE(VectorNear(b.FarthestCorner(n, Vector3(0.9f, 1.9f, 0.1f)), Vector3(0, 0, 3), 0));
    // From the centre every corner ties: the lowest index wins.
    EXPECT_TRUE(VectorNear(b.NearestCorner(n, Vector3(0.5f, 1, 1.5f)), c[0], 0));
    EXPECT_TRUE(VectorNear(b.FarthestCorner(n, Vector3(0.5f, 1, 1.5f)), c[0], 0));

    Vector4 s;
    b.GetBoundingSphere(s);
    EXPECT_TRUE(VectorNear(s, Vector4(0.5f, 1, 1.5f, Sqrt(3.5f)), 1e-6f));

    EXPECT_TRUE(b.Contains(Vector3(1, 2, 3)));
    EXPECT_TRUE(b.Contains(Vector3(0, 0, 0)));
    EXPECT_FALSE(b.Contains(Vector3(1.0001f, 1, 1)));
    EXPECT_TRUE(b.ContainsWithin(Vector3(1.0005f, 1, -0.001f), 0.001f));
    EXPECT_FALSE(b.ContainsWithin(Vector3(1.002f, 1, 1), 0.001f));
    EXPECT_TRUE(b.OverlapsSphere(Vector4(1.9f, 2.9f, 1, 1)));
    EXPECT_FALSE(b.OverlapsSphere(Vector4(2.1f, 1, 1, 1)));

    Vector4 planes[6];
    b.GetFacePlanes(planes);
    const Vector4 faces[6] = {{-1, 0, 0, 0}, {1, 0, 0, 1}, {0, -1, 0, 0},
                              {0, 1, 0, 2},  {0, 0, -1, 0}, {0, 0, 1, 3}};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(VectorNear(planes[i], faces[i], 0)) << i;
    // Every corner lies on three faces (n . p = d).
    for (const Vector3& p : c) {
        int on = 0;
        for (const Vector4& f : planes)
            on += f.x * p.x + f.y * p.y + f.z * p.z == f.w;
        EXPECT_EQ(on, 3);
    }
}

TEST(BoundingBoxTest, OverlapTestsCountTouchingAsOverlap)
{
    const BoundingBox a = Box(0, 0, 0, 1, 1, 1);
    struct Case { BoundingBox b; bool overlaps; };
    const Case cases[] = {
        {Box(1, 0, 0, 2, 1, 1), true},          // shares a face
        {Box(0.5f, 0.5f, 0.5f, 3, 3, 3), true}, // partly inside
        {Box(-1, -1, -1, 2, 2, 2), true},       // encloses
        {Box(1.01f, 0, 0, 2, 1, 1), false},
        {Box(0, -2, 0, 1, -0.5f, 1), false},
        {Box(0, 0, 5, 1, 1, 6), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.Intersects(c.b), c.overlaps) << c.b.min.x << " " << c.b.min.y;
        EXPECT_EQ(c.b.Intersects(a), c.overlaps);
        EXPECT_EQ(a.OverlapsRange(c.b.min, c.b.max), c.overlaps);
    }
}

TEST(BoundingBoxTest, ClipVolumeAndProjectedExtent)
{
    const Matrix44 vp = ViewProjection();
    struct Case { BoundingBox b; bool visible; };
    const Case cases[] = {
        {Box(-1, -1, 5, 1, 1, 6), true},
        {Box(-1, -1, -6, 1, 1, -5), false},    // behind the camera
        {Box(20, -1, 5, 21, 1, 6), false},     // to the right
        {Box(-1, 30, 5, 1, 31, 6), false},     // above
        {Box(-1, -1, 200, 1, 1, 201), false},  // past the far plane
        {Box(5, -1, 4, 7, 1, 6), true},        // straddles the right plane
        {Box(-50, -50, -2, 50, 50, 300), true} // surrounds the frustum
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.b.IsInClipVolume(vp), c.visible) << c.b.min.x << " " << c.b.min.z;

    // A tiny box in the middle of the view still covers the unit device volume.
    Vector3 lo, hi;
    float minW = 0;
    Box(-0.01f, -0.01f, 10, 0.01f, 0.01f, 10.02f).ProjectedExtent(lo, hi, &minW, vp);
    EXPECT_TRUE(VectorNear(lo, Vector3(-1, -1, 0), 0));
    EXPECT_TRUE(VectorNear(hi, Vector3(1, 1, 1), 0));
    EXPECT_FLOAT_EQ(minW, 10.0f);
    // A wide box reaches beyond it.
    Box(-40, -1, 10, 20, 1, 11).ProjectedExtent(lo, hi, nullptr, vp);
    EXPECT_FLOAT_EQ(lo.x, -4.0f);
    EXPECT_FLOAT_EQ(hi.x, 2.0f);
    EXPECT_EQ(lo.y, -1.0f);
    // Corners behind the camera are pushed far out.
    Box(-1, -1, -1, 1, 1, 1).ProjectedExtent(lo, hi, &minW, vp);
    EXPECT_FLOAT_EQ(minW, -1.0f);
    EXPECT_GT(hi.x, 1e4f);
}

TEST(BoundingBoxTest, DepthAndDistanceRanges)
{
    const Matrix44 vp = ViewProjection();
    const Matrix44 view; // the camera at the origin
    float nearest = 50, farthest = 60;
    Box(-1, -1, 5, 1, 1, 8).ExtendDepthRange(vp, view, &nearest, &farthest);
    EXPECT_EQ(nearest, 5.0f);
    EXPECT_EQ(farthest, 60.0f);
    // Off to the side: nothing changes. Behind the far plane still counts.
    Box(30, -1, 5, 31, 1, 8).ExtendDepthRange(vp, view, &nearest, &farthest);
    Box(-1, -1, 150, 1, 1, 151).ExtendDepthRange(vp, view, &nearest, &farthest);
    EXPECT_EQ(nearest, 5.0f);
    EXPECT_EQ(farthest, 151.0f);

    nearest = FltMax;
    farthest = 0;
    Box(3, 0, 0, 4, 1, 1).ExtendDistanceRange(0, 0, 0, &nearest, &farthest);
    EXPECT_FLOAT_EQ(nearest, 3.0f);
    EXPECT_FLOAT_EQ(farthest, Sqrt(18.0f));

    Matrix44 t;
    t.SetTranslation(0, 0, 5);
    EXPECT_FLOAT_EQ(Box(-1, -1, -1, 1, 1, 1).DistanceFromOrigin(t), Sqrt(18.0f));
    t.SetTranslation(0.5f, 0, 0);
    EXPECT_EQ(Box(-1, -1, -1, 1, 1, 1).DistanceFromOrigin(t), 0.0f);
}

TEST(BoundingBoxTest, RaySlabs)
{
    const BoundingBox b = Box(-1, -1, -1, 1, 1, 1);
    struct Case { Vector3 o, d; bool hit; float entry, exit; };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, true, 0, FltMax},      // from inside
        {{-5, 0, 0}, {1, 0, 0}, true, 4, 6},
        {{0, 5, 0.5f}, {0, -1, 0}, true, 4, 6},
        {{3, 3, 3}, {-1, -1, -1}, true, 2, 4},
        {{5, 0, 0}, {1, 0, 0}, false, 0, 0},          // box behind the origin
        {{-5, 2, 0}, {1, 0, 0}, false, 0, 0},         // passes above
        {{-5, 0, 0}, {1, 0.5f, 0}, false, 0, 0},      // climbs over
        {{0, 0, -5}, {0, 0.1f, 1}, true, 4, 6},
    };
    for (const Case& c : cases) {
        float entry = -7, exit = -7;
        EXPECT_EQ(b.RayIntersect(c.o, c.d, &entry, &exit), c.hit) << c.o.x << " " << c.o.y;
        if (c.hit) {
            EXPECT_FLOAT_EQ(entry, c.entry);
            EXPECT_FLOAT_EQ(exit, c.exit);
        }
        EXPECT_EQ(b.RayIntersect(c.o, c.d, nullptr, nullptr), c.hit);
    }
}

TEST(BoundingBoxTest, LineCrossingTakesTheSmallestParameter)
{
    const BoundingBox b = Box(-1, -1, -1, 1, 1, 1);
    Vector3 hit;
    EXPECT_TRUE(b.LineIntersection(Vector3(-5, 0, 0), Vector3(5, 0, 0), &hit));
    EXPECT_TRUE(VectorNear(hit, Vector3(-1, 0, 0), 1e-6f));
    // The whole line counts: a crossing behind p0 wins with its negative parameter.
    EXPECT_TRUE(b.LineIntersection(Vector3(5, 0.5f, 0), Vector3(10, 0.5f, 0), &hit));
    EXPECT_TRUE(VectorNear(hit, Vector3(-1, 0.5f, 0), 1e-6f));
    EXPECT_TRUE(b.LineIntersection(Vector3(5, 0.5f, 0), Vector3(10, 0.5f, 0), nullptr));
    EXPECT_FALSE(b.LineIntersection(Vector3(-5, 3, 0), Vector3(5, 3, 0), &hit));
    EXPECT_FALSE(b.LineIntersection(Vector3(-5, 3, 0), Vector3(5, 3, 0), nullptr));
    // Grazing an edge within the tolerance counts.
    EXPECT_TRUE(b.LineIntersection(Vector3(-5, 1.0005f, 0), Vector3(5, 1.0005f, 0), nullptr));
}

TEST(BoundingBoxTest, CornersAgainstPlanes)
{
    const BoundingBox b = Box(0, 0, 0, 1, 1, 1);
    Matrix44 t;
    t.SetTranslation(0, -0.25f, 0);
    // y = 0 in the distance form; the box spans y -0.25 .. 0.75.
    const Vector4 ground(0, 1, 0, 0);
    Vector3 corner;
    EXPECT_TRUE(b.ClosestCornerToPlane(corner, t, ground));
    EXPECT_TRUE(VectorNear(corner, Vector3(0, -0.25f, 0), 0)); // corner 0, first of four
    int index = 99;
    EXPECT_TRUE(b.ClosestCornerBelowPlane(corner, t, ground, &index));
    EXPECT_EQ(index, 0);

    // Wholly above (y = 2 .. 3): no straddle, nothing below; closest is the bottom.
    t.SetTranslation(0, 2, 0);
    EXPECT_FALSE(b.ClosestCornerToPlane(corner, t, ground));
    EXPECT_FALSE(b.ClosestCornerBelowPlane(corner, t, ground, &index));
    EXPECT_EQ(corner.y, 2.0f);
    // Resting on the plane: touching counts as straddling, not as below.
    t.SetTranslation(0, 0, 0);
    EXPECT_TRUE(b.ClosestCornerToPlane(corner, t, ground));
    EXPECT_FALSE(b.ClosestCornerBelowPlane(corner, t, ground, nullptr));
    // A plane through x = 0.9 (distance form x - 0.9): corners 2, 3, 6, 7 tie.
    EXPECT_TRUE(b.ClosestCornerBelowPlane(corner, t, Vector4(1, 0, 0, -0.9f), &index));
    EXPECT_EQ(index, 2);
}

TEST(BoundingBoxTest, ContactPointsOfTransformedBoxes)
{
    const BoundingBox unit = Box(-1, -1, -1, 1, 1, 1);
    Matrix44 wa, wb;
    wa.SetTranslation(0, 0, 0);
    // B sits on A, sunk by 0.1 and turned about the vertical axis.
    wb = MatrixRotationEuler(Vector3(0, 0.3f, 0));
    MatrixSetTranslation(wb, Vector3(0.2f, 1.9f, 0.1f));
    Vector3 pa(99, 99, 99), pb(99, 99, 99);
    EXPECT_TRUE(BoxContactPoints(pa, pb, unit, wa, unit, wb));
    // pointA: a corner of A inside B or on B's faces; pointB likewise. Both in
    // world space, within both boxes.
    for (const Vector3& p : {pa, pb}) {
        EXPECT_TRUE(unit.ContainsWithin(p, 1e-3f)) << p.x << " " << p.y << " " << p.z;
        Vector3 local;
        TransformCoord(local, p, MatrixInverse(nullptr, wb));
        EXPECT_TRUE(unit.ContainsWithin(local, 1e-3f)) << p.x << " " << p.y << " " << p.z;
        EXPECT_GT(p.y, 0.85f);
    }

    // Apart: nothing found, the outputs untouched.
    wb.SetTranslation(0, 5, 0);
    pa = Vector3(7, 7, 7);
    EXPECT_FALSE(BoxContactPoints(pa, pb, unit, wa, unit, wb));
    EXPECT_EQ(pa.x, 7.0f);

    // A small box wholly inside a large one: its corners are found inside.
    const BoundingBox small = Box(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f);
    wb.SetTranslation(0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(BoxContactPoints(pa, pb, small, wb, unit, wa));
    EXPECT_TRUE(VectorNear(pa, Vector3(0.6f, 0.6f, 0.4f), 1e-5f)); // corner 7 of the small box
}

} // namespace
