// Ray traversal of the triangle octree: a coarse grid of R voxels a side
// (VOXELRESOLUTION), each either empty or owning a brick of B x B x B fine
// cells (BRICKSIZE), each cell listing the triangles that overlap it. Rays
// are traced in grid space, where the octree's box is [0, 1] on every axis.
//
// The cell lookups read the octree's textures. A shader that keeps its own
// cell lists defines TRIANGLE_OCTREE_CUSTOM_LOOKUPS and supplies
// OctreeBrickLocation, OctreeCellTriangles, OctreeListedTriangle and
// OctreeTriangle itself.
#ifndef TRIANGLE_OCTREE_INTERSECTION_H
#define TRIANGLE_OCTREE_INTERSECTION_H

#include "TriangleOctreeDefs.h"
#include "RaytracePrimitivesShader.h"

#define OCTREE_EMPTY_BRICK 0xFFFFFFFF
#define OCTREE_FAR_DISTANCE 100000000.0
#define OCTREE_NO_TRIANGLE 0xFFFFFFFF

float4x4 WorldToGridTransform : WORLDTOGRIDTRANSFORM;
float4x4 GridToWorldTransform : GRIDTOWORLDTRANSFORM;
uint NumOctreeLevels : NUMOCTREELEVELS;
uint OctreeBrickSize : BRICKSIZE;
uint BaseOctreeLevelSize : BASEOCTREELEVELSIZE;
uint3 VoxelResolution : VOXELRESOLUTION;

#ifndef TRIANGLE_OCTREE_CUSTOM_LOOKUPS
StructuredBuffer<TriangleDataRecord> TriangleBuffer : TRIANGLEBUFFER;
Texture2DArray<float4> ColourTextureArray : COLOURTEXTUREARRAY;
Texture3D<uint> BrickIndexTexture : BRICKINDEXTEXTURE;
StructuredBuffer<uint> OctreeLevelCountBuffer : OCTREELEVELCOUNTBUFFER;
StructuredBuffer<uint> OctreeLevelOffsetBuffer : OCTREELEVELOFFSETBUFFER;
StructuredBuffer<uint> CellTriangleIndexBuffer : CELLTRIANGLEINDEXBUFFER;
Texture2D<uint> CellTriangleOffsetTexture : CELLTRIANGLEOFFSETTEXTURE;
Texture2D<uint> CellTriangleCountTexture : CELLTRIANGLECOUNTTEXTURE;
Texture2D<uint> BrickReverseMapTexture : BRICKREVERSEMAPTEXTURE;
Texture2D<uint> CellPixelOffsetTexture : CELLPIXELOFFSETTEXTURE;
Texture2D<uint> CellReversePixelOffsetTexture : CELLREVERSEPIXELOFFSETTEXTURE;
Texture3D<float> VoxelFillMap : VOXELFILLMAP;

// The brick location of a coarse voxel, OCTREE_EMPTY_BRICK when no triangle
// overlaps it.
uint OctreeBrickLocation(int3 voxel) { return BrickIndexTexture.Load(int4(voxel, 0)); }

// The first slot and count of a fine cell's triangle list.
void OctreeCellTriangles(uint2 texel, out uint offset, out uint count)
{
    offset = CellTriangleOffsetTexture.Load(int3(texel, 0));
    count = CellTriangleCountTexture.Load(int3(texel, 0));
}

uint OctreeListedTriangle(uint slot) { return CellTriangleIndexBuffer[slot]; }
TriangleData OctreeTriangle(uint index) { return UnpackTriangleData(TriangleBuffer[index]); }
#endif

// 1 / direction, with every component nearer zero than 0.00001 replaced by
// 0.00001 of its sign, so that slab and grid steps stay finite.
float3 SafeInverseRayDirection(float3 direction)
{
    float3 d = direction;
    d.x = abs(d.x) < 0.00001 ? (d.x < 0.0 ? -0.00001 : 0.00001) : d.x;
    d.y = abs(d.y) < 0.00001 ? (d.y < 0.0 ? -0.00001 : 0.00001) : d.y;
    d.z = abs(d.z) < 0.00001 ? (d.z < 0.0 ? -0.00001 : 0.00001) : d.z;
    return 1.0 / d;
}

