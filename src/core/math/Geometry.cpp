/*
 * Answers intersection and distance queries in plain float arithmetic, keeping no state between
 * calls. The line and segment queries share PlaneLineParameter and take planes in the distance
 * form. RayTriangleIntersect builds a face-form plane with PlaneFromPoints, passes it to
 * RayPlaneIntersect and then tests the crossing against the three edges. The two plane forms carry
 * d with opposite signs, so a plane made for one group must have d negated before it goes to the
 * other. RayConeIntersect depends on SolveQuadratic returning its roots in ascending order.
 */
#include "core/math/Geometry.h"

#include "core/math/Matrix44.h"
#include "core/math/MatrixFunctions.h"

#include <cmath>

namespace Tessarine::Core {

namespace {

float Abs(float v) { return v < 0.0f ? -v : v; }

// The change in signed distance from p0 to p1. It is 0 for a parallel line and also when p0 and p1
// coincide.
float DistanceDenominator(const Vector4& plane, const Vector3& p0, const Vector3& p1)
{
    return Dot(Vector3(plane.x, plane.y, plane.z), p1 - p0);
}

} // namespace

float PlaneLineParameter(const Vector4& plane, const Vector3& p0, const Vector3& p1)
{
    const float denom = DistanceDenominator(plane, p0, p1);
    // Just an exact 0 counts as parallel; a nearly parallel line goes on to give a very large t.
    if (denom == 0.0f)
        return -1.0f;
    return -(Dot(Vector3(plane.x, plane.y, plane.z), p0) + plane.w) / denom;
}

bool PlaneLineIntersect(float* t, const Vector4& plane, const Vector3& p0, const Vector3& p1)
{
    // The denominator is tested again because t = -1 is also a genuine answer, for a crossing one
    // segment length before p0.
    const bool parallel = DistanceDenominator(plane, p0, p1) == 0.0f;
    *t = PlaneLineParameter(plane, p0, p1);
    return !parallel;
}

// For the plane (0, 0, 1, 0) and a segment from z = 2 to z = -2, the denominator is -4, t = -2 /
// -4 = 0.5 and out is the midpoint.
bool PlaneSegmentIntersect(Vector3& out, const Vector4& plane, const Vector3& p0, const Vector3& p1)
{
    const float t = PlaneLineParameter(plane, p0, p1);
    // The -1 of a parallel line lands here too, so out is then p0.
    if (t < 0.0f) {
        out = p0;
        return false;
    }
    if (t > 1.0f) {
        out = p1;
        return false;
    }
    out = p0 + (p1 - p0) * t;
    return true;
}

// The normal follows the winding a, b, c. Swapping two corners flips it, and with it the side from
// which RayTriangleIntersect reports hits.
Vector4& PlaneFromPoints(Vector4& out, const Vector3& a, const Vector3& b, const Vector3& c)
{
    Vector3 n = Cross(b - a, c - a);
    const float len = n.Length();
    if (len != 0.0f)
        n = Vector3(n.x / len, n.y / len, n.z / len);
    else
        n = Vector3(0, 0, 0);
    out = Vector4(n.x, n.y, n.z, Dot(n, a));
    return out;
}

// With the origin in front, e is at most 0, so a hit needs the direction to run against the
// normal. Plane (0, 0, 1, 1), origin z = 3 and direction z = -1 give e = -2, nd = -1 and s = 2.
bool RayPlaneIntersect(const Ray& ray, const Vector4& plane, float* t)
{
    const Vector3 n(plane.x, plane.y, plane.z);
    const float e = plane.w - Dot(n, ray.origin);
    if (e > 0.0f)
        return false; // the origin lies behind the plane
    const float nd = Dot(n, ray.direction);
    if (nd == 0.0f)
        return false;
    const float s = e / nd;
    if (s < 0.0f)
        return false; // the crossing lies behind the origin
    if (t)
        *t = s;
    return true;
}

bool RayTriangleIntersect(const Ray& ray, const Triangle& tri, float* t)
{
    Vector4 plane;
    PlaneFromPoints(plane, tri.a, tri.b, tri.c);
    float s = 0.0f;
    // A degenerate triangle has a zero plane, hence nd = 0, and is refused here before the edge
    // tests, which it would pass.
    if (!RayPlaneIntersect(ray, plane, &s))
        return false;
    const Vector3 n(plane.x, plane.y, plane.z);
    const Vector3 q = ray.origin + ray.direction * s;
    // Inside or on an edge: q on the inner side of each edge.
    if (Dot(Cross(tri.b - tri.a, q - tri.a), n) < 0.0f || Dot(Cross(tri.c - tri.b, q - tri.b), n) < 0.0f
        || Dot(Cross(tri.a - tri.c, q - tri.c), n) < 0.0f)
        return false;
    if (t)
        *t = s;
    return true;
}

bool RaySphereTest(const Vector3& origin, const Vector3& direction, const Vector4& sphere)
{
    const Vector3 oc = origin - Vector3(sphere.x, sphere.y, sphere.z);
    const float b = Dot(direction, oc);
    // For a unit direction this is a quarter of the discriminant of the quadratic in the distance.
    // The strict comparison leaves out a line that just touches the sphere.
    return b * b - (oc.LengthSquared() - sphere.w * sphere.w) > 0.0f;
}

bool RaySphereIntersect(const Vector3& origin, const Vector3& direction, const Vector4& sphere,
                        float* t)
{
    const Vector3 oc = origin - Vector3(sphere.x, sphere.y, sphere.z);
    const float b = Dot(direction, oc);
    const float disc = b * b - (oc.LengthSquared() - sphere.w * sphere.w);
    // Written as a negated comparison so that a NaN discriminant is refused as well.
    if (!(disc > 0.0f))
        return false;
    if (t) {
        // A ray from the origin along +z towards a sphere at z = 5 of radius 2 has b = -5 and disc
        // = 4, so t1 = 3 is the entry and t2 = 7 the exit.
        const float root = Sqrt(disc);
        const float t1 = -b - root;
        const float t2 = root - b;
        *t = (t1 >= 0.0f && t1 < t2) ? t1 : t2;
    }
    return true;
}

// Putting the ray into x^2 + y^2 = k^2 z^2 gives a quadratic whose roots may lie on either half of
// the double cone. The signs of z1 and z2 then tell which roots belong to the half below the apex.
bool RayConeIntersect(const Vector3& o, const Vector3& d, float k, float height, float* entry,
                      float* exit)
{
    const float k2 = k * k;
    const float a = d.x * d.x + d.y * d.y - k2 * d.z * d.z;
    const float b = 2.0f * (o.x * d.x + o.y * d.y - k2 * o.z * d.z);
    const float c = o.x * o.x + o.y * o.y - k2 * o.z * o.z;
    float t1 = 0.0f, t2 = 0.0f;
    SolveQuadratic(a, b, c, &t1, &t2);
    const float z1 = o.z + d.z * t1;
    const float z2 = o.z + d.z * t2;

    auto hit = [&](float in, float out) {
        if (entry)
            *entry = in;
        if (exit)
            *exit = out;
    };

    if (z1 > 0.0f) {
        // The first root lies on the mirrored half of the cone.
        if (z2 > 0.0f)
            return false;
        if (z2 < 0.0f) {
            if (z2 < -height)
                return false;
            hit(t2, 10000.0f);
            return true;
        }
    }
    if (z1 < 0.0f && z2 > 0.0f) {
        if (z1 < -height)
            return false;
        hit(0.0f, t1);
        return true;
    }
    if (z1 < -height)
        return false;
    hit(t1, t2);
    // Without real roots both parameters are 0, so this comparison turns that case into a miss,
    // although entry and exit have been written by then.
    return t2 > t1;
}

// Compares the centre's signed distance with the radius, so a sphere wholly behind the plane
// passes too, while one touching it from the front does not.
bool SphereBehindPlaneTest(const Vector4& plane, const Vector4& sphere)
{
    return plane.x * sphere.x + plane.y * sphere.y + plane.z * sphere.z - plane.w < sphere.w;
}

bool SphereConeIntersect(const Vector4& sphere, const Vector3& apex, const Vector3& axis, float angle)
{
    const float s = Sin(angle);
    const float c = Cos(angle);
    const Vector3 centre(sphere.x, sphere.y, sphere.z);
    const float r = sphere.w;
    // Moving the apex back by r / sin(angle) shifts the cone's surface outwards by r, so the
    // sphere can be tested as a point. With r = 1 and 30 degrees the shift is 2. The sine must not
    // be 0.
    const Vector3 u = apex - axis * (r / s);
    const Vector3 d = centre - u;
    if (Dot(axis, d) < d.Length() * c)
        return false;
    const Vector3 d2 = centre - apex;
    const float len2 = d2.Length();
    // The moved cone reaches too far behind the real apex. Where the apex is the nearest point of
    // the cone, the distance to it decides instead.
    if (-Dot(axis, d2) < len2 * s)
        return true;
    return len2 <= r;
}

float DistanceToConeSurface(const Vector3& point, const Vector3& apex, const Vector3& axis,
                            float angle)
{
    const Vector3 v = point - apex;
    const float dist = v.Length();
    if (dist == 0.0f)
        return 0.0f; // the apex lies on the surface
    // Rounding can carry the cosine just outside [-1, 1].
    const float cosine = Clamp(Dot(v, axis) / (axis.Length() * dist), -1.0f, 1.0f);
    const float theta = float(std::acos(double(cosine)));
    const float delta = Abs(theta - angle);
    // A quarter turn or more away from the surface line, the nearest point is the apex itself.
    // Below that, dist = 2 at 30 degrees off the surface gives 1, inside or outside alike.
    if (delta >= 1.57079633f)
        return dist;
    return dist * Sin(delta);
}

float PointTriangleDistanceSquared(const Vector3& point, const Vector3& a, const Vector3& b,
                                   const Vector3& c)
{
    // Eberly's closed form over the regions of the (s, t) parameter plane of
    // a + s * e0 + t * e1.
    const Vector3 e0 = c - a;
    const Vector3 e1 = b - a;
    const Vector3 diff = a - point;
    const float a00 = Dot(e0, e0);
    const float a01 = Dot(e0, e1);
    const float a11 = Dot(e1, e1);
    const float b0 = Dot(diff, e0);
    const float b1 = Dot(diff, e1);
    const float cc = Dot(diff, diff);
    const float det = Abs(a00 * a11 - a01 * a01);
    // s and t stay multiplied by det, so the regions are told apart without a division; region 0
    // alone divides.
    float s = a01 * b1 - a11 * b0;
    float t = a01 * b0 - a00 * b1;
    float sqr;

    auto interior = [&](float ss, float tt) {
        return ss * (a00 * ss + a01 * tt + 2.0f * b0) + tt * (a01 * ss + a11 * tt + 2.0f * b1) + cc;
    };
    // Closest point on the edge s = 0, t in [0, 1].
    auto edgeT = [&]() {
        if (b1 >= 0.0f)
            return cc;
        if (-b1 >= a11)
            return a11 + 2.0f * b1 + cc;
        const float tt = -b1 / a11;
        return b1 * tt + cc;
    };
    // Closest point on the edge t = 0, s in [0, 1].
    auto edgeS = [&]() {
        if (b0 >= 0.0f)
            return cc;
        if (-b0 >= a00)
            return a00 + 2.0f * b0 + cc;
        const float ss = -b0 / a00;
        return b0 * ss + cc;
    };
    // Closest point on the edge s + t = 1, from the numerator along s.
    auto edgeHyp = [&](float numer) {
        const float denom = a00 - 2.0f * a01 + a11;
        if (numer >= denom)
            return a00 + 2.0f * b0 + cc; // s = 1, t = 0
        const float ss = numer / denom;
        return interior(ss, 1.0f - ss);
    };

    if (s + t <= det) {
        if (s < 0.0f) {
            if (t < 0.0f) { // region 4
                // Both edges at corner a are candidates. A negative b0 means the distance falls
                // along e0, which selects the edge t = 0.
                sqr = b0 < 0.0f ? edgeS() : edgeT();
            } else { // region 3
                sqr = edgeT();
            }
        } else if (t < 0.0f) { // region 5
            sqr = edgeS();
        } else { // region 0: inside
            const float inv = 1.0f / det;
            s *= inv;
            t *= inv;
            sqr = interior(s, t);
        }
    } else {
        if (s < 0.0f) { // region 2
            const float tmp0 = a01 + b0;
            const float tmp1 = a11 + b1;
            // tmp1 > tmp0 means the distance falls when moving from the corner t = 1 along the
            // slanted edge; otherwise the closest point is on the edge s = 0.
            if (tmp1 > tmp0)
                sqr = edgeHyp(tmp1 - tmp0);
            else if (tmp1 <= 0.0f)
                sqr = a11 + 2.0f * b1 + cc; // s = 0, t = 1
            else
                sqr = edgeT();
        } else if (t < 0.0f) { // region 6
            const float tmp0 = a01 + b1;
            const float tmp1 = a00 + b0;
            if (tmp1 > tmp0) {
                // Region 2 mirrored: the fraction here runs along t, whereas edgeHyp takes its
                // numerator along s, so the steps are written out.
                const float numer = tmp1 - tmp0;
                const float denom = a00 - 2.0f * a01 + a11;
                if (numer >= denom) {
                    sqr = a11 + 2.0f * b1 + cc; // t = 1, s = 0
                } else {
                    const float tt = numer / denom;
                    sqr = interior(1.0f - tt, tt);
                }
            } else if (tmp1 <= 0.0f) {
                sqr = a00 + 2.0f * b0 + cc; // s = 1, t = 0
            } else {
                sqr = edgeS();
            }
        } else { // region 1
            // With a at the origin, c = (1, 0, 0), b = (0, 1, 0) and the point (2, 2, 0), numer is
            // 1 and denom 2, so s = t = 0.5 and the result is 4.5.
            const float numer = a11 + b1 - a01 - b0;
            sqr = numer <= 0.0f ? a11 + 2.0f * b1 + cc : edgeHyp(numer);
        }
    }
    // Rounding can leave a point on the triangle slightly below 0, which would break a caller's
    // square root.
    return Abs(sqr);
}

void SolveQuadratic(float a, float b, float c, float* r1, float* r2)
{
    float x1 = 0.0f, x2 = 0.0f;
    const float disc = b * b - 4.0f * a * c;
    if (disc >= 0.0f) {
        // b = 0 takes the positive sign, so that q is 0 only for the double
        // root 0.
        const float sgn = b < 0.0f ? -1.0f : 1.0f;
        // Giving the root b's sign makes the two terms add, which avoids cancellation; the other
        // root comes from c / q. For 1, -3, 2 this gives q = 2, then roots 2 and 1, which are put
        // in order below.
        const float q = -0.5f * (b + sgn * Sqrt(disc));
        const float u = q / a;
        const float v = q != 0.0f ? c / q : u;
        x1 = u <= v ? u : v;
        x2 = u <= v ? v : u;
    }
    if (r1)
        *r1 = x1;
    if (r2)
        *r2 = x2;
}

Matrix44& MatrixRotationXYZ(Matrix44& out, const Vector3& angles)
{
    out.SetRotationXYZ(angles.x, angles.y, angles.z);
    return out;
}

void TransformPointPair(Vector3 (&points)[2], const Matrix44& m)
{
    TransformCoord(points[0], points[0], m);
    TransformCoord(points[1], points[1], m);
}

} // namespace Tessarine::Core
