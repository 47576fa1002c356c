/*
 * Computes with points, vectors, unit directions, planes, intervals and boxes, in double precision
 * except for one float triangle test. The functions share no mutable state and build on each
 * other: normalising a direction decides what counts as degenerate, and the line-plane
 * intersection carries the plane, closest-point and box-clipping results. Failure shows in a flag,
 * a return value or an invalid direction with zero components, and a point returned beside a false
 * flag is no intersection. An unset 2D box generally stands for the whole plane, not for an empty
 * area. Some tolerances are lengths, others cosines or squared lengths, so check which one applies
 * before changing it.
 */
#include "sdk/fbx/core/FbxGeomTypes.h"

#include <algorithm>
#include <numbers>

namespace Tessarine::fbx {

namespace {

constexpr double kGeomPi = std::numbers::pi;

// Rounding can push the dot product of two unit vectors just past 1, where acos would return NaN.
double GeomClampUnit(double x) { return std::clamp(x, -1.0, 1.0); }

// A unit vector perpendicular to the direction d (valid): d crossed with its
// components rotated one place, the last negated when all three share a sign
// (the rotated vector would then be d itself).
FbxGeomDirection3d GeomPerpendicular(const FbxGeomDirection3d& d)
{
    // For d = (1, 0, 0) the rotated vector is (0, 1, 0) and the result (0, 0, 1). For equal
    // components (k, k, k) the negation gives (k, k, -k), and the result lies along (-1, 1, 0).
    FbxGeomVector3d rotated{d.Z(), d.X(), d.Y()};
    if (d.X() * d.Y() > 0.0 && d.Z() * d.Y() > 0.0) rotated.z = -rotated.z;
    return FbxGeomDirection3d(FbxGeomCross(d, rotated));
}

// The gap between [lo1, hi1] and [lo2, hi2], 0 when they overlap.
double GeomAxisGap(double lo1, double hi1, double lo2, double hi2) { return std::max({lo2 - hi1, lo1 - hi2, 0.0}); }

} // namespace

// ---------------------------------------------------------------- directions

void FbxGeomDirection3d::Assign(double x, double y, double z)
{
    const double s = x * x + y * y + z * z;
    // Compares squared length with squared epsilon, which spares a root for rejected input. A NaN
    // component fails the test too and gives an invalid direction. (3, 0, 4) has s = 25 and
    // becomes (0.6, 0, 0.8).
    if (s > FbxGeomEpsilonSquared) {
        const double k = 1.0 / std::sqrt(s);
        mX = x * k;
        mY = y * k;
        mZ = z * k;
        mValid = true;
    } else {
        mX = mY = mZ = 0.0;
        mValid = false;
    }
}

double FbxGeomAngle(const FbxGeomDirection3d& d1, const FbxGeomDirection3d& d2)
{
    // An invalid direction has zero components, so the dot product is 0 and the angle pi/2, the
    // same value the checked form reports beside false.
    return std::acos(GeomClampUnit(FbxGeomDot(d1, d2)));
}

bool FbxGeomAngleChecked(const FbxGeomDirection3d& d1, const FbxGeomDirection3d& d2, double& angle)
{
    if (!d1.IsValid() || !d2.IsValid()) {
        angle = kGeomPi / 2.0;
        return false;
    }
    angle = FbxGeomAngle(d1, d2);
    return true;
}

double FbxGeomAngleInFrame(const FbxGeomDirection3d& d, const FbxGeomVector3d& u, const FbxGeomVector3d& v, bool wrap)
{
    if (!d.IsValid()) return 0.0;
    // u and v need not be unit vectors, but must be perpendicular and equally long for a true
    // angle. A direction along -v gives -pi/2, or 3 pi/2 with wrap.
    double angle = std::atan2(FbxGeomDot(d, v), FbxGeomDot(d, u));
    if (wrap && angle < 0.0) angle += 2.0 * kGeomPi;
    return angle;
}

bool FbxGeomIsParallel(const FbxGeomDirection3d& d1, const FbxGeomDirection3d& d2, double tol)
{
    // Here tol is a cosine near 1, and the absolute value makes opposite directions count as
    // parallel. In the perpendicular test below, tol is a cosine near 0.
    return d1.IsValid() && d2.IsValid() && std::fabs(FbxGeomDot(d1, d2)) >= tol;
}

bool FbxGeomIsPerpendicular(const FbxGeomDirection3d& d1, const FbxGeomDirection3d& d2, double tol)
{
    return d1.IsValid() && d2.IsValid() && std::fabs(FbxGeomDot(d1, d2)) <= tol;
}

FbxGeomVector3d FbxGeomRotate(const FbxGeomVector3d& p, const FbxGeomDirection3d& a, double radians)
{
    if (!a.IsValid()) return p;
    // Only the part of p across the axis turns; the part along it is kept. Turning (1, 0, 5) by
    // pi/2 about z splits off (0, 0, 5), turns (1, 0, 0) into (0, 1, 0) and gives (0, 1, 5).
    const FbxGeomVector3d parallel = FbxGeomProjectOnDirection(p, a);
    const FbxGeomVector3d perpendicular = p - parallel;
    return parallel + perpendicular * std::cos(radians) + FbxGeomCross(a, perpendicular) * std::sin(radians);
}

FbxGeomDirection3d FbxGeomInterpolate(const FbxGeomDirection3d& d1, const FbxGeomDirection3d& d2, double t)
{
    if (!d1.IsValid() || !d2.IsValid()) return d1;
    FbxGeomDirection3d axis(FbxGeomCross(d1, d2));
    const double angle = FbxGeomAngle(d1, d2);
    // The cross product vanishes for equal and for opposite directions. Equal ones need no turn;
    // opposite ones have no unique path, so some perpendicular axis is picked: halfway from (1, 0,
    // 0) to (-1, 0, 0) is (0, 1, 0). t is not clamped, so values outside [0, 1] turn beyond the
    // ends.
    if (!axis.IsValid()) {
        if (angle <= kGeomPi / 2.0) return d1;
        axis = GeomPerpendicular(d1);
    }
    return FbxGeomDirection3d(FbxGeomRotate(d1.ToVector(), axis, t * angle));
}

FbxGeomVector3d FbxGeomInterpolate(const FbxGeomVector3d& a, const FbxGeomVector3d& b, double t)
{
    // The direction turns by angle while the length changes linearly: halfway from (2, 0, 0) to
    // (0, 4, 0) points at 45 degrees with length 3, where a straight blend would be shorter. A
    // zero b keeps a's direction.
    const FbxGeomDirection3d d = FbxGeomInterpolate(FbxGeomDirection3d(a), FbxGeomDirection3d(b), t);
    return d * ((1.0 - t) * FbxGeomLength(a) + t * FbxGeomLength(b));
}

// ---------------------------------------------------------------- lines, axes, planes

FbxGeomPoint3d FbxGeomLine3d::ClosestPoint(const FbxGeomPoint3d& p, double& t) const
{
    // t counts multiples of the line's vector and is not limited to [0, 1].
    t = FbxGeomProjectionParameter(p - origin, vector);
    return PointAt(t);
}

FbxGeomPoint3d FbxGeomAxis3d::ClosestPoint(const FbxGeomPoint3d& p, double& t) const
{
    // The direction has unit length, so the dot product alone is the parameter, and t is a signed
    // distance.
    t = FbxGeomDot(p - origin, direction);
    return PointAt(t);
}

FbxGeomPlaneFrame3d::FbxGeomPlaneFrame3d(const FbxGeomPoint3d& p0, const FbxGeomPoint3d& p1, const FbxGeomPoint3d& p2)
    : origin(p0), normal(FbxGeomCross(p1 - p0, p2 - p0)), u(p1 - p0)
{
    // p2 only fixes the plane and the side v points to. (0, 0, 0), (2, 0, 0), (1, 5, 0) give
    // normal z, u = (2, 0, 0) and v = (0, 2, 0). Collinear points leave the normal invalid and v
    // zero.
    v = FbxGeomDirection3d(FbxGeomCross(normal, u)) * FbxGeomLength(u);
}

void FbxGeomPlaneFrame3d::Set(const FbxGeomPoint3d& o, const FbxGeomDirection3d& n, const FbxGeomVector3d& uAxis,
                              const FbxGeomVector3d& vAxis, bool rescale)
{
    origin = o;
    normal = n;
    u = uAxis;
    v = vAxis;
    // Must come last: it reads the new normal, u and v.
    RecomputeV(rescale);
}

void FbxGeomPlaneFrame3d::Set(const FbxGeomPoint3d& o, const FbxGeomVector3d& uAxis, const FbxGeomVector3d& vAxis,
                              bool rescale)
{
    Set(o, FbxGeomDirection3d(FbxGeomCross(uAxis, vAxis)), uAxis, vAxis, rescale);
}

void FbxGeomPlaneFrame3d::RecomputeV(bool rescale)
{
    const FbxGeomDirection3d side(FbxGeomCross(normal, u));
    // Keeps only the part of v perpendicular to both normal and u, with its sign, so a v on the
    // other side stays there. With normal z, u = (2, 0, 0) and v = (1, 1, 0), v becomes (0, 1, 0),
    // or (0, 2, 0) when rescaled.
    v = FbxGeomProjectOnDirection(v, side);
    if (rescale) v = FbxGeomDirection3d(v) * FbxGeomLength(u);
}

FbxGeomPoint2d FbxGeomPlaneFrame3d::Coordinates(const FbxGeomPoint3d& p) const
{
    const FbxGeomVector3d r = p - origin;
    // Projecting on each axis separately is right only because u and v are perpendicular, which
    // the three-point constructor and RecomputeV ensure. Any offset along the normal is dropped.
    return {FbxGeomProjectionParameter(r, u), FbxGeomProjectionParameter(r, v)};
}

FbxGeomPlaneFrame3d FbxGeomPlaneFrame3d::operator-() const
{
    FbxGeomPlaneFrame3d f = *this;
    // Flipping both normal and u while keeping v preserves the frame's handedness; a point at (a,
    // b) moves to (-a, b).
    f.normal = -normal;
    f.u = -u;
    return f;
}

bool FbxGeomNearlyEqual(const FbxGeomPlaneFrame3d& a, const FbxGeomPlaneFrame3d& b)
{
    // Opposite normals pass, but the origins and both axes must agree, so two frames on one plane
    // can still differ. FbxGeomSamePlane below compares the planes alone.
    return FbxGeomIsParallel(a.normal, b.normal, FbxGeomCosTinyAngle) && FbxGeomNearlyEqual(a.origin, b.origin)
           && FbxGeomNearlyEqual(a.u, b.u) && FbxGeomNearlyEqual(a.v, b.v);
}

bool FbxGeomSamePlane(const FbxGeomAxis3d& a, const FbxGeomAxis3d& b)
{
    return FbxGeomIsParallel(a.direction, b.direction, FbxGeomCosTinyAngle)
           && FbxGeomDistanceToPlane(b.origin, a) < FbxGeomEpsilon;
}

FbxGeomPoint3d FbxGeomProjectOntoPlane(const FbxGeomPoint3d& p, const FbxGeomAxis3d& plane)
{
    return p - plane.direction * FbxGeomDot(p - plane.origin, plane.direction);
}

FbxGeomVector3d FbxGeomProjectOntoPlane(const FbxGeomVector3d& p, const FbxGeomDirection3d& normal)
{
    return p - FbxGeomProjectOnDirection(p, normal);
}

double FbxGeomDistanceToPlane(const FbxGeomPoint3d& p, const FbxGeomAxis3d& plane)
{
    return std::fabs(FbxGeomDot(p - plane.origin, plane.direction));
}

bool FbxGeomIsAbovePlane(const FbxGeomPoint3d& p, const FbxGeomAxis3d& plane, double tol)
{
    // The tolerance extends downwards: a point up to tol below the plane still counts as above.
    return FbxGeomDot(p - plane.origin, plane.direction) >= -tol;
}

double FbxGeomDistanceToAxis(const FbxGeomPoint3d& p, const FbxGeomAxis3d& axis)
{
    const FbxGeomVector3d r = p - axis.origin;
    return FbxGeomLength(r - FbxGeomProjectOnDirection(r, axis.direction));
}

FbxGeomPoint3d FbxGeomIntersectLinePlane(const FbxGeomLine3d& line, const FbxGeomPlane3d& plane, bool& found,
                                         double tol)
{
    const double den = FbxGeomDot(plane.normal, line.vector);
    // The negated comparison also rejects NaN. den scales with the lengths of the normal and the
    // line's vector, so tol is a pure sine only when both are unit vectors.
    if (!(std::fabs(den) >= tol)) {
        found = false;
        return line.origin;
    }
    // Solves normal . x + Constant() = 0 along the line. For the plane z = 3 and a line from (0,
    // 0, 1) along (0, 0, 4), t is 0.5. The line is infinite, so a negative t is found as well.
    const double t = -(FbxGeomDot(plane.normal, FbxGeomAsVector(line.origin)) + plane.Constant()) / den;
    found = true;
    return line.PointAt(t);
}

FbxGeomPoint3d FbxGeomClosestPointOfLines(const FbxGeomAxis3d& axis, const FbxGeomLine3d& line, bool& found, double tol)
{
    const FbxGeomVector3d c = FbxGeomCross(axis.direction, line.vector);
    // The squared length is |vector|^2 times the squared sine of the angle, so nearly parallel
    // lines are refused here.
    if (!(FbxGeomLengthSquared(c) >= tol)) {
        found = false;
        return axis.origin;
    }
    // The plane holding the axis and the common perpendicular.
    const FbxGeomPlane3d plane{axis.origin, FbxGeomDirection3d(FbxGeomCross(c, axis.direction)).ToVector()};
    // The point returned lies on the line, not on the axis; for skew lines the two differ. The
    // divisor inside equals |c|, so with a tol up to 1 a pair that passed the test above passes
    // there too.
    return FbxGeomIntersectLinePlane(line, plane, found, tol);
}

FbxGeomAxis3d FbxGeomIntersectPlanes(const FbxGeomAxis3d& a, const FbxGeomAxis3d& b, bool& found)
{
    const FbxGeomDirection3d direction(FbxGeomCross(a.direction, b.direction));
    if (!direction.IsValid()) {
        found = false;
        return {};
    }
    // From b's origin, within b, toward a.
    const FbxGeomVector3d toward = a.direction.ToVector() - b.direction * FbxGeomDot(a.direction, b.direction);
    // This line runs in b at right angles to the intersection, the steepest way to reach a. For a:
    // x = 2 and b: z = 0 with its origin at zero, it goes along x and meets a at (2, 0, 0); the
    // resulting axis runs along (0, -1, 0).
    const FbxGeomLine3d line{b.origin, FbxGeomDirection3d(toward).ToVector()};
    const FbxGeomPoint3d point =
            FbxGeomIntersectLinePlane(line, {a.origin, a.direction.ToVector()}, found, FbxGeomEpsilonSquared);
    return {point, direction};
}

FbxGeomPoint3d FbxGeomIntersectPlanes(const FbxGeomAxis3d& a, const FbxGeomAxis3d& b, const FbxGeomAxis3d& c,
                                      bool& found)
{
    const FbxGeomAxis3d line = FbxGeomIntersectPlanes(a, b, found);
    // With the first two planes parallel the result is a default point. If only the third misses,
    // found is false and the point is the origin of the first two planes' line.
    if (!found) return {};
    return FbxGeomIntersectLinePlane({line.origin, line.direction.ToVector()}, {c.origin, c.direction.ToVector()},
                                     found, FbxGeomSinTinyAngleSquared);
}

// ---------------------------------------------------------------- intervals and boxes

FbxGeomInterval1d FbxGeomIntersectIntervals(const FbxGeomInterval1d& a, const FbxGeomInterval1d& b, double tol)
{
    // An empty interval does not restrict anything: the result is the other interval, not an empty
    // one.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    const double lo = std::max(a.lo, b.lo);
    const double hi = std::min(a.hi, b.hi);
    if (lo <= hi) return {lo, hi};
    // A gap smaller than tol is returned as the interval, its ends swapped into order: [0, 1] and
    // [1.0005, 2] with tol 0.001 give [1, 1.0005].
    if (lo - hi < tol) return {hi, lo};
    return {0.0, 0.0};
}

FbxGeomBox2d::FbxGeomBox2d(const FbxGeomPoint2d& p, const FbxGeomPoint2d& q) : FbxGeomBox2d(p) { ExtendBy(q); }

void FbxGeomBox2d::ExtendBy(double x, double y)
{
    // An unset box already covers everything, so extending it changes nothing. To grow a box from
    // points, start it with the first point, as the two-point constructor does.
    if (IsUnset()) return;
    xmin = std::min(xmin, x);
    ymin = std::min(ymin, y);
    xmax = std::max(xmax, x);
    ymax = std::max(ymax, y);
}

void FbxGeomBox2d::ExtendBy(const FbxGeomBox2d& box)
{
    if (IsUnset()) return;
    if (box.IsUnset()) {
        *this = box;
        return;
    }
    ExtendBy(box.xmin, box.ymin);
    ExtendBy(box.xmax, box.ymax);
}

bool FbxGeomBox2d::Intersect(const FbxGeomBox2d& box)
{
    if (box.IsUnset()) return true;
    if (IsUnset()) {
        *this = box;
        return true;
    }
    // Narrows the box in place, even when the result is false: x ranges [0, 1] and [2, 3] leave
    // xmin 2 and xmax 1. Boxes that share just an edge return true.
    xmin = std::max(xmin, box.xmin);
    ymin = std::max(ymin, box.ymin);
    xmax = std::min(xmax, box.xmax);
    ymax = std::min(ymax, box.ymax);
    return xmin <= xmax && ymin <= ymax;
}

FbxGeomVector2d FbxGeomBox2d::Size() const
{
    if (IsUnset()) return {-1.0, -1.0};
    return {xmax - xmin, ymax - ymin};
}

double FbxGeomBox2d::Area() const
{
    // Negative, to tell an unset box from a set one of zero area.
    if (IsUnset()) return -1.0;
    return (xmax - xmin) * (ymax - ymin);
}

bool FbxGeomBox2d::Contains(const FbxGeomPoint2d& p, double margin) const
{
    if (IsUnset()) return true;
    return p.x >= xmin - margin && p.x <= xmax + margin && p.y >= ymin - margin && p.y <= ymax + margin;
}

bool FbxGeomBox2d::Contains(const FbxGeomBox2d& box, double margin) const
{
    if (IsUnset()) return true;
    // The unset box is too large for any set box to contain.
    if (box.IsUnset()) return false;
    return Contains(FbxGeomPoint2d{box.xmin, box.ymin}, margin) && Contains(FbxGeomPoint2d{box.xmax, box.ymax}, margin);
}

bool FbxGeomBox2d::Overlaps(const FbxGeomBox2d& box, double margin) const
{
    if (IsUnset() || box.IsUnset()) return true;
    // Mere contact is no overlap at margin 0: x ranges [0, 1] and [1, 2] return false here, while
    // Intersect returns true for them.
    return !(box.xmax <= xmin - margin || box.xmin >= xmax + margin || box.ymax <= ymin - margin
             || box.ymin >= ymax + margin);
}

bool FbxGeomNearlyEqual(const FbxGeomBox2d& a, const FbxGeomBox2d& b, double tol)
{
    return FbxGeomNearlyEqual(FbxGeomPoint2d{a.xmin, a.ymin}, FbxGeomPoint2d{b.xmin, b.ymin}, tol)
           && FbxGeomNearlyEqual(FbxGeomPoint2d{a.xmax, a.ymax}, FbxGeomPoint2d{b.xmax, b.ymax}, tol);
}

double FbxGeomDistanceToBox2d(const FbxGeomPoint2d& p, const FbxGeomBox2d& box)
{
    if (box.IsUnset()) return 0.0;
    // At most one argument of each gap is positive, and a point beyond a corner combines both:
    // gaps of 3 and 4 give 5.
    return std::hypot(GeomAxisGap(p.x, p.x, box.xmin, box.xmax), GeomAxisGap(p.y, p.y, box.ymin, box.ymax));
}

double FbxGeomBoxGap2d(const FbxGeomBox2d& a, const FbxGeomBox2d& b)
{
    if (a.IsUnset() || b.IsUnset()) return 0.0;
    return std::hypot(GeomAxisGap(a.xmin, a.xmax, b.xmin, b.xmax), GeomAxisGap(a.ymin, a.ymax, b.ymin, b.ymax));
}

FbxGeomBox2d FbxGeomIntersectBoxes2d(const FbxGeomBox2d& a, const FbxGeomBox2d& b, double tol)
{
    if (a.IsUnset()) return b;
    if (b.IsUnset()) return a;
    const FbxGeomInterval1d x = FbxGeomIntersectIntervals({a.xmin, a.xmax}, {b.xmin, b.xmax}, tol);
    const FbxGeomInterval1d y = FbxGeomIntersectIntervals({a.ymin, a.ymax}, {b.ymin, b.ymax}, tol);
    return {x.lo, y.lo, x.hi, y.hi};
}

int FbxGeomOutcode2d(const FbxGeomBox2d& box, const FbxGeomPoint2d& p)
{
    // One bit per side: 1 left, 2 right, 4 below, 8 above. Left and below gives 5; a point on the
    // border gives 0.
    int code = p.x < box.xmin ? 1 : p.x > box.xmax ? 2 : 0;
    code += p.y < box.ymin ? 4 : p.y > box.ymax ? 8 : 0;
    return code;
}

int FbxGeomClassifySegmentBox2d(const FbxGeomBox2d& box, const FbxGeomPoint2d& p, const FbxGeomPoint2d& q)
{
    const int c = FbxGeomOutcode2d(box, p);
    const int g = FbxGeomOutcode2d(box, q);
    // A shared bit puts both ends beyond the same side, so the segment cannot reach the box. The
    // other results are 1 both ends inside, 2 one inside, 3 a sure crossing between opposite
    // sides, and 4 undecided: codes 1 and 8 may cut the corner or pass outside it.
    if ((c & g) != 0) return 0;
    if (c == 0 && g == 0) return 1;
    if (c == 0 || g == 0) return 2;
    if ((c == 1 && g == 2) || (c == 2 && g == 1) || (c == 4 && g == 8) || (c == 8 && g == 4)) return 3;
    return 4;
}

FbxGeomInterval1d FbxGeomLineInBox3d(const FbxGeomLine3d& line, const FbxGeomPoint3d& minimum,
                                     const FbxGeomPoint3d& maximum)
{
    const FbxGeomPoint3d corners[2] = {minimum, maximum};
    const FbxGeomVector3d normals[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int hits = 0;
    double lo = 0.0;
    double hi = 0.0;
    // Meets the line with the six face planes and keeps hits on the box itself. For the box from 0
    // to 1 and a line from (-1, 0.5, 0.5) along (2, 0, 0), the x faces give 0.5 and 1, and the
    // parallel faces are skipped.
    for (const FbxGeomPoint3d& corner : corners)
        for (const FbxGeomVector3d& normal : normals) {
            bool found = false;
            const FbxGeomPoint3d p = FbxGeomIntersectLinePlane(line, {corner, normal}, found, FbxGeomEpsilonSquared);
            if (!found) continue;
            const bool inside = p.x >= minimum.x - FbxGeomEpsilon && p.x <= maximum.x + FbxGeomEpsilon
                                && p.y >= minimum.y - FbxGeomEpsilon && p.y <= maximum.y + FbxGeomEpsilon
                                && p.z >= minimum.z - FbxGeomEpsilon && p.z <= maximum.z + FbxGeomEpsilon;
            if (!inside) continue;
            const double t = FbxGeomProjectionParameter(p - line.origin, line.vector);
            lo = hits == 0 ? t : std::min(lo, t);
            hi = hits == 0 ? t : std::max(hi, t);
            ++hits;
        }
    // A line through an edge or corner meets several faces at one parameter. The repeats do no
    // harm, as only the extremes are kept, and the interval then has zero length.
    if (hits < 2) return {};
    return {lo, hi};
}

// ---------------------------------------------------------------- 2D intersections

bool FbxGeomIntersectSegments2d(const FbxGeomPoint2d& a0, const FbxGeomPoint2d& a1, const FbxGeomPoint2d& b0,
                                const FbxGeomPoint2d& b1, double& t, FbxGeomPoint2d& point, bool& pointFound,
                                double tol)
{
    t = -1.0;
    pointFound = false;
    const FbxGeomPoint3d pa0 = FbxGeomTo3d(a0), pa1 = FbxGeomTo3d(a1);
    const FbxGeomPoint3d pb0 = FbxGeomTo3d(b0), pb1 = FbxGeomTo3d(b1);
    const FbxGeomLine3d lineA{pa0, pa1 - pa0};
    const FbxGeomLine3d lineB{pb0, pb1 - pb0};
    // A segment shrunk to a point has no direction to intersect with and is refused.
    if (!FbxGeomDirection3d(lineA.vector).IsValid() || !FbxGeomDirection3d(lineB.vector).IsValid()) return false;

    // Collinear: both ends of b within tol of a's line.
    double tb0 = 0.0, tb1 = 0.0;
    const FbxGeomPoint3d q0 = lineA.ClosestPoint(pb0, tb0);
    const FbxGeomPoint3d q1 = lineA.ClosestPoint(pb1, tb1);
    const double tolSquared = tol * tol;
    if (FbxGeomDistanceSquared(q0, pb0) < tolSquared && FbxGeomDistanceSquared(q1, pb1) < tolSquared) {
        // The overlap of b's parameter range on a with [0, 1].
        const double lo = std::max(std::min(tb0, tb1), 0.0);
        const double hi = std::min(std::max(tb0, tb1), 1.0);
        // For a from (0, 0) to (10, 0) and b from (4, 0) to (20, 0), the range is 0.4 to 1: t is
        // 0.4, and pointFound stays false because the overlap is a stretch.
        if (!(lo <= hi)) return false;
        t = lo;
        const FbxGeomPoint3d low = lineA.PointAt(lo);
        // An overlap this short, as with segments touching end to end, counts as a single point.
        if (hi - lo < 0.001 && FbxGeomDistanceSquared(low, lineA.PointAt(hi)) < tolSquared) {
            pointFound = true;
            point = {low.x, low.y};
        }
        return true;
    }

    bool found = false;
    const FbxGeomAxis3d axisA(pa0, lineA.vector);
    const FbxGeomPoint3d meet = FbxGeomClosestPointOfLines(axisA, lineB, found, FbxGeomSinTinyAngleSquared);
    // Set before the range checks, so on a false result point may still hold the crossing of the
    // two infinite lines, with t at -1.
    pointFound = found;
    if (!found) return false;
    point = {meet.x, meet.y};
    const double sa = FbxGeomProjectionParameter(meet - pa0, lineA.vector);
    const double sb = FbxGeomProjectionParameter(meet - pb0, lineB.vector);
    const auto accepted = [&](double s, const FbxGeomPoint3d& start, const FbxGeomPoint3d& end) {
        if (s >= 0.0 && s <= 1.0) return true;
        // A crossing just past an end is accepted when it lies within tol of that end, so a t
        // returned with true can fall slightly outside [0, 1].
        return FbxGeomDistanceSquared(meet, s < 0.0 ? start : end) < tolSquared;
    };
    if (!accepted(sa, pa0, pa1) || !accepted(sb, pb0, pb1)) return false;
    t = sa;
    return true;
}

bool FbxGeomIntersectRaySegment2d(const FbxGeomPoint2d& p, const FbxGeomVector2d& d, const FbxGeomPoint2d& a,
                                  const FbxGeomPoint2d& b, double& t, double& u, bool& parametersSet)
{
    parametersSet = false;
    if (FbxGeomLength(d) < FbxGeomEpsilon || FbxGeomNearlyEqual(a, b, FbxGeomEpsilon)) return false;
    const FbxGeomVector2d e = b - a;
    const FbxGeomVector2d r = p - a;
    const double m = d.x * e.y - d.y * e.x;
    if (std::fabs(m) >= FbxGeomEpsilon) {
        // Solves p + t d = a + u e. For p = (0, 0), d = (1, 0), a = (2, -1), b = (2, 1), m is 2, t
        // is 2 and u is 0.5. Both values are also set on a miss.
        t = (r.y * e.x - r.x * e.y) / m;
        u = (r.y * d.x - r.x * d.y) / m;
        parametersSet = true;
        return t >= 0.0 && u >= 0.0 && u <= 1.0;
    }
    // Parallel: off the segment's line, a miss.
    if (std::fabs(r.x * e.y - r.y * e.x) >= FbxGeomEpsilon * FbxGeomLength(e)) return false;
    // On the line: where do the segment's ends lie along the ray?
    const double ta = FbxGeomDot(a - p, d);
    const double tb = FbxGeomDot(b - p, d);
    const bool aAtOrigin = FbxGeomNearlyEqual(a, p, FbxGeomEpsilon);
    const bool bAtOrigin = FbxGeomNearlyEqual(b, p, FbxGeomEpsilon);
    // The ray starts at one end and the segment lies behind it, so that end is the one common
    // point and t is 0.
    if ((aAtOrigin && tb < 0.0) || (bAtOrigin && ta < 0.0)) {
        t = 0.0;
        u = aAtOrigin ? 0.0 : 1.0;
        parametersSet = true;
        return true;
    }
    if (ta < 0.0 && tb < 0.0) return false;
    // The ray and the segment share a stretch, so there is no single answer: t and u stay
    // untouched and parametersSet false.
    return true;
}

bool FbxGeomSegmentParameters2d(const FbxGeomPoint2d& pa, const FbxGeomVector2d& va, const FbxGeomPoint2d& pb,
                                const FbxGeomVector2d& vb, double& s, double& u, bool& within)
{
    const double e = va.x * vb.y - vb.x * va.y;
    if (std::fabs(e) < FbxGeomEpsilon) {
        s = u = 0.0;
        within = false;
        return false;
    }
    const FbxGeomVector2d l = pa - pb;
    // The result tells whether the infinite lines cross, within whether the segments do. With s =
    // 2 and u = 0.5 the function returns true and within is false.
    s = (vb.x * l.y - vb.y * l.x) / e;
    u = (va.x * l.y - va.y * l.x) / e;
    within = s >= 0.0 && s <= 1.0 && u >= 0.0 && u <= 1.0;
    return true;
}

bool FbxGeomRayHitsBox2d(const FbxGeomBox2d& box, const FbxGeomPoint2d& origin, const FbxGeomVector2d& direction,
                         double tmin, double tmax)
{
    if (box.IsUnset()) return true;
    const double o[2] = {origin.x, origin.y};
    const double d[2] = {direction.x, direction.y};
    const double lo[2] = {box.xmin, box.ymin};
    const double hi[2] = {box.xmax, box.ymax};
    for (int axis = 0; axis < 2; ++axis) {
        if (std::fabs(d[axis]) < FbxGeomEpsilon) {
            // Parallel to this axis's slab: inside it for every t, or never.
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
            continue;
        }
        // Each axis narrows [tmin, tmax] to the part of the ray between its two bounds. For a box
        // from 0 to 1, origin (-1, 0.5) and direction (1, 0), x leaves 1 to 2, so a tmax of 0.5
        // misses. A negative direction meets the upper bound first, hence the swap.
        double t0 = (lo[axis] - o[axis]) / d[axis];
        double t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        tmin = std::max(tmin, t0);
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return false;
    }
    return true;
}

bool FbxGeomTriangleOverlapsBox2f(const FbxGeomPoint2f (&triangle)[3], const FbxGeomPoint2f& center,
                                  const FbxGeomVector2f& halfSize)
{
    // The triangle relative to the box centre.
    FbxGeomVector2f v[3];
    for (int i = 0; i < 3; ++i) v[i] = triangle[i] - center;
    // Box axes.
    if (FbxGeomMin(v[0].x, v[1].x, v[2].x) > halfSize.x || FbxGeomMax(v[0].x, v[1].x, v[2].x) < -halfSize.x)
        return false;
    if (FbxGeomMin(v[0].y, v[1].y, v[2].y) > halfSize.y || FbxGeomMax(v[0].y, v[1].y, v[2].y) < -halfSize.y)
        return false;
    // Edge normals.
    for (int i = 0; i < 3; ++i) {
        const FbxGeomVector2f n = FbxGeomPerpendicular2d(v[(i + 1) % 3] - v[i]);
        const float p0 = FbxGeomDot(n, v[0]), p1 = FbxGeomDot(n, v[1]), p2 = FbxGeomDot(n, v[2]);
        // r is half the box's extent along n. The triangle is apart from the box when its three
        // projections lie beyond r on one side. Mere contact counts as overlap, and a zero-length
        // edge gives only zeros, so it never separates.
        const float r = halfSize.x * std::fabs(n.x) + halfSize.y * std::fabs(n.y);
        if (FbxGeomMin(p0, p1, p2) > r || FbxGeomMax(p0, p1, p2) < -r) return false;
    }
    return true;
}

namespace {

template <typename P>
bool GeomNearlyCollinear(const P& a, const P& b, const P& c, double tol)
{
    // Two coinciding points always lie on a line with the third. Beyond this test no pair
    // coincides within tol.
    if (FbxGeomNearlyEqual(a, b, tol) || FbxGeomNearlyEqual(b, c, tol) || FbxGeomNearlyEqual(a, c, tol)) return true;
    // d joins the farthest pair, e runs from its midpoint to the third point.
    const double ab = FbxGeomDistanceSquared(a, b), bc = FbxGeomDistanceSquared(b, c),
                 ca = FbxGeomDistanceSquared(c, a);
    const P* p = &a;
    const P* q = &b;
    const P* r = &c;
    if (bc >= ab && bc >= ca) {
        p = &b;
        q = &c;
        r = &a;
    } else if (ca >= ab && ca >= bc) {
        p = &c;
        q = &a;
        r = &b;
    }
    const auto d = *q - *p;
    const auto e = *r - FbxGeomMidpoint(*p, *q);
    const double de = FbxGeomDot(d, e);
    const double dd = FbxGeomLengthSquared(d);
    // The distance of the third point from the line, squared and multiplied by dd to avoid
    // dividing. It may reach tol times the length of d, so tol is a ratio here but a distance
    // above. For (0, 0), (10, 0), (4, 0.05) and tol 0.01, 101 >= 100.25 holds.
    return de * de + (dd * tol) * (dd * tol) >= dd * FbxGeomLengthSquared(e);
}

} // namespace

bool FbxGeomNearlyCollinear(const FbxGeomPoint3d& a, const FbxGeomPoint3d& b, const FbxGeomPoint3d& c, double tol)
{
    return GeomNearlyCollinear(a, b, c, tol);
}

bool FbxGeomNearlyCollinear(const FbxGeomPoint2d& a, const FbxGeomPoint2d& b, const FbxGeomPoint2d& c, double tol)
{
    return GeomNearlyCollinear(a, b, c, tol);
}

int FbxGeomIntersectLineCylinder(const FbxGeomLine3d& line, const FbxGeomAxis3d& axis, double radius, double (&t)[2])
{
    if (!axis.direction.IsValid()) return 0;
    // A frame whose z axis is the cylinder's axis.
    const FbxGeomDirection3d fx = GeomPerpendicular(axis.direction);
    const FbxGeomDirection3d fy(FbxGeomCross(axis.direction, fx));
    const FbxGeomVector3d r = line.origin - axis.origin;
    const double px = FbxGeomDot(r, fx), py = FbxGeomDot(r, fy);
    const double dx = FbxGeomDot(line.vector, fx), dy = FbxGeomDot(line.vector, fy);
    double roots[2];
    // Seen along the axis the cylinder is a circle, and t solves |p + t d|^2 = radius^2. A line
    // parallel to the axis has no quadratic term and gives 0 hits, even when it lies on the
    // surface.
    if (FbxGeomSolveQuadratic(dx * dx + dy * dy, 2.0 * (px * dx + py * dy), px * px + py * py - radius * radius, roots)
        != 2)
        return 0;
    t[0] = roots[0];
    t[1] = roots[1];
    // A tangent line counts as one hit, though both elements of t are filled, in ascending order.
    return std::fabs(roots[1] - roots[0]) < FbxGeomEpsilon ? 1 : 2;
}

// ---------------------------------------------------------------- scalars

int FbxGeomSolveQuadratic(double a, double b, double c, double (&roots)[2])
{
    const auto nearZero = [](double x) { return std::fabs(x) < FbxGeomEpsilon; };
    if (nearZero(a)) {
        // With neither x term left there is no root to name, even when c is 0 and every x would
        // do.
        if (nearZero(b)) return 0;
        roots[0] = -c / b;
        return 1;
    }
    const double h = b / (2.0 * a);
    const double ah2 = a * h * h;
    // The linear term is negligible, and dividing c by ah2 below would blow up, so a x^2 + c = 0
    // is solved instead.
    if (nearZero(ah2)) {
        if (nearZero(c)) {
            roots[0] = roots[1] = 0.0;
            return 2;
        }
        // x^2 = -c / a: two roots when that is positive, whatever the signs.
        const double square = -c / a;
        if (!(square > 0.0)) return 0;
        const double root = std::sqrt(square);
        roots[0] = -root;
        roots[1] = root;
        return 2;
    }
    // k is 4ac / b^2, so 1 - k has the sign of the discriminant.
    const double k = c / ah2;
    if (!(1.0 - k >= 0.0)) return 0;
    const double e = -1.0 - std::sqrt(1.0 - k);
    const double r0 = e * h;
    // The second root comes from the product of the roots, c / a, which avoids subtracting nearly
    // equal numbers; e is at most -1, so the division is defined. For x^2 - 3x + 2, h is -1.5, k
    // is 8/9 and e is -4/3, giving 2 and 1. A double root is returned twice.
    const double r1 = k * h / e;
    roots[0] = std::min(r0, r1);
    roots[1] = std::max(r0, r1);
    return 2;
}

} // namespace Tessarine::fbx
