// The geometry kernel: making directions (the squared-length threshold),
// the point and vector algebra in 2D, 3D and 4D (the 4D form beside
// FbxVec4d), lines, axes and planes with their parallel cases, 2D segment
// intersection, boxes with the unset box, intervals, angles, rotations and
// interpolation against glm, plane frames, the quadratic solver and the
// further ray, slab, triangle, collinearity and cylinder tests.

#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif

#include "sdk/fbx/core/FbxGeomTypes.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtx/rotate_vector.hpp>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace Tessarine::fbx;

namespace {

constexpr double kGeomPi = std::numbers::pi;

::testing::AssertionResult GeomNear(const FbxGeomVector3d& a, const FbxGeomVector3d& b, double tol)
{
    // Compares component by component, not by distance. The bound is inclusive, so a tolerance of
    // 0.0 demands equal values, and a NaN in either argument fails because comparisons with NaN
    // are false.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

::testing::AssertionResult GeomNear(const FbxGeomPoint3d& a, const FbxGeomPoint3d& b, double tol)
{
    return GeomNear(FbxGeomAsVector(a), FbxGeomAsVector(b), tol);
}

::testing::AssertionResult GeomNear(const FbxGeomDirection3d& a, const FbxGeomVector3d& b, double tol)
{
    // Takes the expected value as a plain vector, so that it is not normalised on the way and a
    // wrong length in the direction would show.
    return GeomNear(a.ToVector(), b, tol);
}

} // namespace

TEST(FbxGeomTypes, DirectionsNormaliseOrAreInvalid)
{
    // An input, whether it can be normalised, and the result. An input that is too short is
    // expected to become the zero vector.
    struct Row {
        FbxGeomVector3d from;
        bool valid;
        FbxGeomVector3d expected;
    };
    // The squared length must exceed 1e-24. The row (0, 6e-13, 8e-13) has 3.6e-25 + 6.4e-25 =
    // 1e-24 and is still rejected, while (0, 0, -2e-12) has 4e-24 and passes.
    const Row rows[] = {
            {{0, 0, 0}, false, {0, 0, 0}},
            {{3, 0, 4}, true, {0.6, 0, 0.8}},
            {{1e-12, 0, 0}, false, {0, 0, 0}}, // squared length 1e-24: at the threshold
            {{0, 6e-13, 8e-13}, false, {0, 0, 0}},
            {{0, 0, -2e-12}, true, {0, 0, -1}},
            {{-1, 1, -1}, true, {-1 / std::sqrt(3.0), 1 / std::sqrt(3.0), -1 / std::sqrt(3.0)}},
    };
    for (const Row& row : rows) {
        // Construction from a vector, from three numbers and from a point must agree on both
        // validity and value.
        for (const FbxGeomDirection3d& d :
             {FbxGeomDirection3d(row.from), FbxGeomDirection3d(row.from.x, row.from.y, row.from.z),
              FbxGeomDirection3d(FbxGeomAsPoint(row.from))}) {
            EXPECT_EQ(d.IsValid(), row.valid) << row.from.x << " " << row.from.y << " " << row.from.z;
            EXPECT_TRUE(GeomNear(d, row.expected, 1e-15));
        }
        // The in-place form follows the same threshold and, in 3D, clears a vector that is too
        // short. The 2D form further down leaves such a vector as it was, so callers cannot rely
        // on one behaviour for both.
        FbxGeomVector3d v = row.from;
        EXPECT_EQ(FbxGeomNormalise(v), row.valid);
        EXPECT_TRUE(GeomNear(v, row.expected, 1e-15));
    }
    EXPECT_FALSE(FbxGeomDirection3d().IsValid());
    EXPECT_TRUE(FbxGeomDirection3d() == FbxGeomDirection3d(0, 0, 0));
    FbxGeomDirection3d d;
    // Assigning a vector normalises it too: (0, -5, 0) is stored as (0, -1, 0), which is why the
    // negation and the scaling below can be compared with tolerance 0.
    d = FbxGeomVector3d{0, -5, 0};
    EXPECT_TRUE(d.IsValid());
    const FbxGeomDirection3d n = -d;
    EXPECT_TRUE(n.IsValid());
    EXPECT_TRUE(GeomNear(n, {0, 1, 0}, 0.0));
    // Negation must not turn an invalid direction into a valid one.
    EXPECT_FALSE((-FbxGeomDirection3d()).IsValid());
    EXPECT_TRUE(GeomNear(d * 2.0, {0, -2, 0}, 0.0));

    // 2D: a vector shorter than the epsilon stays as it is.
    FbxGeomVector2d shortVector{5e-13, 0};
    EXPECT_FALSE(FbxGeomNormalise(shortVector));
    EXPECT_EQ(shortVector.x, 5e-13);
    FbxGeomVector2d v2{-3, 4};
    EXPECT_TRUE(FbxGeomNormalise(v2));
    EXPECT_TRUE(FbxGeomNearlyEqual(v2, FbxGeomVector2d{-0.6, 0.8}, 1e-15));
    // Float: the float thresholds.
    FbxGeomVector3f f{1e-7f, 0, 0};
    // A length of 1e-7 would pass the double threshold by far but is too short in float; 2e-6 is
    // long enough and gives exactly 1.
    EXPECT_FALSE(FbxGeomNormalise(f));
    FbxGeomVector3f g{0, 2e-6f, 0};
    EXPECT_TRUE(FbxGeomNormalise(g));
    EXPECT_EQ(g.y, 1.0f);
}

TEST(FbxGeomTypes, PointAndVectorAlgebra)
{
    const FbxGeomPoint3d p{1, 2, 3}, q{5, -2, 0};
    const FbxGeomVector3d v = q - p;
    // The extra parentheses are needed throughout: the preprocessor would otherwise split the
    // macro argument at the commas inside the braces. Exact comparison works here because the
    // numbers used are representable in binary.
    EXPECT_TRUE((v == FbxGeomVector3d{4, -4, -3}));
    EXPECT_TRUE((p + v == q));
    EXPECT_TRUE((q - v == p));
    EXPECT_TRUE((-v == FbxGeomVector3d{-4, 4, 3}));
    EXPECT_TRUE((v / 2.0 == FbxGeomVector3d{2, -2, -1.5}));
    EXPECT_TRUE((2.0 * v == v * 2.0));
    EXPECT_EQ(FbxGeomLength(v), std::sqrt(41.0));
    EXPECT_EQ(FbxGeomDistance(p, q), std::sqrt(41.0));
    EXPECT_EQ(FbxGeomDistanceSquared(FbxGeomPoint2f{0, 0}, FbxGeomPoint2f{3, 4}), 25.0f);
    EXPECT_TRUE((FbxGeomMidpoint(p, q) == FbxGeomPoint3d{3, 0, 1.5}));
    EXPECT_TRUE((FbxGeomMidpoint(FbxGeomPoint2f{1, 2}, FbxGeomPoint2f{2, 4}) == FbxGeomPoint2f{1.5f, 3}));
    // The weights sum to 1, so the result is a point on the segment: x = 0.25 * 1 + 0.75 * 5 = 4.
    EXPECT_TRUE((FbxGeomAffineCombination(0.25, p, 0.75, q) == FbxGeomPoint3d{4, -1, 0.75}));

    // Cross and dot against glm, for every pairing with directions.
    const FbxGeomVector3d a{0.3, -1.2, 2}, b{4, 0.5, -1};
    const glm::dvec3 ga(a.x, a.y, a.z), gb(b.x, b.y, b.z);
    const glm::dvec3 gc = glm::cross(ga, gb);
    EXPECT_TRUE(GeomNear(FbxGeomCross(a, b), {gc.x, gc.y, gc.z}, 1e-15));
    EXPECT_DOUBLE_EQ(FbxGeomDot(a, b), glm::dot(ga, gb));
    const FbxGeomDirection3d da(a), db(b);
    const glm::dvec3 gdc = glm::cross(glm::normalize(ga), glm::normalize(gb));
    EXPECT_TRUE(GeomNear(FbxGeomCross(da, db), {gdc.x, gdc.y, gdc.z}, 1e-15));
    // The mixed overloads must give exactly the result of the plain vector form, hence tolerance
    // 0.
    EXPECT_TRUE(GeomNear(FbxGeomCross(a, db), FbxGeomCross(a, db.ToVector()), 0.0));
    EXPECT_TRUE(GeomNear(FbxGeomCross(da, b), FbxGeomCross(da.ToVector(), b), 0.0));
    EXPECT_NEAR(FbxGeomDot(da, b), glm::dot(glm::normalize(ga), gb), 1e-15);
    // The argument's length 3 drops out when the direction is built, so the projection is just the
    // z part of b, -1.
    EXPECT_TRUE(GeomNear(FbxGeomProjectOnDirection(b, FbxGeomDirection3d(0, 0, 3)), {0, 0, -1}, 0.0));
    // A quarter turn counter-clockwise: (x, y) becomes (-y, x).
    EXPECT_TRUE((FbxGeomPerpendicular2d(FbxGeomVector2d{2, 5}) == FbxGeomVector2d{-5, 2}));
    EXPECT_TRUE((FbxGeomFromHomogeneous(2, 4, 6, 2) == FbxGeomPoint3d{1, 2, 3}));
    EXPECT_TRUE((FbxGeomTo3d(FbxGeomPoint2d{1, 2}) == FbxGeomPoint3d{1, 2, 0}));
    EXPECT_TRUE((FbxGeomToDouble(FbxGeomVector3f{0.5f, 1, 2}) == FbxGeomVector3d{0.5, 1, 2}));
    EXPECT_TRUE((FbxGeomInterval1d(FbxGeomPoint2d{2, 3}).ToPair() == FbxGeomPoint2d{2, 3}));

    // Weighted sums and centroids; no points gives the origin.
    const FbxGeomPoint2d pts[] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    // Traced for the weighted sum below: x = 0.25 * 4 + 0.25 * 4 = 2 and y = 0.25 * 2 = 0.5. The
    // last point has weight 0 and adds nothing.
    const double weights[] = {0.5, 0.25, 0.25, 0};
    EXPECT_TRUE((FbxGeomCentroid(4, pts) == FbxGeomPoint2d{2, 1}));
    EXPECT_TRUE((FbxGeomWeightedSum(4, weights, pts) == FbxGeomPoint2d{2, 0.5}));
    EXPECT_TRUE((FbxGeomCentroid(0, pts) == FbxGeomPoint2d{}));
    // A null array gives the origin even with a positive count. The template argument is spelled
    // out because nullptr offers no point type to deduce.
    EXPECT_TRUE((FbxGeomCentroid<FbxGeomPoint2d>(3, nullptr) == FbxGeomPoint2d{}));
    EXPECT_TRUE((FbxGeomWeightedSum(-1, weights, pts) == FbxGeomPoint2d{}));
    // An infinite first point with weight 1 is not turned into NaN.
    const FbxGeomPoint2d far[] = {{INFINITY, 1}};
    // Infinity times 0 and infinity minus infinity are both NaN, so the sum must pass through
    // neither on its way to the result.
    const double one[] = {1};
    EXPECT_TRUE((FbxGeomWeightedSum(1, one, far) == FbxGeomPoint2d{INFINITY, 1}));

    // The 4D value follows FbxVec4d's algebra.
    const FbxGeomVector4d w1{1, 2, 3, 4}, w2{-1, 0, 5, 8};
    // All four components take part here, w included: (4 + 8) / 2 = 6.
    EXPECT_TRUE((FbxGeomMidpoint(w1, w2) == FbxGeomVector4d{0, 1, 4, 6}));
    EXPECT_TRUE((FbxGeomVector4d(FbxVec4d(1, 2, 3, 4) + FbxVec4d(-1, 0, 5, 8)) == w1 + w2));
    const FbxGeomVector4d quad[] = {w1, w2, w1, w2};
    EXPECT_TRUE((FbxGeomCentroid(4, quad) == FbxGeomVector4d{0, 1, 4, 6}));
    const double w4[] = {2, -1, 0, 0};
    // Twice w1 minus w2: (2 + 1, 4 - 0, 6 - 5, 8 - 8).
    EXPECT_TRUE((FbxGeomWeightedSum(4, w4, quad) == FbxGeomVector4d{3, 4, 1, 0}));
    // FbxVec4d's products and length act on x, y, z only; the cross product's w is 1.
    const FbxVec4d va(1, 2, 3, 9), vb(-4, 5, 0.5, -2);
    // -4 + 10 + 1.5 = 7.5. With w counted, the product would be lower by 18, which is why the two
    // w values are large and differ.
    EXPECT_EQ(va.DotProduct(vb), 7.5);
    const FbxVec4d cross = va.CrossProduct(vb);
    EXPECT_TRUE((FbxGeomVector4d(cross) == FbxGeomVector4d{-14, -12.5, 13, 1}));
    EXPECT_EQ(FbxVec4d(3, 4, 12, 100).Length(), 13.0);

    // Equality is exact; NaN makes inequality true; NearlyEqual is strict.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE((FbxGeomPoint3d{nan, 0, 0} != FbxGeomPoint3d{nan, 0, 0}));
    EXPECT_TRUE((FbxGeomVector2d{1, 2} != FbxGeomVector2d{1, 2.0000000001}));
    EXPECT_TRUE(FbxGeomNearlyEqual(FbxGeomPoint3d{1, 2, 3}, FbxGeomPoint3d{1.05, 2, 3}, 0.1));
    // The difference is exactly 0.5, equal to the tolerance, and must not count as near.
    EXPECT_FALSE(FbxGeomNearlyEqual(FbxGeomPoint3d{1, 2, 3}, FbxGeomPoint3d{1, 2, 3.5}, 0.5));
    EXPECT_FALSE(FbxGeomNearlyEqual(FbxGeomVector2d{0, 0}, FbxGeomVector2d{nan, 0}, 1.0));
    EXPECT_EQ(FbxGeomMin(3, 1, 2), 1);
    EXPECT_EQ(FbxGeomMax(3.0, 1.0, 2.0, 7.0), 7.0);
    EXPECT_EQ(FbxGeomMin(3.0, 1.0, 2.0, -7.0), -7.0);
    EXPECT_DOUBLE_EQ(FbxGeomRadiansToDegrees(FbxGeomDegreesToRadians(33.0)), 33.0);
}

TEST(FbxGeomTypes, LinesAxesAndPlanes)
{
    // Projection on a line; a vector shorter than the epsilon gives 0 and the
    // origin.
    const FbxGeomLine3d line{{1, 1, 0}, {2, 0, 0}};
    double t = -9;
    // The offset (3, 4, 6) dotted with (2, 0, 0) is 6, divided by the squared length 4 gives 1.5.
    // The parameter counts in multiples of the line's own vector, not in units of length.
    EXPECT_TRUE(GeomNear(line.ClosestPoint({4, 5, 6}, t), {4, 1, 0}, 0.0));
    EXPECT_EQ(t, 1.5);
    const FbxGeomLine3d tiny{{1, 2, 3}, {5e-13, 0, 0}};
    // Falls back to the line's origin instead of dividing by a squared length of 2.5e-25.
    EXPECT_TRUE(GeomNear(tiny.ClosestPoint({9, 9, 9}, t), {1, 2, 3}, 0.0));
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(FbxGeomProjectionParameter(FbxGeomVector3d{1, 0, 0}, FbxGeomVector3d{0, 5e-13, 0}), 0.0);

    // Two points make an axis from the first towards the second. The direction has length 1, so on
    // an axis the parameter is a true distance: 17 - 1 = 16 below.
    const FbxGeomAxis3d axis(FbxGeomPoint3d{0, 0, 1}, FbxGeomPoint3d{0, 0, 5});
    EXPECT_TRUE(GeomNear(axis.direction, {0, 0, 1}, 0.0));
    EXPECT_EQ(FbxGeomDistanceToAxis({3, 4, 17}, axis), 5.0);
    EXPECT_TRUE(GeomNear(axis.ClosestPoint({3, 4, 17}, t), {0, 0, 17}, 0.0));
    EXPECT_EQ(t, 16.0);
    EXPECT_TRUE(GeomNear((-axis).direction, {0, 0, -1}, 0.0));
    EXPECT_TRUE(((axis + FbxGeomVector3d{1, 0, 0}).origin == FbxGeomPoint3d{1, 0, 1}));
    // The axis as a plane z = 1.
    EXPECT_TRUE(GeomNear(FbxGeomProjectOntoPlane(FbxGeomPoint3d{2, 3, -4}, axis), {2, 3, 1}, 0.0));
    // A vector has no position, so the plane's origin plays no part and the z component becomes 0,
    // whereas the point above lands on z = 1.
    EXPECT_TRUE(GeomNear(FbxGeomProjectOntoPlane(FbxGeomVector3d{2, 3, -4}, axis.direction), {2, 3, 0}, 0.0));
    // The distance is unsigned: the point lies below the plane and still gets +5. The side has to
    // be asked for separately.
    EXPECT_EQ(FbxGeomDistanceToPlane({2, 3, -4}, axis), 5.0);
    EXPECT_FALSE(FbxGeomIsAbovePlane({2, 3, -4}, axis));
    // A point 1e-13 under the plane still counts as above it, so points on the plane do not flip
    // sides through rounding.
    EXPECT_TRUE(FbxGeomIsAbovePlane({2, 3, 1 - 1e-13}, axis));
    // The same plane may be described from another origin and with the opposite normal; only a
    // real offset, such as z = 1.1, makes it different.
    EXPECT_TRUE(FbxGeomSamePlane(axis, FbxGeomAxis3d(FbxGeomPoint3d{7, -2, 1}, FbxGeomVector3d{0, 0, -3})));
    EXPECT_FALSE(FbxGeomSamePlane(axis, FbxGeomAxis3d(FbxGeomPoint3d{7, -2, 1.1}, FbxGeomVector3d{0, 0, 1})));

    // Line and plane: parallel gives the line's origin.
    const FbxGeomPlane3d plane{{0, 0, 2}, {0, 0, 4}};
    // Minus the dot product of normal and origin, -(4 * 2). The normal is used at its stored
    // length, so the constant scales with it.
    EXPECT_EQ(plane.Constant(), -8.0);
    bool found = true;
    const FbxGeomLine3d flat{{1, 2, 3}, {1, 1, 0}};
    // The flag starts as true, so the parallel case has to write false. The returned point lies on
    // the line but not on the plane, and callers must look at the flag first.
    EXPECT_TRUE(GeomNear(FbxGeomIntersectLinePlane(flat, plane, found, FbxGeomEpsilonSquared), {1, 2, 3}, 0.0));
    EXPECT_FALSE(found);
    const FbxGeomLine3d steep{{1, 2, 3}, {1, 1, -2}};
    // The height 3 - 2t reaches 2 at t = 0.5, which gives (1.5, 2.5, 2).
    EXPECT_TRUE(GeomNear(FbxGeomIntersectLinePlane(steep, plane, found, FbxGeomEpsilonSquared), {1.5, 2.5, 2}, 1e-15));
    EXPECT_TRUE(found);

    // Closest point of two skew lines: the segment to the axis is
    // perpendicular to both.
    const FbxGeomAxis3d a(FbxGeomPoint3d{0, 0, 0}, FbxGeomVector3d{1, 0, 0});
    const FbxGeomLine3d b{{0, 3, 2}, {0, 1, 1}};
    // The result lies on the second line. Its points are (0, 3 + s, 2 + s), and the distance to
    // the x axis is smallest at s = -2.5, giving (0, 0.5, -0.5).
    const FbxGeomPoint3d c = FbxGeomClosestPointOfLines(a, b, found, FbxGeomSinTinyAngleSquared);
    EXPECT_TRUE(found);
    EXPECT_TRUE(GeomNear(c, {0, 0.5, -0.5}, 1e-15));
    // For parallel lines the answer is the first line's origin, not a point of the second,
    // together with a false flag.
    EXPECT_TRUE(GeomNear(FbxGeomClosestPointOfLines(a, {{0, 1, 0}, {-3, 0, 0}}, found, FbxGeomSinTinyAngleSquared),
                         {0, 0, 0}, 0.0));
    EXPECT_FALSE(found);

    // Planes x = 1, y = 2, z = 3 meet in (1, 2, 3); two parallel ones do not.
    const FbxGeomAxis3d px(FbxGeomPoint3d{1, 7, 7}, FbxGeomVector3d{2, 0, 0});
    const FbxGeomAxis3d py(FbxGeomPoint3d{-4, 2, 0}, FbxGeomVector3d{0, 1, 0});
    const FbxGeomAxis3d pz(FbxGeomPoint3d{0, 0, 3}, FbxGeomVector3d{0, 0, -1});
    // The common line may run either way, so its direction is checked by absolute value. Its
    // origin is pinned in x and y alone, since any z on that line would do.
    const FbxGeomAxis3d meet = FbxGeomIntersectPlanes(px, py, found);
    EXPECT_TRUE(found);
    EXPECT_NEAR(std::fabs(meet.direction.Z()), 1.0, 1e-15);
    EXPECT_NEAR(meet.origin.x, 1.0, 1e-15);
    EXPECT_NEAR(meet.origin.y, 2.0, 1e-15);
    EXPECT_TRUE(GeomNear(FbxGeomIntersectPlanes(px, py, pz, found), {1, 2, 3}, 1e-14));
    EXPECT_TRUE(found);
    // The planes x = 1 and x = 2 have no common line, so the third plane cannot rescue the result.
    // Just the flag is meaningful here.
    FbxGeomIntersectPlanes(px, px + FbxGeomVector3d{1, 0, 0}, pz, found);
    EXPECT_FALSE(found);

    // Parameter range of a line inside a box.
    const FbxGeomInterval1d inside = FbxGeomLineInBox3d({{-2, 0.5, 0.5}, {1, 0, 0}}, {0, 0, 0}, {1, 1, 1});
    EXPECT_NEAR(inside.lo, 2.0, 1e-15);
    EXPECT_NEAR(inside.hi, 3.0, 1e-15);
    // Here y = 5 lies outside a slab the line is parallel to, so no parameter can bring it in.
    EXPECT_TRUE(FbxGeomLineInBox3d({{-2, 5, 0.5}, {1, 0, 0}}, {0, 0, 0}, {1, 1, 1}).IsEmpty());
}

TEST(FbxGeomTypes, SegmentIntersection2d)
{
    // The parameter t runs along segment a and is -1 when the segments do not meet. Whether they
    // meet and whether a point was found are separate answers, and either can be true without the
    // other.
    struct Row {
        const char* name;
        FbxGeomPoint2d a0, a1, b0, b1;
        bool meet;
        double t;
        bool pointFound;
        FbxGeomPoint2d point;
    };
    // Overlapping segments meet without a single point, and t is then the first shared position on
    // a: 0.25 when b starts at x = 1 of 4. Collinear segments sharing one end do report that
    // point. Two lines that cross beyond a segment's end report the point but do not meet. A
    // zero-length a meets nothing, even when it lies on b.
    const Row rows[] = {
            {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true, 0.5, false, {}},
            {"collinear reversed", {0, 0}, {2, 0}, {3, 0}, {1, 0}, true, 0.5, false, {}},
            {"collinear inside", {0, 0}, {4, 0}, {1, 0}, {2, 0}, true, 0.25, false, {}},
            {"touching ends", {0, 0}, {1, 0}, {1, 0}, {2, 0}, true, 1.0, true, {1, 0}},
            {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false, -1, false, {}},
            {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false, -1, false, {}},
            {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 0.5, true, {1, 1}},
            {"T at b's end", {0, 0}, {4, 0}, {1, 3}, {1, 0}, true, 0.25, true, {1, 0}},
            {"lines cross past b", {0, 0}, {4, 0}, {1, 3}, {1, 1}, false, -1, true, {1, 0}},
            {"lines cross past a", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, -1, true, {2, 0}},
            {"zero-length a", {1, 1}, {1, 1}, {0, 0}, {2, 2}, false, -1, false, {}},
    };
    for (const Row& row : rows) {
        double t = 7;
        FbxGeomPoint2d point{-9, -9};
        // Starts as the opposite of the expected value, so an output that is not written fails the
        // row. The odd start values of t and point serve the same purpose.
        bool pointFound = !row.pointFound;
        EXPECT_EQ(FbxGeomIntersectSegments2d(row.a0, row.a1, row.b0, row.b1, t, point, pointFound), row.meet)
                << row.name;
        EXPECT_NEAR(t, row.t, 1e-15) << row.name;
        EXPECT_EQ(pointFound, row.pointFound) << row.name;
        if (row.pointFound) {
            EXPECT_NEAR(point.x, row.point.x, 1e-15) << row.name;
            EXPECT_NEAR(point.y, row.point.y, 1e-15) << row.name;
        }
    }
    // An end past the segment by less than the tolerance still counts.
    double t = 0;
    FbxGeomPoint2d point;
    bool pointFound = false;
    // Segment b stops 1e-4 above a, which the tolerance of 1e-3 bridges; a gap of 1e-2 is too
    // wide.
    EXPECT_TRUE(FbxGeomIntersectSegments2d({0, 0}, {4, 0}, {1, 3}, {1, 1e-4}, t, point, pointFound, 1e-3));
    EXPECT_FALSE(FbxGeomIntersectSegments2d({0, 0}, {4, 0}, {1, 3}, {1, 1e-2}, t, point, pointFound, 1e-3));
}

TEST(FbxGeomTypes, BoxesAndIntervals)
{
    const FbxGeomBox2d box(0, 0, 4, 2);
    struct Row {
        FbxGeomPoint2d p, q;
        int code;
    };
    // Code 0 means both ends lie beyond one common side, 1 both inside, 2 one inside, and 3 a
    // straight pass between opposite sides. Code 4 has both ends outside without such a simple
    // answer: it is no miss, since (-1, -1) to (5, 3) does run through the box.
    for (const Row& row :
         {Row{{-1, 1}, {-2, 0}, 0}, Row{{1, 1}, {3, 1}, 1}, Row{{1, 1}, {5, 1}, 2}, Row{{-1, 1}, {5, 1}, 3},
          Row{{2, -1}, {2, 3}, 3}, Row{{-1, 1}, {1, 3}, 4}, Row{{-1, -1}, {5, 3}, 4}, Row{{5, 3}, {6, -1}, 0}})
        EXPECT_EQ(FbxGeomClassifySegmentBox2d(box, row.p, row.q), row.code) << row.p.x << "," << row.p.y;
    // Each side has its own bit. The two lower bounds together give 5, the two upper ones 10, and
    // a point on the border gives 0, the same as inside.
    EXPECT_EQ(FbxGeomOutcode2d(box, {-1, -1}), 5);
    EXPECT_EQ(FbxGeomOutcode2d(box, {5, 3}), 10);
    EXPECT_EQ(FbxGeomOutcode2d(box, {4, 2}), 0);

    // The unset box: unbounded.
    FbxGeomBox2d unset;
    EXPECT_TRUE(unset.IsUnset());
    EXPECT_TRUE((unset.Size() == FbxGeomVector2d{-1, -1}));
    // The area is not the product of the reported size, which would be +1, so -1 remains usable as
    // a mark of the unset box.
    EXPECT_EQ(unset.Area(), -1.0);
    // The unset box stands for the whole plane, not for an empty set. Adding points to it leaves
    // it unset, so bounds cannot be gathered by starting from a default box; start from the first
    // point instead.
    unset.ExtendBy(FbxGeomPoint2d{3, 3});
    EXPECT_TRUE(unset.IsUnset());
    EXPECT_TRUE(unset.Contains(FbxGeomPoint2d{1e300, -1e300}));
    EXPECT_TRUE(unset.Contains(box));
    EXPECT_TRUE(unset.Overlaps(box));
    EXPECT_FALSE(box.Contains(FbxGeomBox2d()));
    EXPECT_EQ(FbxGeomDistanceToBox2d({100, 100}, unset), 0.0);
    FbxGeomBox2d grown = box;
    // Joining with the whole plane gives the whole plane, so one unset box wipes out the bounds
    // gathered so far.
    grown.ExtendBy(FbxGeomBox2d());
    EXPECT_TRUE(grown.IsUnset());
    FbxGeomBox2d intersected;
    // In an intersection the unset box is neutral on either side, and the other box comes out
    // unchanged.
    EXPECT_TRUE(intersected.Intersect(box));
    EXPECT_TRUE(intersected == box);
    intersected = box;
    EXPECT_TRUE(intersected.Intersect(FbxGeomBox2d()));
    EXPECT_TRUE(intersected == box);

    // Set boxes.
    FbxGeomBox2d b(FbxGeomPoint2d{3, -1}, FbxGeomPoint2d{1, 2});
    // The corners were given crosswise and are sorted per axis, x into 1 to 3 and y into -1 to 2.
    EXPECT_TRUE((b == FbxGeomBox2d(1, -1, 3, 2)));
    EXPECT_TRUE((b.Center() == FbxGeomPoint2d{2, 0.5}));
    EXPECT_TRUE((b.Size() == FbxGeomVector2d{2, 3}));
    EXPECT_EQ(b.Area(), 6.0);
    b.ExtendBy(5, 0);
    EXPECT_TRUE((b == FbxGeomBox2d::FromCorners({1, -1}, {5, 2})));
    FbxGeomPoint2d lo, hi;
    b.GetCorners(lo, hi);
    EXPECT_TRUE((lo == FbxGeomPoint2d{1, -1} && hi == FbxGeomPoint2d{5, 2}));
    EXPECT_TRUE(box.Contains(FbxGeomPoint2d{4, 2}));
    EXPECT_FALSE(box.Contains(FbxGeomPoint2d{4.5, 1}));
    // The point lies exactly 0.5 outside and passes, so the tolerance is inclusive.
    EXPECT_TRUE(box.Contains(FbxGeomPoint2d{4.5, 1}, 0.5));
    EXPECT_TRUE(box.Contains(FbxGeomBox2d(1, 1, 2, 2)));
    // Boxes sharing just the edge x = 4 do not overlap, although a point on that edge is
    // contained. Callers that want touching boxes to count have to pass a tolerance.
    EXPECT_FALSE(box.Overlaps(FbxGeomBox2d(4, 0, 5, 1)));
    EXPECT_TRUE(box.Overlaps(FbxGeomBox2d(4, 0, 5, 1), 0.1));
    EXPECT_TRUE(box.Overlaps(FbxGeomBox2d(3, 1, 5, 5)));
    FbxGeomBox2d common = box;
    EXPECT_TRUE(common.Intersect(FbxGeomBox2d(3, 1, 5, 5)));
    EXPECT_TRUE((common == FbxGeomBox2d(3, 1, 4, 2)));
    common = box;
    // With nothing in common the call returns false; what the box holds afterwards is not checked
    // here, so do not build on it.
    EXPECT_FALSE(common.Intersect(FbxGeomBox2d(5, 0, 6, 1)));
    EXPECT_TRUE(FbxGeomNearlyEqual(box, FbxGeomBox2d(1e-13, 0, 4, 2)));
    EXPECT_EQ(FbxGeomDistanceToBox2d({1, 1}, box), 0.0);
    // Nearest corner (4, 2), offsets 3 and 4, distance 5. In the next line just one axis lies
    // outside and its offset is the distance.
    EXPECT_EQ(FbxGeomDistanceToBox2d({7, 6}, box), 5.0);
    EXPECT_EQ(FbxGeomDistanceToBox2d({2, -3}, box), 3.0);
    EXPECT_EQ(FbxGeomBoxGap2d(box, FbxGeomBox2d(7, 6, 9, 9)), 5.0);
    EXPECT_EQ(FbxGeomBoxGap2d(box, FbxGeomBox2d(1, 1, 9, 9)), 0.0);

    // Intervals with a tolerance.
    struct IntervalRow {
        FbxGeomInterval1d a, b;
        double tol;
        FbxGeomInterval1d expected;
    };
    // An empty initialiser is the unbounded interval and leaves the other one as it is. With
    // tolerance 0.1 the gap between 1 and 1.05 is accepted and returned in ascending order as (1,
    // 1.05), while a gap of 1 is too wide and gives (0, 0).
    for (const IntervalRow& row : {IntervalRow{{0, 2}, {1, 3}, 0, {1, 2}}, IntervalRow{{}, {1, 3}, 0, {1, 3}},
                                   IntervalRow{{1, 3}, {}, 0, {1, 3}}, IntervalRow{{0, 1}, {1.05, 2}, 0.1, {1, 1.05}},
                                   IntervalRow{{0, 1}, {2, 3}, 0.1, {0, 0}}}) {
        const FbxGeomInterval1d r = FbxGeomIntersectIntervals(row.a, row.b, row.tol);
        EXPECT_TRUE(r == row.expected) << r.lo << " " << r.hi;
    }
    const FbxGeomBox2d ib = FbxGeomIntersectBoxes2d(box, FbxGeomBox2d(3, 1, 5, 5), 0.0);
    EXPECT_TRUE((ib == FbxGeomBox2d(3, 1, 4, 2)));
    EXPECT_TRUE((FbxGeomIntersectBoxes2d(FbxGeomBox2d(), box, 0.0) == box));
}

TEST(FbxGeomTypes, AnglesRotationAndInterpolation)
{
    // The third direction is default-constructed and therefore invalid; it stands in below for
    // every degenerate input.
    const FbxGeomDirection3d x(1, 0, 0), y(0, 1, 0), none;
    EXPECT_DOUBLE_EQ(FbxGeomAngle(x, y), kGeomPi / 2);
    EXPECT_DOUBLE_EQ(FbxGeomAngle(x, -x), kGeomPi);
    // A dot product a hair above 1 is clamped instead of giving NaN.
    const FbxGeomDirection3d almost(1, 1e-9, 0);
    EXPECT_FALSE(std::isnan(FbxGeomAngle(almost, almost)));
    double angle = 0;
    EXPECT_FALSE(FbxGeomAngleChecked(x, none, angle));
    // A failed check still writes an angle, a right angle, so the returned bool is what tells it
    // from a real one.
    EXPECT_EQ(angle, kGeomPi / 2);
    EXPECT_TRUE(FbxGeomAngleChecked(x, FbxGeomDirection3d(1, 1, 0), angle));
    EXPECT_DOUBLE_EQ(angle, kGeomPi / 4);
    const FbxGeomVector3d u{2, 0, 0}, v{0, 3, 0};
    // The angle is measured from u towards v, so -y gives -90 degrees. The last argument moves
    // negative angles up by a full turn: -0.5 pi + 2 pi = 1.5 pi.
    EXPECT_DOUBLE_EQ(FbxGeomAngleInFrame(FbxGeomDirection3d(0, -1, 0), u, v, false), -kGeomPi / 2);
    EXPECT_DOUBLE_EQ(FbxGeomAngleInFrame(FbxGeomDirection3d(0, -1, 0), u, v, true), 1.5 * kGeomPi);
    EXPECT_EQ(FbxGeomAngleInFrame(none, u, v, true), 0.0);
    // Opposite directions count as parallel. The third argument is a cosine, not an angle, and the
    // two rows below bracket it: a tilt of 1e-6 is too much, 1e-8 is not.
    EXPECT_TRUE(FbxGeomIsParallel(x, -x, FbxGeomCosTinyAngle));
    EXPECT_FALSE(FbxGeomIsParallel(x, FbxGeomDirection3d(1, 1e-6, 0), FbxGeomCosTinyAngle));
    EXPECT_TRUE(FbxGeomIsParallel(x, FbxGeomDirection3d(1, 1e-8, 0), FbxGeomCosTinyAngle));
    EXPECT_TRUE(FbxGeomIsPerpendicular(x, y, 1e-9));
    // An invalid direction is neither parallel nor perpendicular to anything, even with the
    // loosest threshold.
    EXPECT_FALSE(FbxGeomIsParallel(none, none, 0.0));
    EXPECT_FALSE(FbxGeomIsPerpendicular(x, none, 1.0));
    // Ties the constants to each other, so changing the tiny angle means changing its sine, cosine
    // and both squares as well.
    EXPECT_DOUBLE_EQ(FbxGeomSinTinyAngle, std::sin(FbxGeomTinyAngle));
    EXPECT_DOUBLE_EQ(FbxGeomCosTinyAngle, std::cos(FbxGeomTinyAngle));
    EXPECT_NEAR(FbxGeomCosTinyAngleSquared, 1.0 - FbxGeomSinTinyAngleSquared, 1e-16);

    // Rotation about a direction against glm.
    const FbxGeomVector3d p{1, -2, 0.5};
    for (const FbxGeomVector3d axis : {FbxGeomVector3d{0, 0, 1}, FbxGeomVector3d{1, 1, 1}, FbxGeomVector3d{-2, 0.3, 4}})
        for (double radians : {0.0, 0.7, -2.5, kGeomPi}) {
            // glm expects a unit axis, so it is normalised here, while the direction type does
            // that on construction. Both sides take radians.
            const glm::dvec3 g =
                    glm::rotate(glm::dvec3(p.x, p.y, p.z), radians, glm::normalize(glm::dvec3(axis.x, axis.y, axis.z)));
            EXPECT_TRUE(GeomNear(FbxGeomRotate(p, FbxGeomDirection3d(axis), radians), {g.x, g.y, g.z}, 1e-14));
        }
    EXPECT_TRUE(GeomNear(FbxGeomRotate(p, none, 1.0), p, 0.0));

    // Interpolation of directions and vectors.
    EXPECT_TRUE(GeomNear(FbxGeomInterpolate(x, y, 0.5), {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-15));
    EXPECT_TRUE(GeomNear(FbxGeomInterpolate(x, y, 1.0), {0, 1, 0}, 1e-15));
    // With an invalid second direction the first one is returned, and equal directions, which span
    // no turning axis, come back unchanged.
    EXPECT_TRUE(GeomNear(FbxGeomInterpolate(x, none, 0.5), {1, 0, 0}, 0.0));
    EXPECT_TRUE(GeomNear(FbxGeomInterpolate(x, x, 0.5), {1, 0, 0}, 0.0));
    // The cross product of opposite directions is zero, so the turning axis has to be picked some
    // other way. Several directions are tried because a fixed helper axis would fail for one lying
    // along it.
    for (const FbxGeomDirection3d& d :
         {x, FbxGeomDirection3d(1, 1, 1), FbxGeomDirection3d(-1, -1, -1), FbxGeomDirection3d(0.2, -3, 1)}) {
        // Opposite directions turn about a perpendicular axis.
        const FbxGeomDirection3d half = FbxGeomInterpolate(d, -d, 0.5);
        EXPECT_TRUE(half.IsValid());
        EXPECT_NEAR(FbxGeomDot(half, d), 0.0, 1e-15);
        EXPECT_TRUE(GeomNear(FbxGeomInterpolate(d, -d, 1.0), (-d).ToVector(), 1e-15));
    }
    const FbxGeomVector3d mid = FbxGeomInterpolate(FbxGeomVector3d{2, 0, 0}, FbxGeomVector3d{0, 4, 0}, 0.5);
    // Length and direction are interpolated separately: halfway between 2 and 4 is 3, turned by 45
    // degrees. A plain average would give (1, 2, 0), whose length is about 2.24.
    EXPECT_NEAR(FbxGeomLength(mid), 3.0, 1e-15);
    EXPECT_TRUE(GeomNear(mid, {3 * std::sqrt(0.5), 3 * std::sqrt(0.5), 0}, 1e-15));
}

TEST(FbxGeomTypes, PlaneFrames)
{
    // The first point is the origin and the second fixes u at its full length. The third only
    // picks the plane and the side of v: its offset (0.5, 3, 0) is made perpendicular to u and
    // scaled to u's length, giving (0, 2, 0).
    const FbxGeomPlaneFrame3d frame({1, 1, 1}, {3, 1, 1}, {1.5, 4, 1});
    EXPECT_TRUE(GeomNear(frame.normal, {0, 0, 1}, 0.0));
    EXPECT_TRUE(GeomNear(frame.u, {2, 0, 0}, 0.0));
    EXPECT_TRUE(GeomNear(frame.v, {0, 2, 0}, 1e-15));
    const FbxGeomPoint3d p = frame.PointAt(0.25, -1.5);
    EXPECT_TRUE(GeomNear(p, {1.5, -2, 1}, 1e-15));
    // Moving the point along the normal must not change its coordinates in the plane.
    const FbxGeomPoint2d ab = frame.Coordinates(p + FbxGeomVector3d{0, 0, 7});
    EXPECT_NEAR(ab.x, 0.25, 1e-15);
    EXPECT_NEAR(ab.y, -1.5, 1e-15);
    FbxGeomPlaneFrame3d degenerate = frame;
    // A v shorter than the epsilon gives coordinate 0 instead of a division by almost nothing.
    degenerate.v = {1e-13, 0, 0};
    EXPECT_EQ(degenerate.Coordinates(p).y, 0.0);

    FbxGeomPlaneFrame3d set;
    set.Set({0, 0, 0}, {1, 0, 0}, {3, 1, 0}, false);
    EXPECT_TRUE(GeomNear(set.normal, {0, 0, 1}, 0.0));
    EXPECT_TRUE(GeomNear(set.v, {0, 1, 0}, 1e-15));
    set.Set({0, 0, 0}, FbxGeomDirection3d(0, 0, 1), {2, 0, 0}, {-3, -5, 0}, true);
    // v takes the length of u, 2, and the side of the last vector, although the normal crossed
    // with u points to +y.
    EXPECT_TRUE(GeomNear(set.v, {0, -2, 0}, 1e-15));
    EXPECT_TRUE(FbxGeomNearlyEqual(frame, frame + FbxGeomVector3d{1e-13, 0, 0}));
    EXPECT_FALSE(FbxGeomNearlyEqual(frame, frame + FbxGeomVector3d{1e-3, 0, 0}));
    // Normal and u turn round while v stays, so u crossed with v still gives the normal.
    const FbxGeomPlaneFrame3d flipped = -frame;
    EXPECT_TRUE(GeomNear(flipped.normal, {0, 0, -1}, 0.0));
    EXPECT_TRUE(GeomNear(flipped.u, {-2, 0, 0}, 0.0));
    EXPECT_TRUE(GeomNear(flipped.v, frame.v, 0.0));
    EXPECT_TRUE(FbxGeomNearlyEqual(frame, flipped) == false);
}

TEST(FbxGeomTypes, QuadraticRoots)
{
    // Coefficients, the number of roots and the roots in ascending order; with a single root just
    // r0 counts.
    struct Row {
        double a, b, c;
        int count;
        double r0, r1;
    };
    // A double root counts as two equal ones. With a near 0 the equation is solved as linear, 2x -
    // 3 = 0 giving 1.5, and with b near 0 as well the count is 0, even for c = 0.
    const Row rows[] = {
            {1, -3, 2, 2, 1, 2},
            {1, -2, 1, 2, 1, 1},
            {1, 1, 1, 0, 0, 0},
            {-1, 1e7, 1, 2, -1e-7, 1e7}, // the small root without cancellation
            // No linear term: x^2 = -c / a, whatever the signs of a and c.
            {2, 0, -8, 2, -2, 2},
            {-2, 0, 8, 2, -2, 2},
            {-1, 0, -4, 0, 0, 0},
            {1, 0, 4, 0, 0, 0},
            {3, 0, 0, 2, 0, 0},
            // A scaled discriminant term below the epsilon counts as 0.
            {1, 1e-7, -1e-20, 2, 0, 0},
            // a near 0: linear, or nothing.
            {0, 2, -3, 1, 1.5, 0},
            {0, 0, 5, 0, 0, 0},
            {1e-13, 1e-13, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        // Filled with -99 so that a root counted but not written fails the comparison.
        double roots[2] = {-99, -99};
        const int count = FbxGeomSolveQuadratic(row.a, row.b, row.c, roots);
        EXPECT_EQ(count, row.count) << row.a << " " << row.b << " " << row.c;
        if (count >= 1) {
            // The tolerance is relative for large roots and stays at 1e-9 for roots below 1.
            EXPECT_NEAR(roots[0], row.r0, 1e-9 * std::max(1.0, std::fabs(row.r0))) << row.a << " " << row.b;
        }
        if (count == 2) {
            EXPECT_NEAR(roots[1], row.r1, 1e-9 * std::max(1.0, std::fabs(row.r1))) << row.a << " " << row.b;
            // The order must hold for a negative leading coefficient too, where the usual formula
            // yields the larger root first.
            EXPECT_LE(roots[0], roots[1]);
            // Putting the roots back into the equation is much stricter for the small root -1e-7:
            // the comparison above lets it be off by one percent, but here an error is magnified
            // by b = 1e7.
            for (double r : roots)
                EXPECT_NEAR(row.a * r * r + row.b * r + row.c, 0.0, 1e-9 * std::max(1.0, std::fabs(row.b * r)));
        }
    }
}

TEST(FbxGeomTypes, RaysTrianglesCollinearityAndCylinders)
{
    // t counts along the ray's vector and u along the segment from a to b. The set flag says
    // whether both were computed, which is independent of a hit.
    struct RayRow {
        const char* name;
        FbxGeomPoint2d p;
        FbxGeomVector2d d;
        FbxGeomPoint2d a, b;
        bool hit;
        bool set;
        double t, u;
    };
    // A segment behind the ray still gets its parameters, t = -2, without being a hit. A collinear
    // segment ahead is a hit without parameters, unless one of its ends is the ray's origin: then
    // t is 0 and u tells which end. A zero direction or a zero-length segment gives neither.
    const RayRow rays[] = {
            {"crossing", {0, 0}, {1, 0}, {2, -1}, {2, 1}, true, true, 2, 0.5},
            {"behind", {0, 0}, {-1, 0}, {2, -1}, {2, 1}, false, true, -2, 0.5},
            {"past the end", {0, 0}, {1, 0}, {2, 1}, {2, 3}, false, true, 2, -0.5},
            {"parallel off", {0, 0}, {1, 0}, {2, 1}, {4, 1}, false, false, 0, 0},
            {"collinear ahead", {0, 0}, {1, 0}, {2, 0}, {4, 0}, true, false, 0, 0},
            {"end at origin", {0, 0}, {1, 0}, {0, 0}, {-3, 0}, true, true, 0, 0},
            {"other end at origin", {0, 0}, {1, 0}, {-3, 0}, {0, 0}, true, true, 0, 1},
            {"collinear behind", {0, 0}, {1, 0}, {-2, 0}, {-4, 0}, false, false, 0, 0},
            {"zero direction", {0, 0}, {0, 0}, {2, -1}, {2, 1}, false, false, 0, 0},
            {"point segment", {0, 0}, {1, 0}, {2, 0}, {2, 0}, false, false, 0, 0},
    };
    for (const RayRow& row : rays) {
        double t = 0, u = 0;
        bool set = !row.set;
        EXPECT_EQ(FbxGeomIntersectRaySegment2d(row.p, row.d, row.a, row.b, t, u, set), row.hit) << row.name;
        EXPECT_EQ(set, row.set) << row.name;
        if (row.set) {
            EXPECT_DOUBLE_EQ(t, row.t) << row.name;
            EXPECT_DOUBLE_EQ(u, row.u) << row.name;
        }
    }
    double s = 9, u = 9;
    bool within = true;
    // The arguments are a point and a vector for each line. Parallel vectors clear s and u and the
    // flag.
    EXPECT_FALSE(FbxGeomSegmentParameters2d({0, 0}, {1, 1}, {0, 1}, {2, 2}, s, u, within));
    EXPECT_TRUE(s == 0 && u == 0 && !within);
    EXPECT_TRUE(FbxGeomSegmentParameters2d({0, 0}, {2, 0}, {1, -1}, {0, 4}, s, u, within));
    EXPECT_DOUBLE_EQ(s, 0.5);
    EXPECT_DOUBLE_EQ(u, 0.25);
    EXPECT_TRUE(within);
    // The lines cross at s = 1.5, past the first segment's end. The return value speaks for the
    // lines, the flag for the segments.
    EXPECT_TRUE(FbxGeomSegmentParameters2d({0, 0}, {2, 0}, {3, -1}, {0, 4}, s, u, within));
    EXPECT_FALSE(within);

    // Slab test.
    const FbxGeomBox2d box(0, 0, 2, 2);
    // The last two numbers bound the ray's parameter. The ray reaches x = 0 at t = 1, so the range
    // 0 to 0.5 below ends too early.
    EXPECT_TRUE(FbxGeomRayHitsBox2d(box, {-1, 1}, {1, 0}, 0, 10));
    EXPECT_FALSE(FbxGeomRayHitsBox2d(box, {-1, 1}, {1, 0}, 0, 0.5));
    EXPECT_FALSE(FbxGeomRayHitsBox2d(box, {-1, 1}, {-1, 0}, 0, 10));
    EXPECT_TRUE(FbxGeomRayHitsBox2d(box, {1, -1}, {0, 1}, 0, 10));
    // A vertical ray beside the box misses (its x is outside the x bounds).
    EXPECT_FALSE(FbxGeomRayHitsBox2d(box, {5, -1}, {0, 1}, 0, 10));
    EXPECT_TRUE(FbxGeomRayHitsBox2d(FbxGeomBox2d(), {5, -1}, {0, 1}, 0, 10));

    // Triangle against box (separating axes).
    const FbxGeomPoint2f tri[3] = {{0, 0}, {4, 0}, {0, 4}};
    // The box is given by its centre and half sizes. The hypotenuse is x + y = 4: the second box
    // has its nearest corner at (3, 3), clearly beyond it, although the bounding boxes overlap,
    // while the third reaches (1.9, 1.9) with sum 3.8.
    EXPECT_TRUE(FbxGeomTriangleOverlapsBox2f(tri, {1, 1}, {0.5f, 0.5f}));
    EXPECT_FALSE(FbxGeomTriangleOverlapsBox2f(tri, {3.5f, 3.5f}, {0.5f, 0.5f})); // beyond the hypotenuse
    EXPECT_TRUE(FbxGeomTriangleOverlapsBox2f(tri, {2.5f, 2.5f}, {0.6f, 0.6f}));
    EXPECT_FALSE(FbxGeomTriangleOverlapsBox2f(tri, {-1, 2}, {0.5f, 0.5f}));
    // The box swallows the whole triangle, an overlap in which no edges cross.
    EXPECT_TRUE(FbxGeomTriangleOverlapsBox2f(tri, {2, 2}, {10, 10}));

    // Near-collinearity.
    EXPECT_TRUE(FbxGeomNearlyCollinear(FbxGeomPoint3d{0, 0, 0}, FbxGeomPoint3d{1, 1, 1}, FbxGeomPoint3d{3, 3, 3}));
    EXPECT_TRUE(FbxGeomNearlyCollinear(FbxGeomPoint2d{0, 0}, FbxGeomPoint2d{5, 1e-14}, FbxGeomPoint2d{10, 0}));
    EXPECT_FALSE(FbxGeomNearlyCollinear(FbxGeomPoint2d{0, 0}, FbxGeomPoint2d{5, 1e-3}, FbxGeomPoint2d{10, 0}));
    EXPECT_TRUE(FbxGeomNearlyCollinear(FbxGeomPoint2d{0, 0}, FbxGeomPoint2d{5, 1e-3}, FbxGeomPoint2d{10, 0}, 1e-3));
    // Two coinciding points lie on a line with any third one, so duplicates count as collinear.
    EXPECT_TRUE(FbxGeomNearlyCollinear(FbxGeomPoint2d{1, 1}, FbxGeomPoint2d{1, 1}, FbxGeomPoint2d{7, -3}));

    // Line against a cylinder of radius 1 about the z axis.
    double t[2] = {0, 0};
    const FbxGeomAxis3d zAxis(FbxGeomPoint3d{0, 0, 0}, FbxGeomVector3d{0, 0, 2});
    // The line meets the surface at x = -1 and x = 1, so t is 2 and 4, in ascending order. The
    // height z = 5 does not matter: the cylinder has no ends.
    EXPECT_EQ(FbxGeomIntersectLineCylinder({{-3, 0, 5}, {1, 0, 0}}, zAxis, 1.0, t), 2);
    EXPECT_NEAR(t[0], 2.0, 1e-12);
    EXPECT_NEAR(t[1], 4.0, 1e-12);
    // A line that just touches the surface reports one hit, not a pair of equal ones as the
    // quadratic solver does for a double root.
    EXPECT_EQ(FbxGeomIntersectLineCylinder({{-3, 1, 5}, {1, 0, 0}}, zAxis, 1.0, t), 1);
    EXPECT_EQ(FbxGeomIntersectLineCylinder({{-3, 2, 5}, {1, 0, 0}}, zAxis, 1.0, t), 0);
    // A line parallel to the axis, here inside at distance 0.5, does not cross the surface.
    EXPECT_EQ(FbxGeomIntersectLineCylinder({{0.5, 0, 5}, {0, 0, 1}}, zAxis, 1.0, t), 0);
    EXPECT_EQ(FbxGeomIntersectLineCylinder({{-3, 0, 5}, {1, 0, 0}}, FbxGeomAxis3d(), 1.0, t), 0);
}
