// Builds the triangle octree from the captured triangles (grid space, the
// octree's box is [0, 1]^3):
//
// - "MeasureTriangleRanges": one thread per triangle records the most
//   slices and row parts a triangle's cells take at the coarse and the fine
//   resolution (RWEXTENTBUFFER: coarse slices, parts, fine slices, parts).
// - "GenerateTriangleDispatchCall": the dispatch arguments of the counting
//   (EXTENTLEVEL 0) or the cell pass (1) from those ranges, so that neither
//   starts threads for slices and rows no triangle reaches.
// - "RenderFilledCellGeometry": one thread per triangle counts, for every
//   coarse voxel the triangle overlaps, one triangle (RWVOXELTRICOUNTBUFFER).
// - "AllocateBricksTexture": one thread per coarse voxel gives each
//   occupied voxel a brick of the cell textures and room for its count of
//   triangles, and OCTREE_CELL_SLACK more, in every one of its 64 cells
//   (counter 0: slots, counter 1:
//   bricks). A voxel that would pass the 32,768 bricks or the index
//   buffer's end stays empty, and counter 2 records it.
// - "GenerateBrickCellDispatchCall": the brick count as dispatch arguments.
// - "RenderBrickMapGeometryTexture": one thread per triangle lists it in
//   every fine cell it overlaps.
// - "CompactTriangleAllocation": one group of 16 x 4 threads per brick packs
//   the cell lists without gaps and numbers the non-empty cells.
// - "CopySceneTexture": one scene texture into a slice of the colour array.
// - "GenerateMetrics": triangles, reserved slots, bricks and the overflow
//   record for the metrics ring.
//
// The overlap test is the separating-axis test of a triangle and a box:
// the boxes' bounds, the triangle's plane, then the nine cross products of
// the triangle's edges with the axes. Touching counts as overlap.

#include "TriangleOctreeDefs.h"

#define OCTREE_EMPTY 0xFFFFFFFF
#define OCTREE_MAX_BRICKS 32768
#define OCTREE_BRICKS_PER_ROW 256
#define OCTREE_CELL_TEXTURE_WIDTH 4096
#define OCTREE_OVERFLOW_BRICKS 1
#define OCTREE_OVERFLOW_SLOTS 2
// Room each cell list keeps beyond its coarse voxel's triangle count: a
// triangle that only touches a voxel corner can pass the fine test of a
// cell at that corner and fail the coarse test of its voxel by rounding,
// and a list one longer than its room lost its last writer, which may be
// a triangle covering the cell.
#define OCTREE_CELL_SLACK 2

uint3 VoxelResolution : VOXELRESOLUTION;
uint BrickSize : BRICKSIZE;
uint TriangleCount : NUMTRIANGLES;
uint SceneTriangleCount : SCENETRIANGLECOUNT;
uint SliceIndex : SLICEINDEX;
uint SliceMissing : SLICEMISSING;
uint ExtentLevel : EXTENTLEVEL;

StructuredBuffer<TriangleDataRecord> TriangleBuffer : TRIANGLEBUFFER;
RWStructuredBuffer<uint> RWVoxelTriCountBuffer : RWVOXELTRICOUNTBUFFER;
StructuredBuffer<uint> VoxelTriCountBuffer : VOXELTRICOUNTBUFFER;
RWStructuredBuffer<uint> RWCounterBuffer : RWCOUNTERBUFFER;
StructuredBuffer<uint> CounterBuffer : COUNTERBUFFER;
RWStructuredBuffer<uint> RWDispatchBuffer : RWDISPATCHBUFFER;
RWStructuredBuffer<uint> RWMetricsBuffer : RWMETRICSBUFFER;
RWStructuredBuffer<uint> RWExtentBuffer : RWEXTENTBUFFER;
StructuredBuffer<uint> ExtentBuffer : EXTENTBUFFER;

