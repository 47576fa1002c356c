// Uniform grids of triangles sorted into cells with a histopyramid. Per cell
// counts are gathered, summed level by level into a pyramid (each coarser
// cell holds the sum of its eight children), turned into each cell's first
// slot from the top down (a cell starts where its parent starts, after its
// earlier siblings), and the triangles are then written at those slots.
// A triangle lands in every cell that its grid-space box overlaps.
//
// Pyramid levels live in one buffer, finest first: level l has
// (GRIDWIDTH >> l)^3 cells in x-fastest order.

struct RayGridTriangleRecord {
    uint m_words[20]; // v0, e1, e2, normal, three uvs, surface, leaf
};
struct RayGridCountWord { uint Value; };
struct RayGridPyramidWord { uint Value; };
struct RayGridPyramidCountWord { uint Value; };
struct RayGridOffsetWord { uint Value; };
struct RayGridOccupancyWord { uint Value; };
struct RayGridIndexWord { uint Value; };
struct RayGridOptimisedOccupancyWord { uint Value; };
struct RayGridOptimisedIndexWord { uint Value; };
struct RayGridCellOccupancyWord { uint Value; };
struct RayGridCellIndexWord { uint Value; };

StructuredBuffer<RayGridTriangleRecord> GridTriangles : TRIANGLEBUFFER;
float4x4 GridTransform : GRIDTRANSFORM;
uint GridWidth : GRIDWIDTH;
uint GridHeight : GRIDHEIGHT;
uint GridDepth : GRIDDEPTH;
uint SliceOffset : SLICEOFFSET;
uint PyramidLevel : PYRAMIDLEVEL;
uint BaseGridWidth : BASEGRIDWIDTH;
uint IndexCapacity : INDEXCAPACITY;

RWStructuredBuffer<RayGridCountWord> TriangleCountsOut : RWTRIANGLECOUNTBUFFER;
StructuredBuffer<RayGridCountWord> TriangleCounts : TRIANGLECOUNTBUFFER;
RWStructuredBuffer<RayGridPyramidWord> PyramidOut : RWCELLCOUNTBUFFER;
StructuredBuffer<RayGridPyramidCountWord> Pyramid : CELLCOUNTBUFFER;
RWStructuredBuffer<RayGridOffsetWord> OffsetsOut : RWCELLOFFSETTEXTURE;
StructuredBuffer<RayGridOffsetWord> Offsets : CELLOFFSETTEXTURE;
RWStructuredBuffer<RayGridOccupancyWord> OccupancyOut : RWCELLOCCUPYCOUNTBUFFER;
RWStructuredBuffer<RayGridIndexWord> CellIndicesOut : RWCELLINDEXBUFFER;
StructuredBuffer<RayGridCellOccupancyWord> Occupancy : CELLOCCUPYCOUNTBUFFER;
StructuredBuffer<RayGridCellIndexWord> CellIndices : CELLINDEXBUFFER;
RWStructuredBuffer<RayGridOptimisedOccupancyWord> OptimisedOccupancyOut : RWOPTIMISEDCELLOCCUPYCOUNTBUFFER;
RWStructuredBuffer<RayGridOptimisedIndexWord> OptimisedIndicesOut : RWOPTIMISEDCELLINDEXBUFFER;

uint RayGridTriangleCount()
{
    uint count, stride;
    GridTriangles.GetDimensions(count, stride);
    return count;
}

// The cells a triangle's grid-space box covers, clamped to the grid; false
// for a triangle outside it or with non-finite corners.
bool RayGridTriangleCells(uint index, out uint3 lo, out uint3 hi)
{
    lo = uint3(0, 0, 0);
    hi = uint3(0, 0, 0);
    RayGridTriangleRecord r = GridTriangles[index];
    float3 v0 = asfloat(uint3(r.m_words[0], r.m_words[1], r.m_words[2]));
    float3 v1 = v0 + asfloat(uint3(r.m_words[3], r.m_words[4], r.m_words[5]));
    float3 v2 = v0 + asfloat(uint3(r.m_words[6], r.m_words[7], r.m_words[8]));
    float3 g0 = mul(float4(v0, 1.0), GridTransform).xyz;
    float3 g1 = mul(float4(v1, 1.0), GridTransform).xyz;
    float3 g2 = mul(float4(v2, 1.0), GridTransform).xyz;
    float3 size = float3(GridWidth, GridHeight, GridDepth);
    float3 boxMin = min(min(g0, g1), g2) * size, boxMax = max(max(g0, g1), g2) * size;
    // NaN fails every comparison below.
    if (!(boxMax.x >= 0.0 && boxMax.y >= 0.0 && boxMax.z >= 0.0 && boxMin.x < size.x && boxMin.y < size.y &&
          boxMin.z < size.z))
        return false;
    lo = uint3(clamp(floor(boxMin), float3(0, 0, 0), size - 1.0));
    hi = uint3(clamp(floor(boxMax), float3(0, 0, 0), size - 1.0));
    return true;
}

