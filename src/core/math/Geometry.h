#pragma once
// Geometric queries on planes, rays, spheres, cones and triangles.
//
// Planes are Vector4 (nx, ny, nz, d) in one of two forms, named at each
// function: the distance form, where n . p + d is the signed distance of p,
// and the face form, where p lies on the plane when n . p = d. Spheres are
// Vector4 (centre x, y, z, radius).

#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

namespace Tessarine::Core {

struct BoundingBox;
struct Matrix44;

struct Ray {
    Vector3 origin;
    Vector3 direction;
};

struct Triangle {
    Vector3 a;
    Vector3 b;
    Vector3 c;
};

// Distance form. t = -(n . p0 + d) / (n . (p1 - p0)); -1 when the line is
// parallel to the plane.
float PlaneLineParameter(const Vector4& plane, const Vector3& p0, const Vector3& p1);
// Distance form. Writes t; false (with t = -1) when parallel.
bool PlaneLineIntersect(float* t, const Vector4& plane, const Vector3& p0, const Vector3& p1);
// Distance form. Off the segment (or parallel) out is the nearer end, p0 or
// p1, and the result false.
bool PlaneSegmentIntersect(Vector3& out, const Vector4& plane, const Vector3& p0,
                           const Vector3& p1);
// Face form through three corners; a degenerate triangle gives n = 0.
Vector4& PlaneFromPoints(Vector4& out, const Vector3& a, const Vector3& b, const Vector3& c);

// Face form. False when the origin lies behind the plane, when the ray is
// parallel to it, or when the crossing lies behind the origin.
bool RayPlaneIntersect(const Ray& ray, const Vector4& plane, float* t);
// True (with *t when given) when the ray hits the triangle or one of its edges.
bool RayTriangleIntersect(const Ray& ray, const Triangle& triangle, float* t);

// The ray's line meets the sphere (direction of unit length).
bool RaySphereTest(const Vector3& origin, const Vector3& direction, const Vector4& sphere);
// As above; *t is the entry distance, or the exit distance from inside the
// sphere (negative when the sphere lies wholly behind the origin).
bool RaySphereIntersect(const Vector3& origin, const Vector3& direction, const Vector4& sphere,
                        float* t);
// The finite cone x^2 + y^2 = k^2 z^2, apex at the origin, opening towards -z
// down to z = -height.
bool RayConeIntersect(const Vector3& origin, const Vector3& direction, float k, float height,
                      float* entry, float* exit);

// Face form: the sphere reaches the back of the plane.
bool SphereBehindPlaneTest(const Vector4& plane, const Vector4& sphere);
// The sphere against the infinite cone of the given apex, unit axis and
// half-angle.
bool SphereConeIntersect(const Vector4& sphere, const Vector3& apex, const Vector3& axis,
                         float angle);
// Distance from the point to the cone's surface line; the axis may be of any
// length.
float DistanceToConeSurface(const Vector3& point, const Vector3& apex, const Vector3& axis,
                            float angle);
float PointTriangleDistanceSquared(const Vector3& point, const Vector3& a, const Vector3& b,
                                   const Vector3& c);

// Real roots of a s^2 + b s + c = 0, *r1 <= *r2; both 0 without real roots.
void SolveQuadratic(float a, float b, float c, float* r1, float* r2);

// out = identity with the rotation of Matrix44::SetRotationXYZ.
Matrix44& MatrixRotationXYZ(Matrix44& out, const Vector3& angles);
// Transforms both points in place as points (no division by w).
void TransformPointPair(Vector3 (&points)[2], const Matrix44& m);

// Points where two transformed boxes touch, in world space: pointA on A's
// side, pointB on B's. True when either was found; a point not found is left
// as it was.
bool BoxContactPoints(Vector3& pointA, Vector3& pointB, const BoundingBox& boxA,
                      const Matrix44& worldA, const BoundingBox& boxB, const Matrix44& worldB);

} // namespace Tessarine::Core