RWTexture3D<uint> RWBrickIndexTexture : RWBRICKINDEXTEXTURE;
Texture3D<uint> BrickIndexTexture : BRICKINDEXTEXTURE;
RWTexture2D<uint> RWCellTriangleOffsetTexture : RWCELLTRIANGLEOFFSETTEXTURE;
RWTexture2D<uint> RWCellTriangleCountTexture : RWCELLTRIANGLECOUNTTEXTURE;
RWTexture2D<uint> RWBrickReverseMapTexture : RWBRICKREVERSEMAPTEXTURE;
RWStructuredBuffer<uint> RWCellTriangleIndexBuffer : RWCELLTRIANGLEINDEXBUFFER;
Texture2D<uint> CellTriangleOffsetTexture : CELLTRIANGLEOFFSETTEXTURE;
Texture2D<uint> CellTriangleCountTexture : CELLTRIANGLECOUNTTEXTURE;
StructuredBuffer<uint> CellTriangleIndexBuffer : CELLTRIANGLEINDEXBUFFER;
RWTexture2D<uint> RWCellPixelOffsetTexture : RWCELLPIXELOFFSETTEXTURE;
RWTexture2D<uint> RWCellReversePixelOffsetTexture : RWCELLREVERSEPIXELOFFSETTEXTURE;

Texture2D<float4> ColourBuffer : COLOURBUFFER;
RWTexture2DArray<float4> RWColourTextureArray : RWCOLOURTEXTUREARRAY;
SamplerState LinearClampSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

// ---- the overlap test

bool OctreeAxisSeparates(float3 axis, float3 v0, float3 v1, float3 v2, float3 halfSize)
{
    float p0 = dot(axis, v0), p1 = dot(axis, v1), p2 = dot(axis, v2);
    float r = dot(abs(axis), halfSize);
    return min(p0, min(p1, p2)) > r || max(p0, max(p1, p2)) < -r;
}

bool TriangleOverlapsBox(float3 centre, float3 halfSize, float3 a, float3 b, float3 c)
{
    float3 v0 = a - centre, v1 = b - centre, v2 = c - centre;
    // The boxes' bounds.
    float3 lo = min(v0, min(v1, v2)), hi = max(v0, max(v1, v2));
    if (any(lo > halfSize) || any(hi < -halfSize)) return false;
    // The triangle's plane.
    float3 e0 = v1 - v0, e1 = v2 - v1, e2 = v0 - v2;
    float3 n = cross(e0, e1);
    float d = dot(n, v0);
    float r = dot(abs(n), halfSize);
    if (d > r || d < -r) return false;
    // The edges crossed with the axes.
    float3 edges[3] = {e0, e1, e2};
    [unroll] for (uint i = 0; i < 3; ++i) {
        float3 e = edges[i];
        if (OctreeAxisSeparates(float3(0, -e.z, e.y), v0, v1, v2, halfSize)) return false;
        if (OctreeAxisSeparates(float3(e.z, 0, -e.x), v0, v1, v2, halfSize)) return false;
        if (OctreeAxisSeparates(float3(-e.y, e.x, 0), v0, v1, v2, halfSize)) return false;
    }
    return true;
}

// A triangle with no area is left out.
bool OctreeTriangleHasArea(TriangleData t)
{
    float3 n = cross(t.m_v1 - t.m_v0, t.m_v2 - t.m_v0);
    return any(n != 0.0);
}

// The cells a triangle can touch at a resolution: its bounds grown by one
// cell, clipped to the grid.
void OctreeCellRange(TriangleData t, uint resolution, out int3 first, out int3 last)
{
    float3 lo = min(t.m_v0, min(t.m_v1, t.m_v2)) * float(resolution);
    float3 hi = max(t.m_v0, max(t.m_v1, t.m_v2)) * float(resolution);
    lo = clamp(lo, -2.0, float(resolution) + 2.0);
    hi = clamp(hi, -2.0, float(resolution) + 2.0);
    first = max(int3(floor(lo)) - 1, 0);
    last = min(int3(floor(hi)) + 1, int(resolution) - 1);
}

bool OctreeTriangleIsFinite(TriangleData t)
{
    float3 s = t.m_v0 + t.m_v1 + t.m_v2;
    return all(s == s) && all(abs(s) < 1e30);
}

// ---- counting

// The work of one triangle is spread over threads: x picks the triangle, y
// the slice along z (from the first of its range), z a sixteenth of its
// rows: short enough loops that a group of large triangles stays within the
// iteration budget a software GPU gives a thread group's loops.
#define OCTREE_ROW_PARTS 16