// The texel of a fine cell in the cell textures, given its brick's location
// (x in the low 16 bits, y in the high).
uint2 OctreeBrickTexel(uint3 cell, uint location, uint brickSize)
{
    uint3 local = cell % brickSize;
    return uint2(local.x + local.z * 4 + (location & 0xFFFF), local.y + (location >> 16));
}

// One step of a three-dimensional digital differential analyser: advances
// along the axis whose next crossing is nearest (x only when strictly
// nearer than y and z, else y when nearer than z, else z).
void OctreeGridStep(inout int3 cell, inout float3 nextCrossing, float3 crossingStep, int3 direction)
{
    if (nextCrossing.x < nextCrossing.y && nextCrossing.x < nextCrossing.z) {
        cell.x += direction.x;
        nextCrossing.x += crossingStep.x;
    } else if (nextCrossing.y < nextCrossing.z) {
        cell.y += direction.y;
        nextCrossing.y += crossingStep.y;
    } else {
        cell.z += direction.z;
        nextCrossing.z += crossingStep.z;
    }
}

// The nearest hit among count listed triangles starting at slot offset,
// skipping the triangle skipIndex (OCTREE_NO_TRIANGLE skips none). closest
// starts at OCTREE_FAR_DISTANCE or an earlier hit; it and hitIndex change
// only for a nearer hit.
bool OctreeClosestHitBarycentric(float3 origin, float3 direction, uint offset, uint count, uint skipIndex,
                                 inout float closest, inout uint hitIndex, inout float2 barycentric)
{
    bool hit = false;
    for (uint i = 0; i < count; ++i) {
        uint index = OctreeListedTriangle(offset + i);
        if (index == skipIndex) continue;
        TriangleData tri = OctreeTriangle(index);
        float2 weights;
        float t = RayTriangle(origin, direction, tri.m_v0, tri.m_v1, tri.m_v2, weights);
        if (t >= 0.0 && t < closest) {
            closest = t;
            hitIndex = index;
            barycentric = weights;
            hit = true;
        }
    }
    return hit;
}

bool OctreeClosestHit(float3 origin, float3 direction, uint offset, uint count, uint skipIndex, inout float closest,
                      inout uint hitIndex)
{
    float2 unused = float2(0, 0);
    return OctreeClosestHitBarycentric(origin, direction, offset, count, skipIndex, closest, hitIndex, unused);
}

// Whether any listed triangle is hit nearer than maxDistance (shadow rays).
bool OctreeFirstHit(float3 origin, float3 direction, uint offset, uint count, uint skipIndex, float maxDistance)
{
    for (uint i = 0; i < count; ++i) {
        uint index = OctreeListedTriangle(offset + i);
        if (index == skipIndex) continue;
        TriangleData tri = OctreeTriangle(index);
        float2 weights;
        float t = RayTriangle(origin, direction, tri.m_v0, tri.m_v1, tri.m_v2, weights);
        if (t >= 0.0 && t < maxDistance) return true;
    }
    return false;
}

// The parameter at which a ray leaves the box [boxMin, boxMax] it is in.
float OctreeBoxExit(float3 origin, float3 inverseDirection, float3 boxMin, float3 boxMax)
{
    float3 t0 = (boxMin - origin) * inverseDirection;
    float3 t1 = (boxMax - origin) * inverseDirection;
    float3 far = max(t0, t1);
    return min(min(far.x, far.y), far.z);
}

