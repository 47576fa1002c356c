// The point cache: surface points of the linked objects in a grid box, as
// the uber shader's "RenderGeneratePoints" appends them (PBGIPoint: grid
// x | y << 16, grid z | material << 16 | object << 24 in 16-bit fixed point,
// 10:10:10 colour, 10:10:10 world normal as n x 0.5 + 0.5).
//
// The count buffer (16 bytes) holds the point count in word 0, bounded by
// the point buffer's capacity, and the next free record in word 1, from
// which the hierarchy's aggregated points are numbered.
//
// Cells: a grid of GridResolution cells per axis. The cell passes sort the
// points by cell (a counting sort from the append order into the point
// buffer) and keep each cell's (offset, count). The hierarchy is a
// mipmapped volume of record indices: level 0 names, for each non-empty
// cell, an aggregated point with the mean light and normal of its points;
// each higher level one holding the maximum light of its eight children;
// 0 means empty. Light results are four half floats per record: red |
// green << 16, blue | alpha << 16.
//
// The cell and hierarchy passes follow the occupied cells, not the grid:
// counting appends each cell that receives its first point to level 0's
// list, and each hierarchy level appends the parents of its non-empty
// cells to the next level's list (the parent's entry is claimed with a
// mark that the next level overwrites). The lists (cells packed x | y << 8
// | z << 16, level L's run from its start, RWCellListCounts[L] of them)
// outlive the job: the next job zeroes the volumes through them, so every
// cell outside the lists reads 0 without a pass over the whole grid.
//
// Every index read from a buffer or texture is bounded by its size.
#include "DeferredLightingCommon.h"

float4x4 GridToWorld : GRIDTOWORLD;
float4x4 WorldToGrid : WORLDTOGRID;
float4x4 ViewProjection : VIEWPROJECTION;
uint DebugRenderLevel : DEBUGRENDERLEVEL;
float3 GridResolution : GRIDRESOLUTION;
uint NumPoints : NUMPOINTS;
uint CurrentHierarchyLevel : CURRENTHIERARCHYLEVEL;
uint3 CurrentLevelResolution : CURRENTLEVELRESOLUTION;
float4x4 RasteriserProjection : RASTERISERPROJ;
uint PointCapacity : POINTCAPACITY;

struct PointRecord { uint4 Value; };
struct LightRecord { uint2 Value; };
struct CountWord { uint Value; };
struct LightingPoint { uint4 Value; };

StructuredBuffer<PointRecord> PointBuffer : POINTBUFFER;
RWStructuredBuffer<PointRecord> RWPointBuffer : RWPOINTBUFFER;
ByteAddressBuffer PointCountBuffer : POINTCOUNTBUFFER;
RWByteAddressBuffer RWPointCountBuffer : RWPOINTCOUNTBUFFER;
RWStructuredBuffer<CountWord> RWPointCountElements : RWPOINTCOUNTELEMENTS;
ByteAddressBuffer AppendCount : APPENDCOUNTBUFFER;
StructuredBuffer<LightRecord> LightResultBuffer : LIGHTRESULTBUFFER;
RWStructuredBuffer<LightRecord> RWLightResultBuffer : RWLIGHTRESULTBUFFER;
RWStructuredBuffer<LightingPoint> RWLightingPoints : RWLIGHTINGPOINTBUFFER;
Texture3D<uint> CellCountBuffer : CELLCOUNTBUFFER;
RWTexture3D<uint> RWCellCountBuffer : RWCELLCOUNTBUFFER;
Texture3D<uint2> CellOffsetCountBuffer : CELLOFFSETCOUNTBUFFER;
RWTexture3D<uint2> RWCellOffsetCountBuffer : RWCELLOFFSETCOUNTBUFFER;
RWByteAddressBuffer RWCounterBuffer : RWCOUNTERBUFFER;
Texture3D<uint> HierarchyTexture : HIERARCHYTEXTURE;
RWTexture3D<uint> RWHierarchyTexture : RWHIERARCHYTEXTURE;
// The level below and the level above the one written, as views of their
// own levels of the same volume.
RWTexture3D<uint> RWHierarchyBelow : RWHIERARCHYBELOW;
RWTexture3D<uint> RWHierarchyParent : RWHIERARCHYPARENT;