bool OctreeThreadRange(uint3 id, TriangleData t, uint resolution, out int3 first, out int3 last)
{
    OctreeCellRange(t, resolution, first, last);
    const int z = first.z + int(id.y);
    if (z > last.z) return false;
    first.z = last.z = z;
    const int rows = last.y - first.y + 1;
    const int part = (rows + OCTREE_ROW_PARTS - 1) / OCTREE_ROW_PARTS;
    first.y += int(id.z) * part;
    last.y = min(last.y, first.y + part - 1);
    return first.y <= last.y;
}

// The slices and row parts of a triangle's range that OctreeThreadRange
// gives work to: id.y below the first, id.z below the second.
uint2 OctreeThreadCounts(TriangleData t, uint resolution)
{
    int3 first, last;
    OctreeCellRange(t, resolution, first, last);
    const int slices = max(last.z - first.z + 1, 0);
    const int rows = max(last.y - first.y + 1, 0);
    const int part = max((rows + OCTREE_ROW_PARTS - 1) / OCTREE_ROW_PARTS, 1);
    return slices > 0 ? uint2(slices, (rows + part - 1) / part) : uint2(0, 0);
}

[numthreads(64, 1, 1)]
void MeasureTriangleRangesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= TriangleCount) return;
    TriangleData t = UnpackTriangleData(TriangleBuffer[id.x]);
    if (!OctreeTriangleIsFinite(t) || !OctreeTriangleHasArea(t)) return;
    const uint R = VoxelResolution.x;
    const uint2 coarse = OctreeThreadCounts(t, R), fine = OctreeThreadCounts(t, R * max(BrickSize, 1u));
    uint unused;
    InterlockedMax(RWExtentBuffer[0], coarse.x, unused);
    InterlockedMax(RWExtentBuffer[1], coarse.y, unused);
    InterlockedMax(RWExtentBuffer[2], fine.x, unused);
    InterlockedMax(RWExtentBuffer[3], fine.y, unused);
}

[numthreads(1, 1, 1)]
void GenerateTriangleDispatchCallCS()
{
    const uint level = min(ExtentLevel, 1u);
    RWDispatchBuffer[0] = (TriangleCount + 63) / 64;
    RWDispatchBuffer[1] = ExtentBuffer[2 * level];
    RWDispatchBuffer[2] = ExtentBuffer[2 * level + 1];
}

[numthreads(64, 1, 1)]
void CountVoxelTrianglesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= TriangleCount) return;
    TriangleData t = UnpackTriangleData(TriangleBuffer[id.x]);
    if (!OctreeTriangleIsFinite(t) || !OctreeTriangleHasArea(t)) return;
    const uint R = VoxelResolution.x;
    int3 first, last;
    if (!OctreeThreadRange(id, t, R, first, last)) return;
    const float size = 1.0 / float(R);
    for (int z = first.z; z <= last.z; ++z)
        for (int y = first.y; y <= last.y; ++y)
            for (int x = first.x; x <= last.x; ++x) {
                float3 centre = (float3(x, y, z) + 0.5) * size;
                if (TriangleOverlapsBox(centre, 0.5 * size, t.m_v0, t.m_v1, t.m_v2)) {
                    uint unused;
                    InterlockedAdd(RWVoxelTriCountBuffer[x + R * (y + R * z)], 1u, unused);
                }
            }
}

// ---- bricks

