// The object collision database as its readers see it: the gathered
// world-space triangles, the common bounds of the objects (in thousandths
// of a world unit: minimum x, y, z, then the negated maximum), and a
// uniform grid of LEVELSIZE cells per axis over those bounds. Each cell has
// a list of the triangles that touch it (offset and count into the
// triangle index buffer) and, in three levels of halving size, the closest
// surface point to its centre (xyz) with that point's triangle (w).
//
// Every index read from these buffers is bounded before use.
#ifndef OBJECT_COLLISION_DATABASE_COMMON_FXH
#define OBJECT_COLLISION_DATABASE_COMMON_FXH

#include "RaytracePrimitivesShader.h"

// A gathered triangle: three corners and the velocity of its centroid,
// world space, packed as (v0.xyz, v1.x) (v1.yz, v2.xy) (v2.z, velocity).
struct Tri {
    float4 m_words0;
    float4 m_words1;
    float4 m_words2;
};
struct CollisionBoundsElement { int v; };
struct CollisionOffsetCountElement { uint2 v; };
struct CollisionTriangleIndexElement { uint v; };
struct CollisionClosestPointElement { float4 v; };

#define COLLISION_INDEX_CAPACITY 1048576u
#define COLLISION_LEVEL_SIZE 32u
// Entries of the closest-point levels 32^3, 16^3 and 8^3, back to back.
#define COLLISION_LEVEL1_OFFSET 32768u
#define COLLISION_LEVEL2_OFFSET 36864u
#define COLLISION_CLOSEST_POINT_ENTRIES 37376u

uint LevelSize : LEVELSIZE;
uint NumTriangles : NUMTRIANGLES;

StructuredBuffer<Tri> TriBuffer : TRIBUFFER;
StructuredBuffer<CollisionBoundsElement> ObjectBoundsBuffer : OBJECTBOUNDSBUFFER;
StructuredBuffer<CollisionOffsetCountElement> TriangleOffsetCountBuffer : TRIANGLEOFFSETCOUNTBUFFER;
StructuredBuffer<CollisionTriangleIndexElement> TriangleIndexBuffer : TRIANGLEINDEXBUFFER;
StructuredBuffer<CollisionClosestPointElement> ClosestPointBuffer : CLOSESTPOINTBUFFER;

struct CollisionTriangle {
    float3 v0, v1, v2, velocity;
};

CollisionTriangle UnpackCollisionTri(Tri t)
{
    CollisionTriangle c;
    c.v0 = t.m_words0.xyz;
    c.v1 = float3(t.m_words0.w, t.m_words1.xy);
    c.v2 = float3(t.m_words1.zw, t.m_words2.x);
    c.velocity = t.m_words2.yzw;
    return c;
}

Tri PackCollisionTri(CollisionTriangle c)
{
    Tri t;
    t.m_words0 = float4(c.v0, c.v1.x);
    t.m_words1 = float4(c.v1.yz, c.v2.xy);
    t.m_words2 = float4(c.v2.z, c.velocity);
    return t;
}

// The triangle of a listed index, or a triangle far away for an index past
// the buffer.
CollisionTriangle CollisionTriangleAt(uint index)
{
    uint count, stride;
    TriBuffer.GetDimensions(count, stride);
    if (index >= count || index >= NumTriangles) {
        CollisionTriangle none;
        none.v0 = none.v1 = none.v2 = float3(1000000.0, 1000000.0, 1000000.0);
        none.velocity = float3(0.0, 0.0, 0.0);
        return none;
    }
    return UnpackCollisionTri(TriBuffer[index]);
}

// The common bounds in world units; an empty buffer gives a unit box.
void CollisionBounds(out float3 b0, out float3 b1)
{
    uint count, stride;
    ObjectBoundsBuffer.GetDimensions(count, stride);
    if (count < 6u) {
        b0 = float3(0.0, 0.0, 0.0);
        b1 = float3(1.0, 1.0, 1.0);
        return;
    }
    b0 = float3(ObjectBoundsBuffer[0].v, ObjectBoundsBuffer[1].v, ObjectBoundsBuffer[2].v) * 0.001;
    b1 = -float3(ObjectBoundsBuffer[3].v, ObjectBoundsBuffer[4].v, ObjectBoundsBuffer[5].v) * 0.001;
}

