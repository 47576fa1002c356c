// The cut rules of the CSG raytracer along one grid-space ray: cut
// triangles are those whose object index has its bit (mod 32) set in
// CUTOBJECTIDMASK. Two crossing counters start at 0, the cut depth and the
// solid depth. A triangle is the visible surface when it is front-facing
// (dot(direction, face normal) <= 0), not cut and outside every cut object
// (cut depth <= 0), or cut, back-facing and inside solid geometry (solid
// depth > 0): the cut's inner wall. Otherwise its kind's counter goes up by
// one for a front face and down by one for a back face, and the ray goes on
// 0.00005 past the hit. Needs the octree lookups (TriangleOctreeIntersection.h).
#ifndef CSG_TRACE_FXH
#define CSG_TRACE_FXH

#include "TriangleOctreeIntersection.h"

uint CutObjectIdMask : CUTOBJECTIDMASK;

#define CSG_MAX_CROSSINGS 64
#define CSG_CONTINUE_DISTANCE 0.00005

bool IsCutTriangle(TriangleData tri) { return ((CutObjectIdMask >> (tri.m_objectIndex & 31)) & 1) != 0; }

// The visible triangle along the ray under the cut rules (or none).
uint TraceCSG(float3 origin, float3 direction, uint skipIndex, out float distance, out float2 barycentric)
{
    int cutDepth = 0, solidDepth = 0;
    float travelled = 0.0;
    uint skip = skipIndex;
    distance = OCTREE_FAR_DISTANCE;
    barycentric = float2(0, 0);
    for (uint i = 0; i < CSG_MAX_CROSSINGS; ++i) {
        float h;
        float2 b;
        uint hit = TraceTriangleOctree(origin, direction, OCTREE_FAR_DISTANCE, skip, h, b);
        if (hit == OCTREE_NO_TRIANGLE) return OCTREE_NO_TRIANGLE;
        TriangleData tri = OctreeTriangle(hit);
        float3 n = cross(tri.m_v1 - tri.m_v0, tri.m_v2 - tri.m_v0);
        bool front = dot(direction, n) <= 0.0;
        bool cut = IsCutTriangle(tri);
        if ((front && !cut && cutDepth <= 0) || (cut && !front && solidDepth > 0)) {
            distance = travelled + h;
            barycentric = b;
            return hit;
        }
        int change = front ? 1 : -1;
        if (cut)
            cutDepth += change;
        else
            solidDepth += change;
        origin += direction * (h + CSG_CONTINUE_DISTANCE);
        travelled += h + CSG_CONTINUE_DISTANCE;
        skip = hit;
        if (any(origin < 0.0) || any(origin > 1.0)) return OCTREE_NO_TRIANGLE;
    }
    return OCTREE_NO_TRIANGLE;
}

#endif