[numthreads(4, 4, 4)]
void AllocateBricksCS(uint3 id : SV_DispatchThreadID)
{
    const uint R = VoxelResolution.x;
    if (any(id >= R)) return;
    const uint count = VoxelTriCountBuffer[id.x + R * (id.y + R * id.z)];
    if (count == 0) {
        RWBrickIndexTexture[id] = OCTREE_EMPTY;
        return;
    }
    uint capacity, stride;
    RWCellTriangleIndexBuffer.GetDimensions(capacity, stride);
    uint brick;
    InterlockedAdd(RWCounterBuffer[1], 1u, brick);
    if (brick >= OCTREE_MAX_BRICKS) {
        uint unused;
        InterlockedOr(RWCounterBuffer[2], OCTREE_OVERFLOW_BRICKS, unused);
        RWBrickIndexTexture[id] = OCTREE_EMPTY;
        return;
    }
    const uint room = count + OCTREE_CELL_SLACK;
    const uint slots = room * 64;
    uint base;
    InterlockedAdd(RWCounterBuffer[0], slots, base);
    if (room > capacity / 64 || base > capacity - slots) {
        uint unused;
        InterlockedOr(RWCounterBuffer[2], OCTREE_OVERFLOW_SLOTS, unused);
        RWBrickIndexTexture[id] = OCTREE_EMPTY;
        // The brick stays taken, without triangles.
        return;
    }
    const uint bx = (brick % OCTREE_BRICKS_PER_ROW) * 16;
    const uint by = (brick / OCTREE_BRICKS_PER_ROW) * 4;
    RWBrickReverseMapTexture[uint2(brick % OCTREE_BRICKS_PER_ROW, brick / OCTREE_BRICKS_PER_ROW)] =
        id.x | (id.y << 8) | (id.z << 16) | 0xFF000000;
    RWBrickIndexTexture[id] = bx | (by << 16);
    for (uint r = 0; r < 4; ++r)
        for (uint k = 0; k < 16; ++k) RWCellTriangleOffsetTexture[uint2(bx + k, by + r)] = base + (r * 16 + k) * room;
}

[numthreads(1, 1, 1)]
void GenerateBrickCellDispatchCallCS()
{
    RWDispatchBuffer[0] = min(CounterBuffer[1], (uint)OCTREE_MAX_BRICKS);
    RWDispatchBuffer[1] = 1;
    RWDispatchBuffer[2] = 1;
}

// ---- cells

[numthreads(64, 1, 1)]
void FillCellsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= TriangleCount) return;
    TriangleData t = UnpackTriangleData(TriangleBuffer[id.x]);
    if (!OctreeTriangleIsFinite(t) || !OctreeTriangleHasArea(t)) return;
    const uint B = max(BrickSize, 1u);
    const uint R = VoxelResolution.x / B; // the coarse resolution
    const uint F = VoxelResolution.x;     // the fine one
    uint capacity, stride;
    RWCellTriangleIndexBuffer.GetDimensions(capacity, stride);
    int3 first, last;
    if (!OctreeThreadRange(id, t, F, first, last)) return;
    const float size = 1.0 / float(F);
    for (int z = first.z; z <= last.z; ++z)
        for (int y = first.y; y <= last.y; ++y)
            for (int x = first.x; x <= last.x; ++x) {
                float3 centre = (float3(x, y, z) + 0.5) * size;
                if (!TriangleOverlapsBox(centre, 0.5 * size, t.m_v0, t.m_v1, t.m_v2)) continue;
                uint3 cell = uint3(x, y, z);
                uint3 voxel = cell / B;
                uint location = BrickIndexTexture.Load(int4(voxel, 0));
                if (location == OCTREE_EMPTY) continue;
                uint3 local = cell % B;
                uint2 texel = uint2((location & 0xFFFF) + local.x + 4 * local.z, (location >> 16) + local.y);
                // Room was reserved for every triangle of the coarse voxel
                // and a little more; a list never passes it.
                uint room = VoxelTriCountBuffer[voxel.x + R * (voxel.y + R * voxel.z)] + OCTREE_CELL_SLACK;
                uint slot;
                InterlockedAdd(RWCellTriangleCountTexture[texel], 1u, slot);
                uint at = CellTriangleOffsetTexture.Load(int3(texel, 0)) + slot;
                if (slot < room && at < capacity) RWCellTriangleIndexBuffer[at] = id.x;
            }
}

// ---- compaction

groupshared uint CompactGroupTotal;
groupshared uint CompactGroupBase;