uint RayGridCell(uint3 c) { return c.x + GridWidth * (c.y + GridHeight * c.z); }

[numthreads(64, 1, 1)]
void RenderTriangleCountsCS(uint3 id : SV_DispatchThreadID)
{
    uint3 lo, hi;
    if (id.x >= RayGridTriangleCount() || !RayGridTriangleCells(id.x, lo, hi)) return;
    for (uint z = lo.z; z <= hi.z; ++z)
        for (uint y = lo.y; y <= hi.y; ++y)
            for (uint x = lo.x; x <= hi.x; ++x) InterlockedAdd(TriangleCountsOut[RayGridCell(uint3(x, y, z))].Value, 1);
}

// Level offset of level l in the pyramid buffer.
uint RayGridLevelStart(uint level)
{
    uint start = 0;
    for (uint l = 0; l < level; ++l) {
        uint s = BaseGridWidth >> l;
        start += s * s * s;
    }
    return start;
}

// Copies the counts into the finest level.
[numthreads(64, 1, 1)]
void RenderHistopyramidCellCountsCS(uint3 id : SV_DispatchThreadID)
{
    uint cells = BaseGridWidth * BaseGridWidth * BaseGridWidth;
    if (id.x < cells) PyramidOut[id.x].Value = TriangleCounts[id.x].Value;
}

// Level PyramidLevel (of GridWidth cells a side) from the level below.
[numthreads(64, 1, 1)]
void HistopyramidCountDownCS(uint3 id : SV_DispatchThreadID)
{
    uint s = GridWidth;
    if (id.x >= s * s * s) return;
    uint3 c = uint3(id.x % s, (id.x / s) % s, id.x / (s * s));
    uint below = RayGridLevelStart(PyramidLevel - 1), fine = s * 2;
    uint sum = 0;
    for (uint k = 0; k < 8; ++k) {
        uint3 f = c * 2 + uint3(k & 1, (k >> 1) & 1, k >> 2);
        sum += PyramidOut[below + f.x + fine * (f.y + fine * f.z)].Value;
    }
    PyramidOut[RayGridLevelStart(PyramidLevel) + id.x].Value = sum;
}

// First slots of level PyramidLevel (GridWidth a side) from the level above;
// the top level starts at 0.
[numthreads(64, 1, 1)]
void HistopyramidCountUpCS(uint3 id : SV_DispatchThreadID)
{
    uint s = GridWidth;
    if (id.x >= s * s * s) return;
    uint start = RayGridLevelStart(PyramidLevel);
    if (s == 1) {
        OffsetsOut[start].Value = 0;
        return;
    }
    uint3 c = uint3(id.x % s, (id.x / s) % s, id.x / (s * s));
    uint3 parent = c / 2;
    uint p = s / 2;
    uint offset = OffsetsOut[RayGridLevelStart(PyramidLevel + 1) + parent.x + p * (parent.y + p * parent.z)].Value;
    uint mine = (c.x & 1) + 2 * (c.y & 1) + 4 * (c.z & 1);
    for (uint k = 0; k < mine; ++k) {
        uint3 f = parent * 2 + uint3(k & 1, (k >> 1) & 1, k >> 2);
        offset += Pyramid[start + f.x + s * (f.y + s * f.z)].Value;
    }
    OffsetsOut[start + id.x].Value = offset;
}

// Writes each triangle's index at its cells' slots; slots past the index
// buffer are dropped (the grid's owner sized it from the counts).
[numthreads(64, 1, 1)]
void FillCellIndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint3 lo, hi;
    if (id.x >= RayGridTriangleCount() || !RayGridTriangleCells(id.x, lo, hi)) return;
    for (uint z = lo.z; z <= hi.z; ++z)
        for (uint y = lo.y; y <= hi.y; ++y)
            for (uint x = lo.x; x <= hi.x; ++x) {
                uint cell = RayGridCell(uint3(x, y, z)), slot;
                InterlockedAdd(OccupancyOut[cell].Value, 1, slot);
                slot += Offsets[cell].Value;
                if (slot < IndexCapacity) CellIndicesOut[slot].Value = id.x;
            }
}

