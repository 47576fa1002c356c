/*
 * Answers the box queries that take more than a few comparisons, mostly by expanding the box to
 * its eight corners and folding a transform, distance or clip test over them. Ray and line queries
 * work on the slabs or face planes instead, and the two-box contact search uses both corners and
 * faces. The corner numbering of GetCorners ties these together, since the edge table and the
 * returned corner index depend on it. Transformed alone checks for the empty box; the other
 * queries take the bounds as they stand.
 */
#include "core/math/BoundingBox.h"

#include "core/math/Geometry.h"
#include "core/math/Matrix44.h"
#include "core/math/MatrixFunctions.h"

namespace Tessarine::Core {

namespace {

constexpr float MaxFloat = BoundingBox::MaxFloat;

// Outward unit normals of the faces -x, +x, -y, +y, -z, +z.
constexpr Vector3 FaceNormals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0},
                                    {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};

// Edges as corner pairs, in the order the contact search walks them.
constexpr int Edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The clip planes that every corner lies outside of, as bits: 1 x < -w,
// 2 x > w, 4 y < -w, 8 y > w, 16 z < 0, 32 z > w; only the bits of startMask
// are tested.
int OutsideMask(const Vector3 corners[8], const Matrix44& m, int startMask)
{
    // Starts with the tested planes set and lets each corner clear the planes it is inside of, so
    // a bit survives only if no corner cleared it. With w = 1, a corner at x = 2 clears bit 1 but
    // leaves bit 2. A corner exactly on a plane clears nothing, so a box that only touches the
    // volume from outside counts as outside.
    int mask = startMask;
    for (int i = 0; i < 8; ++i) {
        Vector4 c;
        Vector4Transform(c, Vector4(corners[i].x, corners[i].y, corners[i].z, 1.0f), m);
        if (c.x > -c.w)
            mask &= ~1;
        if (c.x < c.w)
            mask &= ~2;
        if (c.y > -c.w)
            mask &= ~4;
        if (c.y < c.w)
            mask &= ~8;
        if (c.z > 0.0f)
            mask &= ~16;
        if (c.z < c.w)
            mask &= ~32;
    }
    return mask;
}

float PlaneDistance(const Vector4& plane, const Vector3& p)
{
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// The transformed corner of smallest absolute distance to a plane in the
// distance form; the first of equals wins.
struct CornerScan {
    Vector3 closest;
    int index = -1;
    bool above = false;     // some distance > 0
    bool atOrBelow = false; // some distance <= 0
    bool below = false;     // some distance < 0
};

// Shared by both closest-corner queries, which differ only in the side flags they read. The plane
// must be in the space m maps to, and distances are true lengths only if its normal has unit
// length.
CornerScan ScanCorners(const BoundingBox& box, const Matrix44& m, const Vector4& plane)
{
    Vector3 corners[8];
    box.GetCorners(corners);
    CornerScan scan;
    float best = MaxFloat;
    for (int i = 0; i < 8; ++i) {
        Vector3 c;
        TransformCoord(c, corners[i], m);
        const float d = PlaneDistance(plane, c);
        const float ad = d < 0.0f ? -d : d;
        // The index test takes the first corner whatever its distance, so closest and index are
        // set on return.
        if (scan.index < 0 || ad < best) {
            best = ad;
            scan.closest = c;
            scan.index = i;
        }
        scan.above |= d > 0.0f;
        scan.atOrBelow |= d <= 0.0f;
        scan.below |= d < 0.0f;
    }
    return scan;
}

// Where the segment crosses a face given in the face form (n . p = d).
bool SegmentFaceIntersect(Vector3& out, const Vector4& face, const Vector3& p0, const Vector3& p1)
{
    // Negating d turns n . p = d into n . p + d = 0: the face x = 2, stored as (1, 0, 0, 2), is
    // passed as (1, 0, 0, -2).
    return PlaneSegmentIntersect(out, Vector4(face.x, face.y, face.z, -face.w), p0, p1);
}

} // namespace

BoundingBox& BoundingBox::Transformed(BoundingBox& out, const BoundingBox& box, const Matrix44& m)
{
    // The empty markers must not go through the matrix: arithmetic on FLT_MAX would overflow or
    // yield ordinary-looking bounds that IsEmpty no longer recognises.
    if (box.IsEmpty()) {
        out = box;
        return out;
    }
    Vector3 corners[8];
    box.GetCorners(corners);
    // Built in a local that starts empty, so the first corner sets both bounds and box stays
    // intact when out is the same object.
    BoundingBox r;
    for (const Vector3& corner : corners) {
        Vector3 c;
        TransformCoord(c, corner, m);
        Vector3::Min(r.min, r.min, c);
        Vector3::Max(r.max, r.max, c);
    }
    out = r;
    return out;
}

// Compares squared lengths, which order the same as lengths and need no root. On a tie the lowest
// corner number wins, here and in FarthestCorner.
Vector3& BoundingBox::NearestCorner(Vector3& out, const Vector3& point) const
{
    Vector3 corners[8];
    GetCorners(corners);
    int best = 0;
    float bestDist = (corners[0] - point).LengthSquared();
    for (int i = 1; i < 8; ++i) {
        const float d = (corners[i] - point).LengthSquared();
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    out = corners[best];
    return out;
}

Vector3& BoundingBox::FarthestCorner(Vector3& out, const Vector3& point) const
{
    Vector3 corners[8];
    GetCorners(corners);
    int best = 0;
    float bestDist = (corners[0] - point).LengthSquared();
    for (int i = 1; i < 8; ++i) {
        const float d = (corners[i] - point).LengthSquared();
        if (d > bestDist) {
            bestDist = d;
            best = i;
        }
    }
    out = corners[best];
    return out;
}

Vector4& BoundingBox::GetBoundingSphere(Vector4& out) const
{
    // max is as far from the centre as any other corner, so one length is enough. For (0, 0, 0) to
    // (2, 4, 4) the centre is (1, 2, 2) and the radius 3.
    const Vector3 centre((min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2);
    out = Vector4(centre.x, centre.y, centre.z, (max - centre).Length());
    return out;
}

void BoundingBox::GetFacePlanes(Vector4 out[6]) const
{
    // The minimum faces have negative normals, so their d is negated too: on the face x = min.x, n
    // . p is -min.x.
    const float d[6] = {-min.x, max.x, -min.y, max.y, -min.z, max.z};
    for (int i = 0; i < 6; ++i)
        out[i] = Vector4(FaceNormals[i].x, FaceNormals[i].y, FaceNormals[i].z, d[i]);
}

bool BoundingBox::IsInClipVolume(const Matrix44& viewProjection) const
{
    Vector3 corners[8];
    GetCorners(corners);
    // 63 selects all six planes. A box outside the volume but not wholly beyond any single plane
    // still returns true, so the test may keep too much.
    return OutsideMask(corners, viewProjection, 63) == 0;
}

void BoundingBox::ProjectedExtent(Vector3& outMin, Vector3& outMax, float* minW,
                                  const Matrix44& m) const
{
    Vector3 corners[8];
    GetCorners(corners);
    Vector3 lo(MaxFloat, MaxFloat, MaxFloat), hi(-MaxFloat, -MaxFloat, -MaxFloat);
    if (minW)
        *minW = MaxFloat;
    for (const Vector3& corner : corners) {
        Vector4 c;
        Vector4Transform(c, Vector4(corner.x, corner.y, corner.z, 1.0f), m);
        // Recorded before the replacement below, so minW can come out negative and tell the caller
        // that a corner lies behind the eye.
        if (minW)
            *minW = Min(*minW, c.w);
        // Dividing by a negative w would mirror the corner to the opposite side. A tiny positive w
        // keeps the sign and pushes it far out instead: x = 0.5 becomes 50000.
        if (c.w < 0.0f)
            c.w = 1e-5f;
        const Vector3 ndc(c.x / c.w, c.y / c.w, c.z / c.w);
        Vector3::Min(lo, lo, ndc);
        Vector3::Max(hi, hi, ndc);
    }
    outMin = Vector3(Min(lo.x, -1.0f), Min(lo.y, -1.0f), Min(lo.z, 0.0f));
    outMax = Vector3(Max(hi.x, 1.0f), Max(hi.y, 1.0f), Max(hi.z, 1.0f));
}

void BoundingBox::ExtendDepthRange(const Matrix44& viewProjection, const Matrix44& view,
                                   float* nearest, float* farthest) const
{
    Vector3 corners[8];
    GetCorners(corners);
    // 15 selects the four side planes only. Boxes in front of the near plane or past the far plane
    // must still count, since this range may be what those planes are set from.
    if (OutsideMask(corners, viewProjection, 15) != 0)
        return;
    float lo = MaxFloat, hi = -MaxFloat;
    for (const Vector3& c : corners) {
        // Only the z column of the view matrix is needed, with points as row vectors and the
        // translation in row 3.
        const float depth = c.x * view.m[0][2] + c.y * view.m[1][2] + c.z * view.m[2][2] + view.m[3][2];
        lo = Min(lo, depth);
        hi = Max(hi, depth);
    }
    *nearest = Min(*nearest, lo);
    *farthest = Max(*farthest, hi);
}

// Both range values are read as well as written, so the caller must initialise them before the
// first box.
void BoundingBox::ExtendDistanceRange(float x, float y, float z, float* nearest,
                                      float* farthest) const
{
    Vector3 corners[8];
    GetCorners(corners);
    const Vector3 p(x, y, z);
    for (const Vector3& c : corners) {
        const float d = (c - p).Length();
        *nearest = Min(*nearest, d);
        *farthest = Max(*farthest, d);
    }
}

// The test runs on the axis-aligned box around the transformed corners, which can contain the
// origin even when the rotated box does not. Outside, corners are measured rather than faces: a
// box from (1, -1, -1) to (2, 1, 1) gives about 1.73.
float BoundingBox::DistanceFromOrigin(const Matrix44& m) const
{
    BoundingBox box;
    Transformed(box, *this, m);
    if (box.Contains(Vector3(0, 0, 0)))
        return 0.0f;
    Vector3 corners[8];
    box.GetCorners(corners);
    float best = MaxFloat;
    for (const Vector3& c : corners)
        best = Min(best, c.Length());
    return best;
}

bool BoundingBox::RayIntersect(const Vector3& origin, const Vector3& direction, float* entry,
                               float* exit) const
{
    if (Contains(origin)) {
        if (entry)
            *entry = 0.0f;
        if (exit)
            *exit = MaxFloat;
        return true;
    }
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    float nearT[3], farT[3];
    for (int k = 0; k < 3; ++k) {
        // Parameters are in multiples of direction, which need not be unit length. From x = -1
        // along 2 towards the slab 0..1 they are 0.5 and 1. A zero component gives infinities: an
        // origin strictly between the slab planes gets -inf and +inf, which restricts nothing,
        // while one outside gets two of the same sign and misses.
        const float inv = 1.0f / d[k];
        const float t0 = (lo[k] - o[k]) * inv;
        const float t1 = (hi[k] - o[k]) * inv;
        nearT[k] = t0 <= t1 ? t0 : t1;
        farT[k] = t0 <= t1 ? t1 : t0;
    }

    // The running interval starts within finite floats, so infinite slab limits do not reach entry
    // or exit on a hit.
    float tNear = Max(nearT[0], -MaxFloat);
    float tFar = Min(farT[0], MaxFloat);
    if (tNear > tFar)
        return false;
    tNear = Max(tNear, nearT[1]);
    if (tFar < 0.0f)
        return false;
    tFar = Min(tFar, farT[1]);
    if (tNear > tFar)
        return false;
    tFar = Min(tFar, farT[2]);
    tNear = Max(tNear, nearT[2]);
    // tFar only ever shrinks, so this also catches a box found to be behind the origin by the y
    // slab. On a miss entry and exit are left untouched.
    if (tFar < 0.0f || tNear > tFar)
        return false;

    if (entry)
        *entry = tNear;
    if (exit)
        *exit = tFar;
    return true;
}

bool BoundingBox::LineIntersection(const Vector3& p0, const Vector3& p1, Vector3* hit) const
{
    Vector4 faces[6];
    GetFacePlanes(faces);
    const Vector3 dir = p1 - p0;
    float best = MaxFloat;
    bool found = false;
    for (const Vector4& f : faces) {
        const Vector3 n(f.x, f.y, f.z);
        const float denom = Dot(n, dir);
        // The line runs parallel to this face; skipping it avoids the division by zero.
        if (denom == 0.0f)
            continue;
        // With the box 0..1, p0.x = -1 and p1.x = 3, the -x face gives t = 0.25 and the +x face
        // 0.5, so hit is at x = 0. Negative t counts as well, as this is a line and not a segment.
        const float t = (f.w - Dot(n, p0)) / denom;
        const Vector3 q = p0 + dir * t;
        // The margin absorbs rounding, which can put q slightly off the very face it was computed
        // on.
        if (!ContainsWithin(q, 0.001f))
            continue;
        if (!hit)
            return true;
        if (t < best) {
            best = t;
            *hit = q;
            found = true;
        }
    }
    return found;
}

bool BoundingBox::ClosestCornerToPlane(Vector3& out, const Matrix44& m, const Vector4& plane) const
{
    const CornerScan scan = ScanCorners(*this, m, plane);
    out = scan.closest;
    // A corner on the plane counts as at or below, so a box resting on it from above returns true,
    // while one touching it from below returns false.
    return scan.above && scan.atOrBelow;
}

bool BoundingBox::ClosestCornerBelowPlane(Vector3& out, const Matrix44& m, const Vector4& plane,
                                          int* index) const
{
    const CornerScan scan = ScanCorners(*this, m, plane);
    // The corner and index are written whatever the result; a corner exactly on the plane does not
    // count as below.
    out = scan.closest;
    if (index)
        *index = scan.index;
    return scan.below;
}

bool BoxContactPoints(Vector3& pointA, Vector3& pointB, const BoundingBox& boxA,
                      const Matrix44& worldA, const BoundingBox& boxB, const Matrix44& worldB)
{
    // Row-vector order: A's local space to world, then into B's. Both world matrices must be
    // invertible.
    const Matrix44 aToB = worldA * MatrixInverse(nullptr, worldB);
    const Matrix44 bToA = worldB * MatrixInverse(nullptr, worldA);

    Vector3 cornersA[8], cornersB[8];
    boxA.GetCorners(cornersA);
    boxB.GetCorners(cornersB);
    for (int i = 0; i < 8; ++i) {
        TransformCoord(cornersA[i], cornersA[i], aToB); // now in B's space
        TransformCoord(cornersB[i], cornersB[i], bToA); // now in A's space
    }

    bool foundA = false, foundB = false;
    // No early exit, so the last matching corner wins for each box.
    for (int i = 0; i < 8; ++i) {
        if (boxB.Contains(cornersA[i])) {
            pointA = cornersA[i];
            foundA = true;
        }
        if (boxA.Contains(cornersB[i])) {
            pointB = cornersB[i];
            foundB = true;
        }
    }

    // Edges are searched when either point is missing, and a crossing then replaces a corner
    // already found for the other box.
    if (!(foundA && foundB)) {
        Vector4 facesA[6], facesB[6];
        boxA.GetFacePlanes(facesA);
        boxB.GetFacePlanes(facesB);
        for (const auto& e : Edges) {
            for (int f = 0; f < 6; ++f) {
                Vector3 q;
                if (SegmentFaceIntersect(q, facesA[f], cornersB[e[0]], cornersB[e[1]])
                    && boxA.ContainsWithin(q, 0.001f)) {
                    pointB = q;
                    foundB = true;
                }
                if (SegmentFaceIntersect(q, facesB[f], cornersA[e[0]], cornersA[e[1]])
                    && boxB.ContainsWithin(q, 0.001f)) {
                    pointA = q;
                    foundA = true;
                }
            }
        }
    }

    // Back to world space through each box's own frame.
    if (foundA) {
        // pointA is in B's space here; undoing aToB returns it to A's local space, and worldA
        // takes it to the world.
        TransformCoord(pointA, pointA, MatrixInverse(nullptr, aToB));
        TransformCoord(pointA, pointA, worldA);
    }
    if (foundB) {
        TransformCoord(pointB, pointB, MatrixInverse(nullptr, bToA));
        TransformCoord(pointB, pointB, worldB);
    }
    // True can mean that just one point was found; the other then keeps the caller's value.
    return foundA || foundB;
}

} // namespace Tessarine::Core