RWStructuredBuffer<uint> RWCellList : RWCELLLIST;
RWStructuredBuffer<uint> RWCellListCounts : RWCELLLISTCOUNTS;
// The list read (one thread per entry) and the list appended to.
uint CellListLevel : CELLLISTLEVEL;
uint CellListStart : CELLLISTSTART;
uint CellListCapacity : CELLLISTCAPACITY;
uint AppendListStart : APPENDLISTSTART;
uint AppendListCapacity : APPENDLISTCAPACITY;
uint HasParentLevel : HASPARENTLEVEL;

BlendState NoBlend { BlendEnable[0] = FALSE; };
DepthStencilState DepthState { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
RasterizerState DefaultRasterState { CullMode = NONE; };

// ---- records

uint PointTotal()
{
    uint n, stride;
    PointBuffer.GetDimensions(n, stride);
    return min(PointCountBuffer.Load(0), n);
}

float3 PointGrid(uint4 p)
{
    return float3(p.x & 0xFFFF, p.x >> 16, p.y & 0xFFFF) / 65535.0 * 2.0 - 1.0;
}

float3 UnpackTriple(uint v) { return float3(v & 1023, (v >> 10) & 1023, (v >> 20) & 1023) / 1023.0; }
uint PackTriple(float3 v)
{
    const uint3 q = uint3(saturate(v) * 1023.0);
    return q.x | (q.y << 10) | (q.z << 20);
}
float3 PointNormal(uint4 p) { return UnpackTriple(p.w) * 2.0 - 1.0; }

uint2 PackLight(float4 c)
{
    return uint2(f32tof16(c.r) | (f32tof16(c.g) << 16), f32tof16(c.b) | (f32tof16(c.a) << 16));
}
float4 UnpackLight(uint2 v)
{
    return float4(f16tof32(v.x & 0xFFFF), f16tof32(v.x >> 16), f16tof32(v.y & 0xFFFF), f16tof32(v.y >> 16));
}

uint3 GridCells() { return uint3(clamp(GridResolution + 0.5, 1.0, 256.0)); }

uint3 CellOf(uint4 p)
{
    const uint3 r = GridCells();
    const uint3 q = uint3(p.x & 0xFFFF, p.x >> 16, p.y & 0xFFFF);
    return min(q * r / 65535u, r - 1);
}

uint LightCapacity()
{
    uint n, stride;
    RWLightResultBuffer.GetDimensions(n, stride);
    return n;
}

// ---- the count: the appended total, bounded by the capacity

[numthreads(1, 1, 1)]
void ClampPointCountCS()
{
    const uint count = min(AppendCount.Load(0), PointCapacity);
    RWPointCountBuffer.Store4(0, uint4(count, count, 0, 0));
    RWPointCountElements[0].Value = count;
}

// ---- cell lists

static const uint kClaimedCell = 0xFFFFFFFF;

uint PackCell(uint3 c) { return (c.x & 255) | ((c.y & 255) << 8) | ((c.z & 255) << 16); }
uint3 UnpackCell(uint v) { return uint3(v & 255, (v >> 8) & 255, (v >> 16) & 255); }

// Entry i of the list read; false past its end.
bool ListedCell(uint i, out uint3 cell)
{
    cell = uint3(0, 0, 0);
    uint n, stride;
    RWCellList.GetDimensions(n, stride);
    if (i >= min(RWCellListCounts[CellListLevel], CellListCapacity) || CellListStart + i >= n)
        return false;
    cell = UnpackCell(RWCellList[CellListStart + i]);
    return true;
}

// The cell onto the list appended to, as its next entry (level 0 appends
// to its own list, every other level to its parent's).
void AppendCell(uint level, uint3 cell)
{
    uint slot, n, stride;
    InterlockedAdd(RWCellListCounts[level], 1, slot);
    RWCellList.GetDimensions(n, stride);
    if (slot < AppendListCapacity && AppendListStart + slot < n)
        RWCellList[AppendListStart + slot] = PackCell(cell);
}

// The parent of a non-empty cell onto the next level's list, once.
void ClaimParent(uint3 cell)
{
    if (HasParentLevel == 0)
        return;
    const uint3 parent = cell >> 1;
    uint previous;
    InterlockedCompareExchange(RWHierarchyParent[parent], 0, kClaimedCell, previous);
    if (previous == 0)
        AppendCell(CellListLevel + 1, parent);
}

// The cells listed by the last job back to 0: level 0 in all three
// volumes, the levels above in the hierarchy.
[numthreads(256, 1, 1)]
void ClearListedCellsCS(uint3 id : SV_DispatchThreadID)
{
    uint3 cell;
    if (!ListedCell(id.x, cell) || any(cell >= GridCells()))
        return;
    RWCellCountBuffer[cell] = 0;
    RWCellOffsetCountBuffer[cell] = uint2(0, 0);
    RWHierarchyTexture[cell] = 0;
}

[numthreads(256, 1, 1)]
void ClearListedHierarchyCellsCS(uint3 id : SV_DispatchThreadID)
{
    uint3 cell;
    if (!ListedCell(id.x, cell) || any(cell >= max(CurrentLevelResolution, 1)))
        return;
    RWHierarchyTexture[cell] = 0;
}

// ---- cells

// A cell's first point lists the cell.
[numthreads(256, 1, 1)]
void CountPointsInCellsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= PointTotal())
        return;
    const uint3 cell = CellOf(PointBuffer[id.x].Value);
    uint previous;
    InterlockedAdd(RWCellCountBuffer[cell], 1, previous);
    if (previous == 0)
        AppendCell(0, cell);
}

