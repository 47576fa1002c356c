#pragma once
// An axis-aligned box. The empty box has its minima at +FLT_MAX and its
// maxima at -FLT_MAX: it is neutral in unions and passes unchanged through
// transforms.

#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

namespace Tessarine::Core {

struct Matrix44;

struct BoundingBox {
    static constexpr float MaxFloat = 3.40282347e+38f; // FLT_MAX

    Vector3 min{MaxFloat, MaxFloat, MaxFloat};
    Vector3 max{-MaxFloat, -MaxFloat, -MaxFloat};

    // The empty box.
    constexpr BoundingBox() = default;
    // The two corners as given; no ordering test.
    constexpr BoundingBox(const Vector3& min_, const Vector3& max_) : min(min_), max(max_) {}

    // True when the box carries the empty markers on some axis.
    bool IsEmpty() const
    {
        return min.x == MaxFloat || min.y == MaxFloat || min.z == MaxFloat
            || max.x == -MaxFloat || max.y == -MaxFloat || max.z == -MaxFloat;
    }

    // out = the box covering a and b.
    static BoundingBox& Union(BoundingBox& out, const BoundingBox& a, const BoundingBox& b)
    {
        Vector3::Min(out.min, a.min, b.min);
        Vector3::Max(out.max, a.max, b.max);
        return out;
    }

    // out = the axis-aligned box of the eight corners of box transformed as
    // points; the empty box passes unchanged. out may be box.
    static BoundingBox& Transformed(BoundingBox& out, const BoundingBox& box, const Matrix44& m);

    // Corner i: 0 (n,n,n) 1 (n,n,x) 2 (x,n,x) 3 (x,n,n) 4 (n,x,n) 5 (n,x,x)
    // 6 (x,x,x) 7 (x,x,n), with n the minimum and x the maximum per axis.
    void GetCorners(Vector3 out[8]) const
    {
        out[0] = Vector3(min.x, min.y, min.z);
        out[1] = Vector3(min.x, min.y, max.z);
        out[2] = Vector3(max.x, min.y, max.z);
        out[3] = Vector3(max.x, min.y, min.z);
        out[4] = Vector3(min.x, max.y, min.z);
        out[5] = Vector3(min.x, max.y, max.z);
        out[6] = Vector3(max.x, max.y, max.z);
        out[7] = Vector3(max.x, max.y, min.z);
    }

    // Boundary inside.
    bool Contains(const Vector3& p) const
    {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z
            && p.z <= max.z;
    }

    // p in the box grown by r on every side (boundary inside).
    bool ContainsWithin(const Vector3& p, float r) const
    {
        return p.x >= min.x - r && p.x <= max.x + r && p.y >= min.y - r && p.y <= max.y + r
            && p.z >= min.z - r && p.z <= max.z + r;
    }

    // The sphere's bounding cube against the box.
    bool OverlapsSphere(const Vector4& sphere) const
    {
        return ContainsWithin(Vector3(sphere.x, sphere.y, sphere.z), sphere.w);
    }

    // Touching ranges overlap.
    bool OverlapsRange(const Vector3& min2, const Vector3& max2) const
    {
        return !(min.x > max2.x || min.y > max2.y || min.z > max2.z || min2.x > max.x
                 || min2.y > max.y || min2.z > max.z);
    }

    bool Intersects(const BoundingBox& other) const
    {
        return !(Separated(other.min.x - max.x, min.x - other.max.x)
                 || Separated(other.min.y - max.y, min.y - other.max.y)
                 || Separated(other.min.z - max.z, min.z - other.max.z));
    }

    Vector3& NearestCorner(Vector3& out, const Vector3& point) const;
    Vector3& FarthestCorner(Vector3& out, const Vector3& point) const;
    // Centre (min + max) / 2, radius |max - centre|.
    Vector4& GetBoundingSphere(Vector4& out) const;
    // The six face planes (n, d) with n . p = d and outward unit normals, in
    // the order -x, +x, -y, +y, -z, +z.
    void GetFacePlanes(Vector4 out[6]) const;

    // False when all eight corners lie outside one clip plane of the
    // view-projection (depth range [0, w]).
    bool IsInClipVolume(const Matrix44& viewProjection) const;
    // The normalised-device extent of the corners, always covering
    // [-1, 1] x [-1, 1] x [0, 1]; minW, when given, receives the smallest w.
    void ProjectedExtent(Vector3& outMin, Vector3& outMax, float* minW, const Matrix44& m) const;
    // Widens [*nearest, *farthest] by the view-space depth range of the corners
    // unless the box lies outside a side plane of the view-projection.
    void ExtendDepthRange(const Matrix44& viewProjection, const Matrix44& view, float* nearest,
                          float* farthest) const;
    // Widens [*nearest, *farthest] by the corner distances to the point.
    void ExtendDistanceRange(float x, float y, float z, float* nearest, float* farthest) const;
    // 0 when the transformed box contains the origin, else the smallest
    // distance from the origin to its corners.
    float DistanceFromOrigin(const Matrix44& m) const;

    // Slab test; from inside the box entry is 0 and exit FLT_MAX.
    bool RayIntersect(const Vector3& origin, const Vector3& direction, float* entry,
                      float* exit) const;
    // The whole line through p0 and p1 against the faces; hit receives the
    // crossing of smallest parameter.
    bool LineIntersection(const Vector3& p0, const Vector3& p1, Vector3* hit) const;
    // Planes in the distance form n . p + d. out = the transformed corner of
    // smallest absolute distance; true when the corners straddle the plane.
    bool ClosestCornerToPlane(Vector3& out, const Matrix44& m, const Vector4& plane) const;
    // As above; index receives the corner's number; true when some corner
    // lies below the plane.
    bool ClosestCornerBelowPlane(Vector3& out, const Matrix44& m, const Vector4& plane,
                                 int* index) const;

private:
    static bool Separated(float d1, float d2)
    {
        return (d1 < 0.0f && d2 > 0.0f) || (d1 > 0.0f && d2 < 0.0f);
    }
};

} // namespace Tessarine::Core
