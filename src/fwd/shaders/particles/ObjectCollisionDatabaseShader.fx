// Builds the object collision database (see ObjectCollisionDatabaseCommon.fxh):
// the objects' triangles into world space with their middle velocities
// and common bounds, the cells' triangle lists of a 32^3 grid by counting,
// offsetting and assigning, and the closest surface point of every cell
// with two coarser levels of it.

#include "ObjectCollisionDatabaseCommon.fxh"

uint TriOffset : TRIOFFSET;
float TimeDelta : TIMEDELTA;
float4x4 ObjWorld : OBJWORLD;
float4x4 ObjPrevWorld : OBJPREVWORLD;

struct CollisionPositionElement { float4 v; };
struct CollisionIndexElement { uint v; };
struct CollisionCountElement { uint v; };

StructuredBuffer<CollisionPositionElement> PositionBuffer : POSITIONBUFFER;
StructuredBuffer<CollisionIndexElement> IndexBuffer : INDEXBUFFER;
RWStructuredBuffer<Tri> RWTriBuffer : RWTRIBUFFER;
RWStructuredBuffer<CollisionBoundsElement> RWObjectBoundsBuffer : RWOBJECTBOUNDSBUFFER;
RWStructuredBuffer<CollisionCountElement> RWTriangleCountBuffer : RWTRIANGLECOUNTBUFFER;
StructuredBuffer<CollisionCountElement> TriangleCountBuffer : TRIANGLECOUNTBUFFER;
RWStructuredBuffer<CollisionOffsetCountElement> RWTriangleOffsetCountBuffer : RWTRIANGLEOFFSETCOUNTBUFFER;
RWStructuredBuffer<CollisionCountElement> RWCounterBuffer : RWCOUNTERBUFFER;
RWStructuredBuffer<CollisionTriangleIndexElement> RWTriangleBuffer : RWTRIANGLEBUFFER;
RWStructuredBuffer<CollisionClosestPointElement> RWClosestPointBuffer : RWCLOSESTPOINTBUFFER;

groupshared int g_boundsMin[3];
groupshared int g_boundsNegMax[3];

float3 CollisionObjectCorner(uint index)
{
    uint count, stride;
    PositionBuffer.GetDimensions(count, stride);
    return index < count ? PositionBuffer[index].v.xyz : float3(0.0, 0.0, 0.0);
}

uint CollisionObjectIndex(uint slot)
{
    uint count, stride;
    IndexBuffer.GetDimensions(count, stride);
    return slot < count ? IndexBuffer[slot].v : 0u;
}

// Thousandths of a unit as an integer, kept inside the int range.
int CollisionBoundsUnits(float v) { return int(clamp(v * 1000.0, -2000000000.0, 2000000000.0)); }

// ---- one object's triangles into the triangle buffer at TRIOFFSET
[numthreads(64, 1, 1)]
void GatherTrianglesCS(uint3 id : SV_DispatchThreadID, uint3 local : SV_GroupThreadID)
{
    if (local.x < 3u) {
        g_boundsMin[local.x] = 0x7FFFFFFF;
        g_boundsNegMax[local.x] = 0x7FFFFFFF;
    }
    GroupMemoryBarrierWithGroupSync();

    uint i = id.x;
    uint triangles, stride;
    RWTriBuffer.GetDimensions(triangles, stride);
    if (i < NumTriangles && TriOffset + i < triangles) {
        float3 a = CollisionObjectCorner(CollisionObjectIndex(3u * i));
        float3 b = CollisionObjectCorner(CollisionObjectIndex(3u * i + 1u));
        float3 c = CollisionObjectCorner(CollisionObjectIndex(3u * i + 2u));
        float3 middle = (a + b + c) / 3.0;
        CollisionTriangle t;
        t.v0 = mul(float4(a, 1.0), ObjWorld).xyz;
        t.v1 = mul(float4(b, 1.0), ObjWorld).xyz;
        t.v2 = mul(float4(c, 1.0), ObjWorld).xyz;
        float3 now = mul(float4(middle, 1.0), ObjWorld).xyz;
        float3 before = mul(float4(middle, 1.0), ObjPrevWorld).xyz;
        float3 velocity = (now - before) / TimeDelta;
        t.velocity = length(velocity) < 0.0001 ? float3(0.0001, 0.0, 0.0) : velocity;
        RWTriBuffer[TriOffset + i] = PackCollisionTri(t);

        float3 lo = min(t.v0, min(t.v1, t.v2));
        float3 hi = max(t.v0, max(t.v1, t.v2));
        if (CollisionTriangleHasExtent(lo, hi)) {
            lo -= 0.005;
            hi += 0.005;
            int previous;
            InterlockedMin(g_boundsMin[0], CollisionBoundsUnits(lo.x), previous);
            InterlockedMin(g_boundsMin[1], CollisionBoundsUnits(lo.y), previous);
            InterlockedMin(g_boundsMin[2], CollisionBoundsUnits(lo.z), previous);
            InterlockedMin(g_boundsNegMax[0], CollisionBoundsUnits(-hi.x), previous);
            InterlockedMin(g_boundsNegMax[1], CollisionBoundsUnits(-hi.y), previous);
            InterlockedMin(g_boundsNegMax[2], CollisionBoundsUnits(-hi.z), previous);
        }
    }
    GroupMemoryBarrierWithGroupSync();
    uint bounds;
    RWObjectBoundsBuffer.GetDimensions(bounds, stride);
    if (local.x < 3u && bounds >= 6u) {
        int previous;
        InterlockedMin(RWObjectBoundsBuffer[local.x].v, g_boundsMin[local.x], previous);
        InterlockedMin(RWObjectBoundsBuffer[3u + local.x].v, g_boundsNegMax[local.x], previous);
    }
}