// One thread per listed cell; the count goes back to 0 for the slots that
// AssignPointsToCells takes.
[numthreads(256, 1, 1)]
void GenerateCellOffsetsCS(uint3 id : SV_DispatchThreadID)
{
    uint3 cell;
    if (!ListedCell(id.x, cell) || any(cell >= GridCells()))
        return;
    const uint count = RWCellCountBuffer[cell];
    RWCellCountBuffer[cell] = 0;
    uint offset = 0;
    if (count > 0)
        RWCounterBuffer.InterlockedAdd(0, count, offset);
    RWCellOffsetCountBuffer[cell] = uint2(offset, count);
}

// PointBuffer is the appended order, RWPointBuffer the sorted one.
[numthreads(256, 1, 1)]
void AssignPointsToCellsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= PointTotal())
        return;
    const uint4 p = PointBuffer[id.x].Value;
    const uint3 cell = CellOf(p);
    uint slot;
    InterlockedAdd(RWCellCountBuffer[cell], 1, slot);
    const uint2 oc = CellOffsetCountBuffer[cell];
    uint n, stride;
    RWPointBuffer.GetDimensions(n, stride);
    const uint at = oc.x + min(slot, max(oc.y, 1) - 1);
    if (at < n)
        RWPointBuffer[at].Value = p;
}

// ---- hierarchy

// A new record after the points, or 0 when the buffers are full.
uint NewAggregatedPoint()
{
    uint index;
    RWPointCountBuffer.InterlockedAdd(4, 1, index);
    uint n, stride;
    RWPointBuffer.GetDimensions(n, stride);
    return index < min(n, LightCapacity()) ? index : 0;
}

uint4 AggregatedRecord(float3 grid, float3 colour, float3 normal)
{
    const uint3 q = uint3(saturate(grid * 0.5 + 0.5) * 65535.0);
    return uint4(q.x | (q.y << 16), q.z & 0xFFFF, PackTriple(colour), PackTriple(normal * 0.5 + 0.5));
}