// The optimised form: six words per cell (first slot, count, then the
// cell's 2 x 2 x 2 neighbourhood total and three words kept zero) and each
// cell's list in ascending triangle order at its first slot.
[numthreads(4, 4, 4)]
void OptimiseTriangleCellsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= GridWidth || id.y >= GridHeight || id.z >= GridDepth) return;
    uint cell = RayGridCell(id);
    uint first = Offsets[cell].Value, count = Occupancy[cell].Value;
    uint block = 0;
    for (uint k = 0; k < 8; ++k) {
        uint3 n = min(id + uint3(k & 1, (k >> 1) & 1, k >> 2), uint3(GridWidth, GridHeight, GridDepth) - 1);
        block += Occupancy[RayGridCell(n)].Value;
    }
    OptimisedOccupancyOut[cell * 6 + 0].Value = first;
    OptimisedOccupancyOut[cell * 6 + 1].Value = count;
    OptimisedOccupancyOut[cell * 6 + 2].Value = block;
    OptimisedOccupancyOut[cell * 6 + 3].Value = 0;
    OptimisedOccupancyOut[cell * 6 + 4].Value = 0;
    OptimisedOccupancyOut[cell * 6 + 5].Value = 0;
    // Selection order: the k-th smallest index goes to slot first + k.
    uint last = 0;
    for (uint k = 0; k < count && first + k < IndexCapacity; ++k) {
        uint best = 0xFFFFFFFF;
        for (uint i = 0; i < count && first + i < IndexCapacity; ++i) {
            uint t = CellIndices[first + i].Value;
            if ((k == 0 || t > last) && t < best) best = t;
        }
        OptimisedIndicesOut[first + k].Value = best;
        last = best;
    }
}

technique11 RenderTriangleCounts { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderTriangleCountsCS())); } }
technique11 RenderHistopyramidCellCounts { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderHistopyramidCellCountsCS())); } }
technique11 HistopyramidCountDown { pass P0 { SetComputeShader(CompileShader(cs_5_0, HistopyramidCountDownCS())); } }
technique11 HistopyramidCountUp { pass P0 { SetComputeShader(CompileShader(cs_5_0, HistopyramidCountUpCS())); } }
technique11 FillCellIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, FillCellIndicesCS())); } }
technique11 OptimiseTriangleCells { pass P0 { SetComputeShader(CompileShader(cs_5_0, OptimiseTriangleCellsCS())); } }

// ---- the scene grid's triangles from a capture: captured records (96
// bytes, vertices already in grid space) into the grid's 80-byte records.
#include "TriangleOctreeDefs.h"

StructuredBuffer<TriangleDataRecord> CapturedTriangles : CAPTUREDTRIANGLEBUFFER;
RWStructuredBuffer<RayGridTriangleRecord> GridTrianglesOut : RWTRIANGLEBUFFER;
uint CapturedTriangleCount : CAPTUREDTRIANGLECOUNT;

void RayGridStore3(inout RayGridTriangleRecord r, uint at, float3 v)
{
    r.m_words[at] = asuint(v.x);
    r.m_words[at + 1] = asuint(v.y);
    r.m_words[at + 2] = asuint(v.z);
}

[numthreads(64, 1, 1)]
void CopyCapturedTrianglesCS(uint3 id : SV_DispatchThreadID)
{
    uint captured, outputs, stride;
    CapturedTriangles.GetDimensions(captured, stride);
    GridTrianglesOut.GetDimensions(outputs, stride);
    if (id.x >= min(min(captured, outputs), CapturedTriangleCount))
        return;
    TriangleData t = UnpackTriangleData(CapturedTriangles[id.x]);
    float3 e1 = t.m_v1 - t.m_v0, e2 = t.m_v2 - t.m_v0;
    float3 n1 = dot(e1, e1) > 0.0 ? normalize(e1) : e1, n2 = dot(e2, e2) > 0.0 ? normalize(e2) : e2;
    float3 n = cross(n1, n2);
    n = dot(n, n) > 0.0 ? normalize(n) : n;
    RayGridTriangleRecord r;
    RayGridStore3(r, 0, t.m_v0);
    RayGridStore3(r, 3, e1);
    RayGridStore3(r, 6, e2);
    RayGridStore3(r, 9, n);
    r.m_words[12] = asuint(t.m_uv0.x);
    r.m_words[13] = asuint(t.m_uv0.y);
    r.m_words[14] = asuint(t.m_uv1.x);
    r.m_words[15] = asuint(t.m_uv1.y);
    r.m_words[16] = asuint(t.m_uv2.x);
    r.m_words[17] = asuint(t.m_uv2.y);
    r.m_words[18] = t.m_materialIndex;
    r.m_words[19] = 0xFFFFFFFF;
    GridTrianglesOut[id.x] = r;
}

technique11 CopyCapturedTriangles { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyCapturedTrianglesCS())); } }