// Traces a grid-space ray from t = 0 up to maxDistance: walks the coarse
// voxels, stepping over empty ones whole, and the fine cells of occupied
// ones, testing each cell's triangles. A hit counts only inside the cell
// being visited, so the first hit found is the nearest. Returns the triangle
// index (OCTREE_NO_TRIANGLE for none), its distance and barycentrics.
uint TraceTriangleOctree(float3 origin, float3 direction, float maxDistance, uint skipIndex, out float distance,
                         out float2 barycentric)
{
    distance = OCTREE_FAR_DISTANCE;
    barycentric = float2(0, 0);
    float3 inverse = SafeInverseRayDirection(direction);
    float tEnter, tLeave;
    if (!RayBoxInterval(origin, direction, float3(0, 0, 0), float3(1, 1, 1), tEnter, tLeave)) return OCTREE_NO_TRIANGLE;
    tLeave = min(tLeave, maxDistance);
    const float coarse = float(VoxelResolution.x);
    const uint brick = max(OctreeBrickSize, 1u);
    const float fine = coarse * float(brick);
    float t = max(tEnter, 0.0);
    // Each step leaves at least one cell; a ray crosses at most three
    // times the fine resolution of them.
    const uint maxSteps = uint(fine) * 3 + 3;
    for (uint step = 0; step < maxSteps && t <= tLeave; ++step) {
        float3 p = clamp(origin + direction * t, 0.0, 0.999999);
        int3 voxel = int3(p * coarse);
        uint location = OctreeBrickLocation(voxel);
        float3 boxMin, boxMax;
        if (location == OCTREE_EMPTY_BRICK) {
            boxMin = float3(voxel) / coarse;
            boxMax = boxMin + 1.0 / coarse;
        } else {
            uint3 cell = uint3(p * fine);
            uint offset, count;
            OctreeCellTriangles(OctreeBrickTexel(cell, location, brick), offset, count);
            boxMin = float3(cell) / fine;
            boxMax = boxMin + 1.0 / fine;
            float cellExit = OctreeBoxExit(origin, inverse, boxMin, boxMax);
            float closest = min(cellExit, tLeave) + 1e-6;
            uint hitIndex = OCTREE_NO_TRIANGLE;
            float2 weights = float2(0, 0);
            if (OctreeClosestHitBarycentric(origin, direction, offset, count, skipIndex, closest, hitIndex, weights)) {
                distance = closest;
                barycentric = weights;
                return hitIndex;
            }
        }
        // A small push past the boundary keeps the next lookup in the next
        // cell; it must stay well above the float spacing near t = 1, or the
        // ray stops moving and runs out of steps.
        t = max(OctreeBoxExit(origin, inverse, boxMin, boxMax), t) + 1e-3 / fine;
    }
    return OCTREE_NO_TRIANGLE;
}

// World-space wrapper: transforms the ray into grid space (the parameter t
// is preserved by the affine transform) and traces it.
uint TraceTriangleOctreeWorld(float3 worldOrigin, float3 worldDirection, float maxDistance, uint skipIndex,
                              out float distance, out float2 barycentric)
{
    float3 origin = mul(float4(worldOrigin, 1.0), WorldToGridTransform).xyz;
    float3 direction = mul(float4(worldDirection, 0.0), WorldToGridTransform).xyz;
    return TraceTriangleOctree(origin, direction, maxDistance, skipIndex, distance, barycentric);
}

// What a hit's barycentrics interpolate.
float3 OctreeHitPosition(TriangleData tri, float2 barycentric)
{
    return tri.m_v0 * (1.0 - barycentric.x - barycentric.y) + tri.m_v1 * barycentric.x + tri.m_v2 * barycentric.y;
}

float2 OctreeHitTextureCoordinate(TriangleData tri, float2 barycentric)
{
    return tri.m_uv0 * (1.0 - barycentric.x - barycentric.y) + tri.m_uv1 * barycentric.x + tri.m_uv2 * barycentric.y;
}

float3 OctreeHitNormal(TriangleData tri, float2 barycentric)
{
    float3 n = UnpackTriangleNormal(tri.m_normal0) * (1.0 - barycentric.x - barycentric.y) +
               UnpackTriangleNormal(tri.m_normal1) * barycentric.x + UnpackTriangleNormal(tri.m_normal2) * barycentric.y;
    float l = length(n);
    return l > 0.0 ? n / l : float3(0, 0, 1);
}

#endif