// One thread per listed cell.
[numthreads(256, 1, 1)]
void GenerateHierarchyLevel0CS(uint3 id : SV_DispatchThreadID)
{
    uint3 cell;
    if (!ListedCell(id.x, cell) || any(cell >= GridCells()))
        return;
    const uint2 oc = CellOffsetCountBuffer[cell];
    uint total, stride;
    RWPointBuffer.GetDimensions(total, stride);
    const uint first = min(oc.x, total), last = min(oc.x + oc.y, min(total, RWPointCountBuffer.Load(0)));
    uint index = 0;
    if (last > first) {
        float3 light = 0, normal = 0, grid = 0, colour = 0;
        const uint lights = LightCapacity();
        for (uint i = first; i < last; ++i) {
            const uint4 p = RWPointBuffer[i].Value;
            light += i < lights ? max(UnpackLight(RWLightResultBuffer[i].Value).rgb, 0.0) : 0.0;
            normal += PointNormal(p);
            grid += PointGrid(p);
            colour += UnpackTriple(p.z);
        }
        const float k = 1.0 / float(last - first);
        index = NewAggregatedPoint();
        if (index != 0) {
            const float l = length(normal);
            RWPointBuffer[index].Value =
                    AggregatedRecord(grid * k, colour * k, l > 1e-6 ? normal / l : float3(0, 0, 0));
            RWLightResultBuffer[index].Value = PackLight(float4(light * k, 0.0));
        }
    }
    RWHierarchyTexture[cell] = index;
    if (index != 0)
        ClaimParent(cell);
}

// Level CurrentHierarchyLevel from the one below it, one thread per listed
// cell.
[numthreads(256, 1, 1)]
void GenerateHierarchyLevelCS(uint3 listed : SV_DispatchThreadID)
{
    const uint3 r = max(CurrentLevelResolution, 1);
    uint3 id;
    if (!ListedCell(listed.x, id) || any(id >= r))
        return;
    const uint below = CurrentHierarchyLevel - 1;
    const uint3 childCells = max(GridCells() >> below, 1);
    const uint lights = LightCapacity();
    float3 light = 0;
    bool found = false;
    [unroll] for (uint c = 0; c < 8; ++c) {
        const uint3 child = id * 2 + uint3(c & 1, (c >> 1) & 1, c >> 2);
        if (any(child >= childCells))
            continue;
        const uint h = RWHierarchyBelow[child];
        if (h == 0)
            continue;
        found = true;
        if (h < lights)
            light = max(light, UnpackLight(RWLightResultBuffer[h].Value).rgb);
    }
    uint index = 0;
    if (found) {
        index = NewAggregatedPoint();
        if (index != 0) {
            const float3 centre = (float3(id) + 0.5) / float3(r) * 2.0 - 1.0;
            RWPointBuffer[index].Value = AggregatedRecord(centre, saturate(light), float3(0, 0, 0));
            RWLightResultBuffer[index].Value = PackLight(float4(light, 1.0));
        }
    }
    RWHierarchyTexture[id] = index;
    if (index != 0)
        ClaimParent(id);
}

// Emissive light: the material's luminosity times the point's colour.
[numthreads(256, 1, 1)]
void ApplyLightColourPointsCS(uint3 id : SV_DispatchThreadID)
{
    uint n, stride;
    RWPointBuffer.GetDimensions(n, stride);
    if (id.x >= min(PointCountBuffer.Load(0), min(n, LightCapacity())))
        return;
    const uint4 p = RWPointBuffer[id.x].Value;
    const float3 colour = UnpackTriple(p.z);
    const float3 lit = max(UnpackLight(RWLightResultBuffer[id.x].Value).rgb, 0.0) +
                       colour * LoadMaterial((p.y >> 16) & 255).m_luminosity;
    RWPointBuffer[id.x].Value = uint4(p.xy, PackTriple(lit), p.w);
    RWLightResultBuffer[id.x].Value = PackLight(float4(lit, 1.0));
}

// The points as the deferred renderer lights them: world position in half
// floats, 8-bit colour, octahedral normal. Each point's light result starts
// at 0 here (records past the points are written whole by the hierarchy).
[numthreads(256, 1, 1)]
void PreparePointLightingCS(uint3 id : SV_DispatchThreadID)
{
    uint n, stride;
    RWLightingPoints.GetDimensions(n, stride);
    if (id.x >= min(PointTotal(), n))
        return;
    if (id.x < LightCapacity())
        RWLightResultBuffer[id.x].Value = uint2(0, 0);
    const uint4 p = PointBuffer[id.x].Value;
    const float3 world = mul(float4(PointGrid(p), 1.0), GridToWorld).xyz;
    const float3 normal = PointNormal(p);
    RWLightingPoints[id.x].Value = uint4(f32tof16(world.x) | (f32tof16(world.y) << 16), f32tof16(world.z),
                                         PackUnorm4(float4(UnpackTriple(p.z), 1.0)),
                                         PackNormal(dot(normal, normal) > 1e-12 ? normalize(normal) : float3(0, 0, 1)));
}