// Cell coordinates (not clamped, as floats) of a world point in a level of
// `size` cells per axis.
float3 CollisionCellCoordinates(float3 p, uint size)
{
    float3 b0, b1;
    CollisionBounds(b0, b1);
    float3 extent = max(b1 - b0, float3(1e-6, 1e-6, 1e-6));
    return (p - b0) / extent * float(size);
}

// The cell of a world point, clamped into the grid.
int3 CollisionCellOf(float3 p, uint size)
{
    float3 c = floor(CollisionCellCoordinates(p, size));
    return int3(clamp(c, 0.0, float(size) - 1.0));
}

float3 CollisionCellCentre(int3 cell, uint size)
{
    float3 b0, b1;
    CollisionBounds(b0, b1);
    return b0 + (float3(cell) + 0.5) * (b1 - b0) / float(size);
}

uint CollisionCellIndex(int3 cell, uint size) { return uint(cell.x) + (uint(cell.y) + uint(cell.z) * size) * size; }

// The list of a finest-level cell: offset and count, the count cut to the
// entries that lie inside the triangle index buffer.
uint2 CollisionCellList(int3 cell)
{
    uint cells, entries, stride;
    TriangleOffsetCountBuffer.GetDimensions(cells, stride);
    TriangleIndexBuffer.GetDimensions(entries, stride);
    uint index = CollisionCellIndex(cell, COLLISION_LEVEL_SIZE);
    if (index >= cells)
        return uint2(0u, 0u);
    uint2 list = TriangleOffsetCountBuffer[index].v;
    uint available = list.x < entries ? entries - list.x : 0u;
    return uint2(list.x, min(list.y, available));
}

uint CollisionListedTriangle(uint slot) { return TriangleIndexBuffer[slot].v; }

// The closest-point entry of a cell at level 0, 1 or 2.
float4 CollisionClosestPoint(int3 cell, uint level)
{
    uint size = COLLISION_LEVEL_SIZE >> level;
    uint offset = level == 0u ? 0u : (level == 1u ? COLLISION_LEVEL1_OFFSET : COLLISION_LEVEL2_OFFSET);
    uint entries, stride;
    ClosestPointBuffer.GetDimensions(entries, stride);
    int3 c = clamp(cell, int3(0, 0, 0), int3(size - 1u, size - 1u, size - 1u));
    uint index = offset + CollisionCellIndex(c, size);
    return index < entries ? ClosestPointBuffer[index].v : float4(1000000.0, 1000000.0, 1000000.0, 0.0);
}

// Unit normal of a triangle by its winding, (0, 0, 0) for a degenerate one.
float3 CollisionTriangleNormal(CollisionTriangle t)
{
    float3 n = cross(t.v1 - t.v0, t.v2 - t.v0);
    float l = length(n);
    return l > 0.0 ? n / l : float3(0.0, 0.0, 0.0);
}

// True when the triangle has an extent on some axis.
bool CollisionTriangleHasExtent(float3 lo, float3 hi)
{
    return lo.x + 0.0001 < hi.x || lo.y + 0.0001 < hi.y || lo.z + 0.0001 < hi.z;
}

// The exact closest point, safe for degenerate triangles (their nearest
// edge point).
float3 CollisionClosestPointOnTriangle(float3 p, CollisionTriangle t)
{
    float3 n = cross(t.v1 - t.v0, t.v2 - t.v0);
    if (dot(n, n) > 1e-20)
        return ClosestPointOnTriangle(p, t.v0, t.v1, t.v2);
    float3 a = ClosestPointOnSegment(p, t.v0, t.v1);
    float3 b = ClosestPointOnSegment(p, t.v1, t.v2);
    float3 c = ClosestPointOnSegment(p, t.v2, t.v0);
    float da = dot(p - a, p - a), db = dot(p - b, p - b), dc = dot(p - c, p - c);
    return da <= db && da <= dc ? a : (db <= dc ? b : c);
}

#endif