[numthreads(16, 4, 1)]
void CompactTriangleAllocationCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    if (thread.x == 0 && thread.y == 0) CompactGroupTotal = 0;
    GroupMemoryBarrierWithGroupSync();
    const uint2 texel = uint2((group.x % OCTREE_BRICKS_PER_ROW) * 16 + thread.x,
                              (group.x / OCTREE_BRICKS_PER_ROW) * 4 + thread.y);
    uint n = CellTriangleCountTexture.Load(int3(texel, 0));
    // A list never holds more than the room its brick reserved.
    const uint oldOffset = CellTriangleOffsetTexture.Load(int3(texel, 0));
    uint oldCapacity, stride;
    CellTriangleIndexBuffer.GetDimensions(oldCapacity, stride);
    n = oldOffset < oldCapacity ? min(n, oldCapacity - oldOffset) : 0;
    uint place = 0, ordinal = OCTREE_EMPTY;
    if (n > 0) {
        InterlockedAdd(CompactGroupTotal, n, place);
        InterlockedAdd(RWCounterBuffer[1], 1u, ordinal);
    }
    GroupMemoryBarrierWithGroupSync();
    if (thread.x == 0 && thread.y == 0) {
        uint base;
        InterlockedAdd(RWCounterBuffer[0], CompactGroupTotal, base);
        CompactGroupBase = base;
    }
    GroupMemoryBarrierWithGroupSync();
    const uint newOffset = CompactGroupBase + place;
    RWCellTriangleOffsetTexture[texel] = newOffset;
    if (n > 0) {
        RWCellPixelOffsetTexture[texel] = (ordinal % OCTREE_CELL_TEXTURE_WIDTH) | ((ordinal / OCTREE_CELL_TEXTURE_WIDTH) << 16);
        RWCellReversePixelOffsetTexture[uint2(ordinal % OCTREE_CELL_TEXTURE_WIDTH, ordinal / OCTREE_CELL_TEXTURE_WIDTH)] =
            texel.x | (texel.y << 16);
    } else {
        RWCellPixelOffsetTexture[texel] = OCTREE_EMPTY;
    }
    for (uint i = 0; i < n; ++i) RWCellTriangleIndexBuffer[newOffset + i] = CellTriangleIndexBuffer[oldOffset + i];
}

// ---- scene textures

[numthreads(8, 8, 1)]
void CopySceneTextureCS(uint3 id : SV_DispatchThreadID)
{
    uint width, height, slices;
    RWColourTextureArray.GetDimensions(width, height, slices);
    if (id.x >= width || id.y >= height) return;
    float2 uv = (float2(id.xy) + 0.5) / float2(width, height);
    // The slices hold the textures upside down, as the materials sample them.
    float4 colour = SliceMissing != 0 ? float4(1, 1, 1, 1)
                                      : ColourBuffer.SampleLevel(LinearClampSampler, float2(uv.x, 1.0 - uv.y), 0);
    RWColourTextureArray[uint3(id.xy, SliceIndex)] = colour;
}

// ---- metrics

[numthreads(1, 1, 1)]
void GenerateMetricsCS()
{
    RWMetricsBuffer[0] = SceneTriangleCount;
    RWMetricsBuffer[1] = CounterBuffer[0];
    RWMetricsBuffer[2] = CounterBuffer[1];
    RWMetricsBuffer[3] = CounterBuffer[2];
}

// OCTREE_WITHOUT_RANGE_PASSES leaves these two out, as an older copy of this
// effect a document carries would: the triangle passes then cover the grid.
#ifndef OCTREE_WITHOUT_RANGE_PASSES
technique11 MeasureTriangleRanges { pass P0 { SetComputeShader(CompileShader(cs_5_0, MeasureTriangleRangesCS())); } }
technique11 GenerateTriangleDispatchCall
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateTriangleDispatchCallCS())); }
}
#endif
technique11 RenderFilledCellGeometry { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountVoxelTrianglesCS())); } }
technique11 AllocateBricksTexture { pass P0 { SetComputeShader(CompileShader(cs_5_0, AllocateBricksCS())); } }
technique11 GenerateBrickCellDispatchCall
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateBrickCellDispatchCallCS())); }
}
technique11 RenderBrickMapGeometryTexture { pass P0 { SetComputeShader(CompileShader(cs_5_0, FillCellsCS())); } }
technique11 CompactTriangleAllocation
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, CompactTriangleAllocationCS())); }
}
technique11 CopySceneTexture { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopySceneTextureCS())); } }
technique11 GenerateMetrics { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateMetricsCS())); } }