// ---- debug views

struct DebugVertex {
    float4 position : SV_Position;
    float4 colour : COLOR0;
};

DebugVertex VisualisePointsVS(uint id : SV_VertexID)
{
    DebugVertex o;
    uint n, stride;
    PointBuffer.GetDimensions(n, stride);
    const uint i = min(id, max(n, 1) - 1);
    const float3 world = mul(float4(PointGrid(PointBuffer[i].Value), 1.0), GridToWorld).xyz;
    o.position = mul(float4(world, 1.0), ViewProjection);
    o.position.z -= 0.00001;
    if (id >= PointCountBuffer.Load(0))
        o.position.x += 100000.0;
    LightResultBuffer.GetDimensions(n, stride);
    const float3 light = n > 0 ? UnpackLight(LightResultBuffer[min(i, n - 1)].Value).rgb : float3(0, 0, 0);
    o.colour = float4(light, 1.0) + 0.3;
    return o;
}

static const uint kBoxCorners[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};

DebugVertex VisualiseOctreeVS(uint id : SV_VertexID)
{
    DebugVertex o;
    const uint cell = id / 36;
    const uint corner = kBoxCorners[id % 36];
    const uint3 s = max(uint3(GridResolution) >> DebugRenderLevel, 1);
    const uint3 c = uint3(cell % s.x, (cell / s.x) % s.y, cell / (s.x * s.y));
    const float3 offset = float3(corner & 1, (corner >> 1) & 1, corner >> 2) * 2.0 - 1.0;
    uint w, h, d, levels;
    HierarchyTexture.GetDimensions(0, w, h, d, levels);
    const uint index = DebugRenderLevel < levels && all(c < s) ? HierarchyTexture.Load(int4(c, DebugRenderLevel)) : 0;
    const float3 grid = (float3(c) + offset * 0.5 + 0.5) / float3(s) * 2.0 - 1.0;
    o.position = mul(float4(mul(float4(grid, 1.0), GridToWorld).xyz, 1.0), ViewProjection);
    if (index == 0)
        o.position.x += 100000.0;
    uint n, stride;
    LightResultBuffer.GetDimensions(n, stride);
    o.colour = n > 0 ? UnpackLight(LightResultBuffer[min(index, n - 1)].Value) : float4(0, 0, 0, 0);
    return o;
}

float4 DebugPS(DebugVertex i) : SV_Target { return i.colour; }

technique11 CountPointsInCells { pass p0 { SetComputeShader(CompileShader(cs_5_0, CountPointsInCellsCS())); } }
technique11 GenerateCellOffsets { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellOffsetsCS())); } }
technique11 ClearListedCells { pass p0 { SetComputeShader(CompileShader(cs_5_0, ClearListedCellsCS())); } }
technique11 ClearListedHierarchyCells { pass p0 { SetComputeShader(CompileShader(cs_5_0, ClearListedHierarchyCellsCS())); } }
technique11 AssignPointsToCells { pass p0 { SetComputeShader(CompileShader(cs_5_0, AssignPointsToCellsCS())); } }
technique11 GenerateHierarchyLevel0 { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateHierarchyLevel0CS())); } }
technique11 GenerateHierarchyLevel { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateHierarchyLevelCS())); } }
technique11 ApplyLightColourPoints { pass p0 { SetComputeShader(CompileShader(cs_5_0, ApplyLightColourPointsCS())); } }
technique11 ClampPointCount { pass p0 { SetComputeShader(CompileShader(cs_5_0, ClampPointCountCS())); } }
technique11 PreparePointLighting { pass p0 { SetComputeShader(CompileShader(cs_5_0, PreparePointLightingCS())); } }

technique11 VisualisePoints
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, VisualisePointsVS()));
        SetPixelShader(CompileShader(ps_5_0, DebugPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 VisualiseOctree
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, VisualiseOctreeVS()));
        SetPixelShader(CompileShader(ps_5_0, DebugPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