// The inclusive cell range a triangle touches (its bounds widened by
// 0.002); false for a triangle without extent.
bool CollisionTriangleCells(uint i, out int3 first, out int3 last)
{
    first = int3(0, 0, 0);
    last = int3(-1, -1, -1);
    if (i >= NumTriangles)
        return false;
    CollisionTriangle t = CollisionTriangleAt(i);
    float3 lo = min(t.v0, min(t.v1, t.v2));
    float3 hi = max(t.v0, max(t.v1, t.v2));
    if (!CollisionTriangleHasExtent(lo, hi))
        return false;
    int top = int(LevelSize) - 1;
    first = clamp(int3(CollisionCellCoordinates(lo - 0.002, LevelSize)), int3(0, 0, 0), int3(top, top, top));
    last = clamp(int3(CollisionCellCoordinates(hi + 0.002, LevelSize)), int3(0, 0, 0), int3(top, top, top));
    return true;
}

// ---- per cell, the number of triangles that touch it
[numthreads(64, 1, 1)]
void CountTrianglesCS(uint3 id : SV_DispatchThreadID)
{
    int3 first, last;
    if (!CollisionTriangleCells(id.x, first, last))
        return;
    uint cells, stride;
    RWTriangleCountBuffer.GetDimensions(cells, stride);
    for (int z = first.z; z <= last.z; ++z)
        for (int y = first.y; y <= last.y; ++y)
            for (int x = first.x; x <= last.x; ++x) {
                uint cell = CollisionCellIndex(int3(x, y, z), LevelSize);
                if (cell < cells)
                    InterlockedAdd(RWTriangleCountBuffer[cell].v, 1u);
            }
}

// ---- per cell, where its list starts; lists that would run past the
// index buffer are cut at its end
[numthreads(4, 4, 4)]
void GenerateOffsetsCS(uint3 id : SV_DispatchThreadID)
{
    if (any(id >= LevelSize))
        return;
    uint cell = CollisionCellIndex(int3(id), LevelSize);
    uint cells, stride;
    TriangleCountBuffer.GetDimensions(cells, stride);
    uint count = cell < cells ? TriangleCountBuffer[cell].v : 0u;
    uint offset = 0u;
    if (count > 0u)
        InterlockedAdd(RWCounterBuffer[0].v, count, offset);
    uint available = offset < COLLISION_INDEX_CAPACITY ? COLLISION_INDEX_CAPACITY - offset : 0u;
    uint tables;
    RWTriangleOffsetCountBuffer.GetDimensions(tables, stride);
    if (cell < tables)
        RWTriangleOffsetCountBuffer[cell].v = uint2(count > 0u ? offset : 0u, min(count, available));
}

// ---- the triangles into their cells' lists
[numthreads(64, 1, 1)]
void AssignTrianglesCS(uint3 id : SV_DispatchThreadID)
{
    int3 first, last;
    if (!CollisionTriangleCells(id.x, first, last))
        return;
    uint cells, tables, entries, stride;
    RWTriangleCountBuffer.GetDimensions(cells, stride);
    TriangleOffsetCountBuffer.GetDimensions(tables, stride);
    RWTriangleBuffer.GetDimensions(entries, stride);
    for (int z = first.z; z <= last.z; ++z)
        for (int y = first.y; y <= last.y; ++y)
            for (int x = first.x; x <= last.x; ++x) {
                uint cell = CollisionCellIndex(int3(x, y, z), LevelSize);
                if (cell >= cells || cell >= tables)
                    continue;
                uint slot;
                InterlockedAdd(RWTriangleCountBuffer[cell].v, 1u, slot);
                uint2 list = TriangleOffsetCountBuffer[cell].v;
                if (slot < list.y && list.x + slot < entries)
                    RWTriangleBuffer[list.x + slot].v = id.x;
            }
}

