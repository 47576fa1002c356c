// The stackless walk of a bounding-box hierarchy's node and triangle buffers
// (40-byte nodes, 80-byte triangles, read as 32-bit words). The owner binds
// BVHNODEBUFFER and BVHTRIANGLEBUFFER.
#ifndef BOUNDING_BOX_HIERARCHY_WALK_FXH
#define BOUNDING_BOX_HIERARCHY_WALK_FXH

#include "RaytracePrimitivesShader.h"

#define BVH_LEAF_FLAG 0x80000000u

struct BvhNodeRecord {
    uint m_words[10]; // min xyz, max xyz, first/left, count|leaf/right, hit, miss
};
struct BvhTriangleRecord {
    uint m_words[20]; // v0, e1, e2, normal, three uvs, surface, leaf
};

StructuredBuffer<BvhNodeRecord> BvhNodes : BVHNODEBUFFER;
StructuredBuffer<BvhTriangleRecord> BvhTriangles : BVHTRIANGLEBUFFER;

float3 BvhWords3(uint w0, uint w1, uint w2) { return asfloat(uint3(w0, w1, w2)); }

// Closest hit along the ray with t in [0, tMax); answers the triangle's
// position in the triangle buffer, or -1, and its distance in t.
int TraceBoundingBoxHierarchy(float3 origin, float3 direction, float tMax, out float t)
{
    uint nodeCount, nodeStride, triangleCount, triangleStride;
    BvhNodes.GetDimensions(nodeCount, nodeStride);
    BvhTriangles.GetDimensions(triangleCount, triangleStride);
    t = tMax;
    int hit = -1;
    int node = 0;
    // Each node is entered at most once per walk.
    for (uint step = 0; step < nodeCount && node >= 0 && uint(node) < nodeCount; ++step) {
        BvhNodeRecord n = BvhNodes[node];
        float3 lo = BvhWords3(n.m_words[0], n.m_words[1], n.m_words[2]);
        float3 hi = BvhWords3(n.m_words[3], n.m_words[4], n.m_words[5]);
        float tNear, tFar;
        bool inside = RayBoxInterval(origin, direction, lo, hi, tNear, tFar) && tNear <= t;
        if (inside && (n.m_words[7] & BVH_LEAF_FLAG) != 0) {
            uint first = n.m_words[6], count = n.m_words[7] & ~BVH_LEAF_FLAG;
            for (uint k = first; k < first + count && k < triangleCount; ++k) {
                BvhTriangleRecord r = BvhTriangles[k];
                float3 v0 = BvhWords3(r.m_words[0], r.m_words[1], r.m_words[2]);
                float3 e1 = BvhWords3(r.m_words[3], r.m_words[4], r.m_words[5]);
                float3 e2 = BvhWords3(r.m_words[6], r.m_words[7], r.m_words[8]);
                float2 barycentric;
                float d = RayTriangle(origin, direction, v0, v0 + e1, v0 + e2, barycentric);
                if (d >= 0.0 && d < t) {
                    t = d;
                    hit = int(k);
                }
            }
        }
        node = asint(inside ? n.m_words[8] : n.m_words[9]);
    }
    return hit;
}

#endif