// ---- per cell of the finest level, the nearest surface point to its
// centre among the triangles of the 3 x 3 x 3 cells around it
[numthreads(4, 4, 4)]
void FindClosestPointsCS(uint3 id : SV_DispatchThreadID)
{
    if (any(id >= COLLISION_LEVEL_SIZE))
        return;
    int3 cell = int3(id);
    float3 centre = CollisionCellCentre(cell, COLLISION_LEVEL_SIZE);
    float4 best = float4(1000000.0, 1000000.0, 1000000.0, 0.0);
    float bestDistance = 100000000.0;
    int top = int(COLLISION_LEVEL_SIZE) - 1;
    int3 first = max(cell - 1, int3(0, 0, 0));
    int3 last = min(cell + 1, int3(top, top, top));
    for (int z = first.z; z <= last.z; ++z)
        for (int y = first.y; y <= last.y; ++y)
            for (int x = first.x; x <= last.x; ++x) {
                uint2 list = CollisionCellList(int3(x, y, z));
                for (uint k = 0u; k < list.y; ++k) {
                    uint index = CollisionListedTriangle(list.x + k);
                    float3 q = CollisionClosestPointOnTriangle(centre, CollisionTriangleAt(index));
                    float d = length(q - centre);
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = float4(q, float(index));
                    }
                }
            }
    uint entries, stride;
    RWClosestPointBuffer.GetDimensions(entries, stride);
    uint slot = CollisionCellIndex(cell, COLLISION_LEVEL_SIZE);
    if (slot < entries)
        RWClosestPointBuffer[slot].v = best;
}

// An entry of a level, read through the writable view the coarser levels
// are written into.
float4 CollisionWrittenClosestPoint(int3 cell, uint level)
{
    uint size = COLLISION_LEVEL_SIZE >> level;
    uint offset = level == 0u ? 0u : COLLISION_LEVEL1_OFFSET;
    uint entries, stride;
    RWClosestPointBuffer.GetDimensions(entries, stride);
    int3 c = clamp(cell, int3(0, 0, 0), int3(size - 1u, size - 1u, size - 1u));
    uint index = offset + CollisionCellIndex(c, size);
    return index < entries ? RWClosestPointBuffer[index].v : float4(1000000.0, 1000000.0, 1000000.0, 0.0);
}

// ---- a coarser level from the one below it: of the finer entries at
// 2c - 1 .. 2c + 1, the one whose point is nearest the coarse centre
[numthreads(4, 4, 4)]
void DownsampleClosestPointsCS(uint3 id : SV_DispatchThreadID)
{
    uint size = LevelSize;
    if (any(id >= size))
        return;
    uint level = size == 16u ? 1u : 2u;
    int3 cell = int3(id);
    float3 centre = CollisionCellCentre(cell, size);
    float4 best = float4(1000000.0, 1000000.0, 1000000.0, 0.0);
    float bestDistance = 100000000.0;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) {
                float4 entry = CollisionWrittenClosestPoint(2 * cell + int3(x, y, z), level - 1u);
                float d = length(entry.xyz - centre);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = entry;
                }
            }
    uint entries, stride;
    RWClosestPointBuffer.GetDimensions(entries, stride);
    uint slot = (level == 1u ? COLLISION_LEVEL1_OFFSET : COLLISION_LEVEL2_OFFSET) + CollisionCellIndex(cell, size);
    if (slot < entries)
        RWClosestPointBuffer[slot].v = best;
}

#define COLLISION_DATABASE_TECHNIQUE(name) technique11 name { pass p0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COLLISION_DATABASE_TECHNIQUE(GatherTriangles)
COLLISION_DATABASE_TECHNIQUE(CountTriangles)
COLLISION_DATABASE_TECHNIQUE(GenerateOffsets)
COLLISION_DATABASE_TECHNIQUE(AssignTriangles)
COLLISION_DATABASE_TECHNIQUE(FindClosestPoints)
COLLISION_DATABASE_TECHNIQUE(DownsampleClosestPoints)
