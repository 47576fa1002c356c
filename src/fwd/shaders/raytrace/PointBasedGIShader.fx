// Point-based global illumination: one bounce of diffuse light gathered from
// the lit points of a point cache.
//
// Each frame a sparse set of the layer's pixels become samples (one per
// 8 x 8 tile, cycling over four places, plus every even pixel on a crease).
// For each sample the point cache's cell hierarchy is rendered into a small
// hemispherical image, a micro-buffer of M x M texels seen from the
// surface through a 140 degree perspective: coarse cells far away are
// splatted as one texel, near cells are refined level by level down to
// their points. A texel is a 32-bit word, the closeness (0-255) in the top
// byte and the index of the point or aggregated point in the cache's light
// results in the low 24 bits; 0x00FFFFFF is empty. Texels are combined with
// an atomic maximum, so the closest surface wins.
//
// The mean of a micro-buffer's texels, each point's light weighted by its
// closeness, is the indirect light arriving at the sample. The sparse
// results of this frame and of the last four (reprojected), are spread over
// every sample slot of the layer by a weighted mean of the results within 8
// pixels whose surface plane the slot lies on, and added to its lighting.
//
// Every index read from a buffer or texture is bounded by its size.
#include "DeferredTileWork.fxh"

#define PBGI_EMPTY 0x00FFFFFFu
#define PBGI_MAX_COLLECTED 144
#define PBGI_SPREAD_RADIUS 8.0

float4x4 RasteriserProjection : RASTERISERPROJ;
uint MaxSamplesPerPass : MAXSAMPLESPERPASS;
uint SampleIndexOffset : SAMPLEINDEXOFFSET;
uint3 CurrentLevelResolution : CURRENTLEVELRESOLUTION;
uint2 NumOutputSamples : NUMOUTPUTSAMPLES;
uint OutputResolution : OUTPUTRESOLUTION;
float MaxDistance : MAXDISTANCE;
float RefineDistance : REFINEDISTANCE;
uint CurrentHierarchyLevel : CURRENTHIERARCHYLEVEL;
float3 DebugSamplePos : DEBUGSAMPLEPOS;
float3 DebugSampleDir : DEBUGSAMPLEDIR;
uint NumMultiViewsX : NUMMULTIVIEWSX;
uint NumMultiViewsY : NUMMULTIVIEWSY;
float2 MultiViewScale : MULTIEWVIEWSCALE;
float DirectIlluminationScale : DIRECTILLUMINATIONSCALE;
float IndirectIlluminationScale : INDIRECTILLUMINATIONSCALE;
uint DebugRenderLevel : DEBUGRENDERLEVEL;
float4x4 GridToWorld : GRIDTOWORLD;
float4x4 WorldToGrid : WORLDTOGRID;
float4x4 ViewProjection : VIEWPROJECTION;
float3 GridResolution : GRIDRESOLUTION;
uint NumPoints : NUMPOINTS;
float CurrentTime : CURRENTTIME;
uint MotionBufferEnabled : MOTIONBUFFERENABLED;
Texture2D MotionBuffer : MOTIONBUFFER;

// ---- records

struct PointRecord { uint4 Value; };
struct LightRecord { uint2 Value; };
// Rows tangent, bitangent, normal (each with -row . g) and (0, 0, 0, 1).
struct SampleTransform { float4 Row[4]; };
struct SampleInfo { uint2 Pixel; };
// 48 bytes: the result (alpha 1 once computed) at 0, the world position at
// 16, the world normal at 28, the pixel at 40 (as int bits).
struct SampleDataRecord {
    float4 Result;
    float4 PositionNormalX;
    float4 NormalYZPixel;
};
// The sample within its pass (x | y << 16), the cell (x | y << 8 | z << 16).
struct RefineCell { uint2 Value; };

StructuredBuffer<PointRecord> PointBuffer : POINTBUFFER;
ByteAddressBuffer PointCountBuffer : POINTCOUNTBUFFER;
StructuredBuffer<LightRecord> LightResultBuffer : LIGHTRESULTBUFFER;
Texture3D<uint> HierarchyTexture : HIERARCHYTEXTURE;
Texture3D<uint2> CellOffsetCountBuffer : CELLOFFSETCOUNTBUFFER;

RWStructuredBuffer<SampleInfo> RWSampleInfoBuffer : RWSAMPLEINFOBUFFER;
StructuredBuffer<SampleInfo> SampleInfoBuffer : SAMPLEINFOBUFFER;
RWStructuredBuffer<SampleTransform> RWSampleTransformBuffer : RWSAMPLETRANSFORMBUFFER;
StructuredBuffer<SampleTransform> SampleTransformBuffer : SAMPLETRANSFORMBUFFER;
RWStructuredBuffer<SampleDataRecord> RWSampleDataBuffer : RWSAMPLEDATABUFFER;
StructuredBuffer<SampleDataRecord> SampleDataBuffer : SAMPLEDATABUFFER;
ByteAddressBuffer SampleCountBuffer : SAMPLECOUNTBUFFER;

RWStructuredBuffer<RefineCell> RWRefineCellBuffer : RWREFINECELLBUFFER;
StructuredBuffer<RefineCell> RefineCellBuffer : REFINECELLBUFFER;
ByteAddressBuffer RefineCellCountBuffer : REFINECELLCOUNTBUFFER;

RWTexture2D<uint> RWResultTexture : RWRESULTTEXTURE;
Texture2D<uint> RasterTexture : RASTERTEXTURE;
RWTexture2D<float4> RWAoResultTexture : RWAORESULTTEXTURE;
Texture2D<float4> AoResultTexture : AORESULTTEXTURE;
RWTexture2D<float4> RWPrevPositionTexture : RWPREVPOSITIONTEXTURE;
Texture2D<float4> PrevPositionTexture : PREVPOSITIONTEXTURE;

// ---- decoding

float3 PbgiPointGrid(uint4 p) { return float3(p.x & 0xFFFF, p.x >> 16, p.y & 0xFFFF) / 65535.0 * 2.0 - 1.0; }
float3 PbgiPointNormal(uint4 p)
{
    return float3(p.w & 1023, (p.w >> 10) & 1023, (p.w >> 20) & 1023) / 1023.0 * 2.0 - 1.0;
}

// The light result of a record (red | green << 16, blue | alpha << 16).
float3 PbgiLight(uint index)
{
    uint n, stride;
    LightResultBuffer.GetDimensions(n, stride);
    if (index >= n)
        return float3(0, 0, 0);
    const uint2 v = LightResultBuffer[index].Value;
    return max(float3(f16tof32(v.x & 0xFFFF), f16tof32(v.x >> 16), f16tof32(v.y & 0xFFFF)), 0.0);
}

uint PbgiSampleCount()
{
    uint n, stride;
    SampleTransformBuffer.GetDimensions(n, stride);
    return min(SampleCountBuffer.Load(0), n);
}

float3 SampleWorldNormal(SampleDataRecord d) { return float3(d.PositionNormalX.w, d.NormalYZPixel.xy); }

// The sample space position of a grid position.
float3 ToSampleSpace(SampleTransform t, float3 grid)
{
    const float4 q = float4(grid, 1.0);
    return float3(dot(t.Row[0], q), dot(t.Row[1], q), dot(t.Row[2], q));
}

// ---- the layer's surfaces

uint2 LayerPixels() { return uint2(max(LayerSize, 1.0)); }

float LayerDepth(int2 p)
{
    return GBufferSamples > 1 ? DepthBufferMS.Load(p, 0).r : DepthBuffer.Load(int3(p, 0)).r;
}

float3 LayerNormal(int2 p)
{
    const float3 v = GBufferSamples > 1 ? NormalBufferMS.Load(p, 0).xyz : NormalBuffer.Load(int3(p, 0)).xyz;
    const float3 w = mul(float4(v, 0.0), ViewInverse).xyz;
    return dot(w, w) > 1e-12 ? normalize(w) : float3(0, 0, 0);
}

float3 LayerNormalClamped(int2 p) { return LayerNormal(clamp(p, int2(0, 0), int2(LayerPixels()) - 1)); }

// ---- the active tiles

[numthreads(64, 1, 1)]
void AnalyseTilesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= WorkRecordCount())
        return;
    ActiveTileWord w;
    w.Value = id.x;
    ActiveTilesOut.Append(w);
}

// ---- last frame's results, carried along the motion

// Per pixel of a listed tile: last frame's result where the pixel's
// surface lies on last frame's plane at the place it came from, its weight
// less 0.1.
[numthreads(8, 8, 1)]
void ReprojectAmbientOcclusionCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint record;
    if (!WorkActiveRecord(group.x, record) || record >= WorkRecordCount())
        return;
    const int2 p = int2(WorkTileOrigin(record) + thread.xy);
    const uint2 size = LayerPixels();
    if (any(uint2(p) >= size))
        return;
    const float depth = LayerDepth(p);
    if (!(depth < 1.0))
        return;
    const float3 position = WorldPosition(float2(p) + 0.5, depth);
    float2 motion = float2(0, 0);
    if (MotionBufferEnabled)
        motion = MotionBuffer.Load(int3(p, 0)).xy * float2(0.5, -0.5) * float2(size);
    const int2 from = int2(floor(float2(p) + 0.5 - motion));
    if (any(from < 0) || any(from >= int2(size)))
        return;
    const float4 plane = PrevPositionTexture.Load(int3(from, 0));
    const float4 old = AoResultTexture.Load(int3(from, 0));
    if (max(1.0 - abs(dot(plane.xyz, position) - plane.w) * 5.0, 0.0) > 0.5 && old.a - 0.1 > 0.001)
        RWAoResultTexture[p] = float4(old.rgb, old.a - 0.1);
}

// ---- samples

// Per pixel of a listed tile: the pixel's plane, and the pixel as a sample
// when it lies on a crease (even pixels only) or on its tile's place of
// this frame.
[numthreads(8, 8, 1)]
void GenerateAmbientOcclusionSamplesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint record;
    if (!WorkActiveRecord(group.x, record) || record >= WorkRecordCount())
        return;
    const int2 p = int2(WorkTileOrigin(record) + thread.xy);
    if (any(uint2(p) >= LayerPixels()))
        return;
    const float depth = LayerDepth(p);
    const float3 n = LayerNormal(p);
    if (!(depth < 1.0) || dot(n, n) < 0.5)
        return;
    const float3 position = WorldPosition(float2(p) + 0.5, depth);
    RWPrevPositionTexture[p] = float4(n, dot(n, position));

    const bool crease = dot(n, LayerNormalClamped(p + int2(2, 0))) < 0.9 ||
                        dot(n, LayerNormalClamped(p - int2(2, 0))) < 0.9 ||
                        dot(n, LayerNormalClamped(p + int2(0, 2))) < 0.9 ||
                        dot(n, LayerNormalClamped(p - int2(0, 2))) < 0.9;
    const uint2 place = uint2(SampleIndexOffset & 1, (SampleIndexOffset >> 1) & 1) * 4;
    const bool regular = all(thread.xy == place);
    if (!regular && !(crease && ((p.x | p.y) & 1) == 0))
        return;

    const float3 g = mul(float4(position - 0.005 * n, 1.0), WorldToGrid).xyz;
    const float3 gm = mul(float4(n, 0.0), WorldToGrid).xyz;
    const float3 m = dot(gm, gm) > 1e-20 ? normalize(gm) : float3(0, 0, 1);
    const float3 up = m.y * m.y > 0.9801 ? float3(0, 0, 1) : float3(0, -1, 0);
    const float3 t = normalize(cross(m, up));
    const float3 b = normalize(cross(m, t));

    uint slots, stride;
    RWSampleInfoBuffer.GetDimensions(slots, stride);
    const uint index = RWSampleInfoBuffer.IncrementCounter();
    if (index >= slots)
        return;
    RWSampleInfoBuffer[index].Pixel = uint2(p);
    SampleTransform st;
    st.Row[0] = float4(t, -dot(t, g));
    st.Row[1] = float4(b, -dot(b, g));
    st.Row[2] = float4(m, -dot(m, g));
    st.Row[3] = float4(0, 0, 0, 1);
    RWSampleTransformBuffer[index] = st;
    SampleDataRecord d;
    d.Result = float4(0, 0, 0, 0);
    d.PositionNormalX = float4(position, n.x);
    d.NormalYZPixel = float4(n.yz, asfloat(p.x), asfloat(p.y));
    RWSampleDataBuffer[index] = d;
}

// One sample at DEBUGSAMPLEPOS looking along DEBUGSAMPLEDIR, with its
// transform and its record.
[numthreads(1, 1, 1)]
void GenerateDebugSamplesCS()
{
    const float3 g = mul(float4(DebugSamplePos, 1.0), WorldToGrid).xyz;
    const float3 gm = mul(float4(DebugSampleDir, 0.0), WorldToGrid).xyz;
    const float3 m = dot(gm, gm) > 1e-20 ? normalize(gm) : float3(0, 0, 1);
    const float3 up = m.y * m.y > 0.9801 ? float3(0, 0, 1) : float3(0, -1, 0);
    const float3 t = normalize(cross(m, up));
    const float3 b = normalize(cross(m, t));
    uint slots, stride;
    RWSampleInfoBuffer.GetDimensions(slots, stride);
    const uint index = RWSampleInfoBuffer.IncrementCounter();
    if (index >= slots)
        return;
    RWSampleInfoBuffer[index].Pixel = uint2(0, 0);
    // Its record, whose normal the points' facing test reads.
    uint records;
    RWSampleDataBuffer.GetDimensions(records, stride);
    if (index < records) {
        const float3 n = dot(DebugSampleDir, DebugSampleDir) > 1e-20 ? normalize(DebugSampleDir) : float3(0, 0, 1);
        SampleDataRecord d;
        d.Result = float4(0, 0, 0, 0);
        d.PositionNormalX = float4(DebugSamplePos, n.x);
        d.NormalYZPixel = float4(n.yz, asfloat(0u), asfloat(0u));
        RWSampleDataBuffer[index] = d;
    }
    SampleTransform st;
    st.Row[0] = float4(t, -dot(t, g));
    st.Row[1] = float4(b, -dot(b, g));
    st.Row[2] = float4(m, -dot(m, g));
    st.Row[3] = float4(0, 0, 0, 1);
    RWSampleTransformBuffer[index] = st;
}

// One thread per sample of an earlier frame: its result at the pixel it
// lands on now, where the surface there is still the same.
[numthreads(64, 1, 1)]
void ProjectSamplesCS(uint3 id : SV_DispatchThreadID)
{
    uint n, stride;
    SampleDataBuffer.GetDimensions(n, stride);
    if (id.x >= min(SampleCountBuffer.Load(0), n))
        return;
    const SampleDataRecord d = SampleDataBuffer[id.x];
    if (!(d.Result.a > 0.001))
        return;
    const float3 position = d.PositionNormalX.xyz;
    const float4 clip = mul(float4(position, 1.0), ViewProjection);
    if (!(clip.w > 1e-6))
        return;
    const float2 ndc = clip.xy / clip.w;
    const uint2 size = LayerPixels();
    const float2 at = float2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5) * float2(size);
    if (any(at < 0.0) || any(at >= float2(size)))
        return;
    const int2 p = int2(at);
    const float4 plane = PrevPositionTexture.Load(int3(p, 0));
    if (abs(dot(plane.xyz, position) - plane.w) < 0.01 && dot(plane.xyz, SampleWorldNormal(d)) > 0.9)
        RWAoResultTexture[p] = d.Result;
}

// ---- micro-buffers

uint MicroEdge() { return clamp(OutputResolution, 1u, 64u); }

// The sample of a pass's tile, or false beyond the pass or the frame.
bool PassSample(uint2 tile, out uint sample)
{
    const uint local = tile.y * max(NumOutputSamples.x, 1u) + tile.x;
    sample = SampleIndexOffset + local;
    return all(tile < NumOutputSamples) && local < MaxSamplesPerPass && sample < PbgiSampleCount();
}

// The passes over a pass's samples run one group per sample the pass
// holds, in a row: group x is the pass's sample x, whose tile lies x mod
// nx across and x / nx down. "CountPassGroups" writes how many groups that
// is (the samples past SAMPLEINDEXOFFSET, at most the pass's room) for the
// indirect dispatch, so that passes never launch groups for empty tiles.
uint2 PassTile(uint3 group)
{
    const uint nx = max(NumOutputSamples.x, 1u);
    return uint2(group.x % nx, group.x / nx);
}

RWByteAddressBuffer PassGroupCountOut : RWPASSGROUPCOUNTBUFFER;

[numthreads(1, 1, 1)]
void CountPassGroupsCS()
{
    const uint count = PbgiSampleCount();
    const uint room = min(MaxSamplesPerPass, NumOutputSamples.x * NumOutputSamples.y);
    PassGroupCountOut.Store(0, count > SampleIndexOffset ? min(count - SampleIndexOffset, room) : 0u);
}

// One group per sample of the pass: its M x M texels emptied before the
// levels draw into them. Every pass over the micro-buffers stays within
// its samples' tiles, so the texels of no sample are never read.
[numthreads(64, 1, 1)]
void ClearMicroBuffersCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    const uint2 tile = PassTile(group);
    uint sample;
    if (!PassSample(tile, sample))
        return;
    uint w, h;
    RWResultTexture.GetDimensions(w, h);
    const uint edge = MicroEdge();
    for (uint k = gi; k < edge * edge; k += 64) {
        const uint2 id = tile * edge + uint2(k % edge, k / edge);
        if (all(id < uint2(w, h)))
            RWResultTexture[id] = PBGI_EMPTY;
    }
}

// A square of `span` texels about the texel under ndc, within the tile.
void Splat(uint2 tile, float2 ndc, uint value, uint span = 1)
{
    const int edge = int(MicroEdge());
    const int2 centre = int2(saturate(ndc * 0.5 + 0.5) * float(edge - 1));
    const int2 first = clamp(centre - int(span - 1) / 2, 0, edge - 1);
    const int2 last = clamp(first + int(span) - 1, 0, edge - 1);
    uint w, h;
    RWResultTexture.GetDimensions(w, h);
    for (int y = first.y; y <= last.y; ++y)
        for (int x = first.x; x <= last.x; ++x) {
            const uint2 texel = tile * uint(edge) + uint2(x, y);
            if (all(texel < uint2(w, h)))
                InterlockedMax(RWResultTexture[texel], value);
        }
}

// The closeness byte of a depth along the sample's normal, in place.
uint PointCloseness(float z) { return uint(255.0 * (1.0 - saturate(z / max(MaxDistance, 1e-6)))) << 24; }

uint HierarchyEntry(uint3 cell, uint level)
{
    uint w, h, d, levels;
    HierarchyTexture.GetDimensions(0, w, h, d, levels);
    if (level >= levels)
        return 0;
    const uint3 r = max(uint3(w, h, d) >> level, 1u);
    return all(cell < r) ? HierarchyTexture.Load(int4(cell, level)) : 0u;
}

// A cell of the current level seen from a sample: culled, refined (appended
// to the next list) or splatted as one texel.
void VisitCell(uint2 tile, SampleTransform t, uint3 cell)
{
    const uint index = HierarchyEntry(cell, CurrentHierarchyLevel);
    if (index == 0 || index >= PBGI_EMPTY)
        return;
    const float3 r = float3(max(CurrentLevelResolution, 1u));
    const float3 lo = float3(cell) / r * 2.0 - 1.0;
    const float3 hi = float3(cell + 1) / r * 2.0 - 1.0;
    // Culled when every corner is outside one of the six planes.
    uint outside[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    [unroll] for (uint k = 0; k < 8; ++k) {
        const float3 corner = float3(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z);
        const float4 c = mul(float4(ToSampleSpace(t, corner), 1.0), RasteriserProjection);
        const uint bit = 1u << k;
        outside[0] &= c.x < -c.w ? 0xFF : ~bit;
        outside[1] &= c.x > c.w ? 0xFF : ~bit;
        outside[2] &= c.y < -c.w ? 0xFF : ~bit;
        outside[3] &= c.y > c.w ? 0xFF : ~bit;
        outside[4] &= c.z < 0.0 ? 0xFF : ~bit;
        outside[5] &= c.z > c.w ? 0xFF : ~bit;
    }
    [unroll] for (uint s = 0; s < 6; ++s)
        if (outside[s] == 0xFF)
            return;
    const float3 centre = ToSampleSpace(t, (lo + hi) * 0.5);
    const float4 clip = mul(float4(centre, 1.0), RasteriserProjection);
    const float d = length(centre);
    // The cell's edge in texels: the clip rows of grid space against half a
    // cell, over the centre's depth.
    const float3 halfCell = 1.0 / r;
    float extent = 0.0;
    [unroll] for (uint a = 0; a < 3; ++a) {
        const float3 row = t.Row[0].xyz * RasteriserProjection[0][a] + t.Row[1].xyz * RasteriserProjection[1][a] +
                           t.Row[2].xyz * RasteriserProjection[2][a];
        extent = max(extent, dot(abs(row), halfCell));
    }
    const float size = float(MicroEdge() - 1) * extent / max(clip.w, 0.0001);
    if ((d < RefineDistance || centre.z < 0.0) && size > 1.0) {
        uint slots, stride;
        RWRefineCellBuffer.GetDimensions(slots, stride);
        const uint entry = RWRefineCellBuffer.IncrementCounter();
        if (entry < slots) {
            RefineCell rc;
            rc.Value = uint2(tile.x | (tile.y << 16), cell.x | (cell.y << 8) | (cell.z << 16));
            RWRefineCellBuffer[entry] = rc;
            return;
        }
        // A full list: the cell stands for its contents.
    }
    if (!(clip.w > 0.0))
        return;
    // Closeness by depth along the normal, as the points have it, so that
    // cells and points in one texel are ordered alike.
    // A cell wider than a texel covers as many as it spans (up to 4 x 4).
    Splat(tile, clip.xy / clip.w, PointCloseness(centre.z) | index, uint(clamp(size, 1.0, 4.0)));
}

// The coarsest level: one group per sample, its threads over every cell.
#define PBGI_TOP_CELLS 512
groupshared uint g_topCells[PBGI_TOP_CELLS];
groupshared uint g_topCellCount;

[numthreads(64, 1, 1)]
void RasteriseCells0CS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    const uint2 tile = PassTile(group);
    uint sample;
    if (!PassSample(tile, sample))
        return;
    const SampleTransform t = SampleTransformBuffer[sample];
    const uint3 r = clamp(CurrentLevelResolution, 1u, 256u);
    const uint cells = r.x * r.y * r.z;
    if (cells > PBGI_TOP_CELLS) {
        for (uint c = thread.x; c < cells; c += 64)
            VisitCell(tile, t, uint3(c % r.x, (c / r.x) % r.y, c / (r.x * r.y)));
        return;
    }
    // The level's occupied cells first, then the threads over those alone:
    // lanes run in step, so an empty cell inside the visiting loop would
    // cost a visit whenever a neighbouring lane's cell is occupied.
    if (thread.x == 0)
        g_topCellCount = 0;
    GroupMemoryBarrierWithGroupSync();
    for (uint c = thread.x; c < cells; c += 64) {
        const uint index = HierarchyEntry(uint3(c % r.x, (c / r.x) % r.y, c / (r.x * r.y)), CurrentHierarchyLevel);
        if (index != 0 && index < PBGI_EMPTY) {
            uint slot;
            InterlockedAdd(g_topCellCount, 1u, slot);
            g_topCells[slot] = c;
        }
    }
    GroupMemoryBarrierWithGroupSync();
    const uint occupied = g_topCellCount;
    for (uint i = thread.x; i < occupied; i += 64) {
        const uint c = g_topCells[i];
        VisitCell(tile, t, uint3(c % r.x, (c / r.x) % r.y, c / (r.x * r.y)));
    }
}

bool RefineEntry(uint id, out uint2 tile, out uint3 cell, out SampleTransform t)
{
    uint n, stride;
    RefineCellBuffer.GetDimensions(n, stride);
    tile = uint2(0, 0);
    cell = uint3(0, 0, 0);
    if (id >= min(RefineCellCountBuffer.Load(0), n))
        return false;
    const uint2 v = RefineCellBuffer[id].Value;
    tile = uint2(v.x & 0xFFFF, v.x >> 16);
    cell = uint3(v.y & 255, (v.y >> 8) & 255, (v.y >> 16) & 255);
    uint sample;
    if (!PassSample(tile, sample))
        return false;
    t = SampleTransformBuffer[sample];
    return true;
}

// One thread per refined cell of the level above: its eight children.
[numthreads(256, 1, 1)]
void RasteriseCellsCS(uint3 id : SV_DispatchThreadID)
{
    uint2 tile;
    uint3 cell;
    SampleTransform t;
    if (!RefineEntry(id.x, tile, cell, t))
        return;
    // The occupied children first, then a loop over them alone (see
    // RasteriseCells0), in the same order.
    uint children = 0;
    for (uint k = 0; k < 8; ++k) {
        const uint index = HierarchyEntry(cell * 2 + uint3(k & 1, (k >> 1) & 1, k >> 2), CurrentHierarchyLevel);
        if (index != 0 && index < PBGI_EMPTY)
            children |= 1u << k;
    }
    [loop] while (children != 0) {
        const uint k = firstbitlow(children);
        children &= children - 1;
        VisitCell(tile, t, cell * 2 + uint3(k & 1, (k >> 1) & 1, k >> 2));
    }
}

// One thread per refined finest cell: its points that face the sample.
[numthreads(64, 1, 1)]
void RasteriseCellPointsCS(uint3 id : SV_DispatchThreadID)
{
    uint2 tile;
    uint3 cell;
    SampleTransform t;
    if (!RefineEntry(id.x, tile, cell, t))
        return;
    uint sample;
    PassSample(tile, sample);
    uint n, stride;
    RWSampleDataBuffer.GetDimensions(n, stride);
    const float3 normal = sample < n ? SampleWorldNormal(RWSampleDataBuffer[sample]) : float3(0, 0, 0);
    uint w, h, d;
    CellOffsetCountBuffer.GetDimensions(w, h, d);
    if (any(cell >= uint3(w, h, d)))
        return;
    const uint2 oc = CellOffsetCountBuffer.Load(int4(cell, 0));
    uint points;
    PointBuffer.GetDimensions(points, stride);
    const uint last = min(oc.x + min(oc.y, 4096u), min(points, PointCountBuffer.Load(0)));
    const float x = max(MaxDistance, 1e-6);
    for (uint i = oc.x; i < last && i < PBGI_EMPTY; ++i) {
        const uint4 p = PointBuffer[i].Value;
        if (!(dot(PbgiPointNormal(p), normal) < 0.001))
            continue;
        const float3 s = ToSampleSpace(t, PbgiPointGrid(p));
        const float4 clip = mul(float4(s, 1.0), RasteriserProjection);
        if (!(clip.w > 0.0) || !(s.z > 0.0001 && s.z < x))
            continue;
        const float2 ndc = clip.xy / clip.w;
        if (any(abs(ndc) >= 1.0))
            continue;
        Splat(tile, ndc, PointCloseness(s.z) | i);
    }
}

uint MicroWeight(uint v) { return v >> 24; }

// One thread per texel: a weak texel with more than two strong neighbours
// in its tile takes the strongest of itself and them.
[numthreads(64, 1, 1)]
void DilateAoSamplesCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    const uint2 tile = PassTile(group);
    uint sample;
    if (!PassSample(tile, sample))
        return;
    uint w, h;
    RasterTexture.GetDimensions(w, h);
    const uint edge = MicroEdge();
    const int2 tileOrigin = int2(tile * edge);
    for (uint k = gi; k < edge * edge; k += 64) {
        const uint2 id = tile * edge + uint2(k % edge, k / edge);
        if (any(id >= uint2(w, h)))
            continue;
        const uint own = RasterTexture.Load(int3(id, 0));
        uint value = own;
        if (MicroWeight(own) < 100) {
            uint strong = 0, best = own;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int2 q = int2(id) + int2(dx, dy);
                    if ((dx == 0 && dy == 0) || any(q < tileOrigin) || any(q >= tileOrigin + int(edge)))
                        continue;
                    const uint v = RasterTexture.Load(int3(q, 0));
                    if (MicroWeight(v) > 100) {
                        ++strong;
                        best = max(best, v);
                    }
                }
            if (strong > 2)
                value = best;
        }
        RWResultTexture[id] = value;
    }
}

groupshared uint g_reduceSum[3];

// One group per sample: the mean over its M x M texels of each point's
// light times the square of its closeness (x 1.2, at most 1); empty texels
// count as black. The threads' sums go into group memory as fixed point
// (1 / 65536), each already divided by M x M so that a bright image stays
// clear of the integers' range.
[numthreads(64, 1, 1)]
void ReduceAoSamplesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    const uint2 tile = PassTile(group);
    uint sample;
    const bool active = PassSample(tile, sample);
    if (thread.x < 3)
        g_reduceSum[thread.x] = 0;
    GroupMemoryBarrierWithGroupSync();
    const uint edge = MicroEdge();
    if (active) {
        float3 sum = float3(0, 0, 0);
        for (uint k = thread.x; k < edge * edge; k += 64) {
            const uint2 texel = uint2(k % edge, k / edge);
            const uint v = RasterTexture.Load(int3(tile * edge + texel, 0));
            if (v == PBGI_EMPTY)
                continue;
            const float w = min(float(MicroWeight(v)) * 1.2 / 255.0, 1.0);
            sum += min(PbgiLight(v & PBGI_EMPTY), 1000.0) * (w * w);
        }
        const uint3 fixed = uint3(sum / float(edge * edge) * 65536.0 + 0.5);
        uint previous;
        InterlockedAdd(g_reduceSum[0], fixed.x, previous);
        InterlockedAdd(g_reduceSum[1], fixed.y, previous);
        InterlockedAdd(g_reduceSum[2], fixed.z, previous);
    }
    GroupMemoryBarrierWithGroupSync();
    if (!active || thread.x != 0)
        return;
    const float4 result = float4(float3(g_reduceSum[0], g_reduceSum[1], g_reduceSum[2]) / 65536.0, 1.0);
    uint n, stride;
    RWSampleDataBuffer.GetDimensions(n, stride);
    if (sample < n) {
        SampleDataRecord d = RWSampleDataBuffer[sample];
        d.Result = result;
        RWSampleDataBuffer[sample] = d;
    }
    SampleInfoBuffer.GetDimensions(n, stride);
    if (sample >= n)
        return;
    const uint2 p = SampleInfoBuffer[sample].Pixel;
    uint w, h;
    RWAoResultTexture.GetDimensions(w, h);
    if (all(p < uint2(w, h)))
        RWAoResultTexture[p] = result;
}

// ---- spreading the results over the layer

struct CollectedResult {
    float4 result;
    float4 plane;
    float2 pixel;
};
groupshared CollectedResult g_collected[PBGI_MAX_COLLECTED];
groupshared uint g_collectedCount;

// One group per listed tile: the results around it (the tile and 8 pixels
// on each side), then for every sample slot of the tile the weighted mean
// of those within 8 pixels on its plane, added to its light. A slot without
// any result near gets nothing.
[numthreads(8, 8, 1)]
void EvaluateAmbientOcclusionCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID, uint gi : SV_GroupIndex)
{
    uint record;
    const bool listed = WorkActiveRecord(group.x, record) && record < WorkRecordCount();
    if (gi == 0)
        g_collectedCount = 0;
    GroupMemoryBarrierWithGroupSync();
    const uint2 size = LayerPixels();
    const int2 origin = listed ? int2(WorkTileOrigin(record)) : int2(0, 0);
    if (listed) {
        for (uint k = gi; k < 24 * 24; k += 64) {
            const int2 q = origin - 8 + int2(k % 24, k / 24);
            if (any(q < 0) || any(q >= int2(size)))
                continue;
            const float4 result = AoResultTexture.Load(int3(q, 0));
            if (!(result.a > 0.001))
                continue;
            uint slot;
            InterlockedAdd(g_collectedCount, 1, slot);
            if (slot < PBGI_MAX_COLLECTED) {
                g_collected[slot].result = result;
                g_collected[slot].plane = PrevPositionTexture.Load(int3(q, 0));
                g_collected[slot].pixel = float2(q);
            }
        }
    }
    GroupMemoryBarrierWithGroupSync();
    if (!listed)
        return;
    const uint2 pixel = uint2(origin) + thread.xy;
    const uint collected = min(g_collectedCount, PBGI_MAX_COLLECTED);
    const uint2 slots = WorkPixelSlots(record, thread.y * 8 + thread.x);
    uint surfaces, stride;
    WorkSurfaces.GetDimensions(surfaces, stride);
    for (uint s = 0; s < slots.y; ++s) {
        const uint slot = slots.x + s;
        if (slot >= surfaces)
            break;
        const uint4 v = WorkSurfaces[slot].Value;
        if (!(asfloat(v.x) < 1.0))
            continue;
        const DecodedSurface d = DecodeSurface(v, pixel);
        float3 sum = float3(0, 0, 0);
        float weights = 0.0;
        for (uint e = 0; e < collected; ++e) {
            const CollectedResult c = g_collected[e];
            const float distance = length(c.pixel - float2(pixel));
            if (distance > PBGI_SPREAD_RADIUS)
                continue;
            const float onPlane = max(1.0 - abs(dot(c.plane.xyz, d.s.position) - c.plane.w) * 125.0, 0.0);
            const float w = c.result.a * (onPlane * saturate(dot(c.plane.xyz, d.s.normal)) + 0.0002) /
                            (distance + 0.001);
            sum += c.result.rgb * w;
            weights += w;
        }
        if (!(weights > 0.0))
            continue;
        const float3 light = sum / weights;
        const uint2 packed = WorkLighting[slot].Value;
        const uint2 added = PackLighting(UnpackLighting(packed) + max(light, 0.0));
        WorkLighting[slot].Value = uint2(added.x, (added.y & 0xFFFFu) | (packed.y & 0xFFFF0000u));
    }
}

// ---- debug views

struct PbgiDebugVertex {
    float4 position : SV_Position;
    float4 colour : COLOR0;
};

// The four halves of a light result record (zero past the buffer).
float4 PbgiLightRecord(uint index)
{
    uint n, stride;
    LightResultBuffer.GetDimensions(n, stride);
    const uint2 v = index < n ? LightResultBuffer[index].Value : uint2(0, 0);
    return float4(f16tof32(v.x & 0xFFFF), f16tof32(v.x >> 16), f16tof32(v.y & 0xFFFF), f16tof32(v.y >> 16));
}

// The point view: one vertex per point (drawn for the cache's count), its
// light + 0.3; vertices past the count fall outside the view.
PbgiDebugVertex VisualisePointsVS(uint id : SV_VertexID)
{
    PbgiDebugVertex o;
    uint n, stride;
    PointBuffer.GetDimensions(n, stride);
    const uint i = min(id, max(n, 1u) - 1);
    const float3 world = mul(float4(PbgiPointGrid(PointBuffer[i].Value), 1.0), GridToWorld).xyz;
    o.position = mul(float4(world, 1.0), ViewProjection);
    o.position.z -= 0.00001;
    if (id >= PointCountBuffer.Load(0))
        o.position.x += 100000.0;
    o.colour = float4(PbgiLight(i), 1.0) + 0.3;
    return o;
}

// The octree view: 36 corners (the 12 triangles of a box) per cell of
// level DEBUGRENDERLEVEL; empty cells fall outside the view, the others
// take their aggregated point's light.
static const uint kPbgiBoxCorners[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                         2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};

PbgiDebugVertex VisualiseOctreeVS(uint id : SV_VertexID)
{
    PbgiDebugVertex o;
    const uint3 s = max(uint3(GridResolution) >> DebugRenderLevel, 1);
    const uint cell = id / 36, corner = kPbgiBoxCorners[id % 36];
    const uint3 c = uint3(cell % s.x, (cell / s.x) % s.y, cell / (s.x * s.y));
    const uint index = HierarchyEntry(c, DebugRenderLevel);
    const float3 offset = float3(corner & 1, (corner >> 1) & 1, corner >> 2) * 2.0 - 1.0;
    const float3 grid = (float3(c) + offset * 0.5 + 0.5) / float3(s) * 2.0 - 1.0;
    o.position = mul(float4(mul(float4(grid, 1.0), GridToWorld).xyz, 1.0), ViewProjection);
    if (index == 0)
        o.position.x += 100000.0;
    o.colour = PbgiLightRecord(index);
    return o;
}

float4 PbgiDebugPS(PbgiDebugVertex i) : SV_Target { return i.colour; }

// The raster view: the held micro-buffer on a quad at the screen position
// x 0.5 + 0.3, each texel the light of the point it holds, green where it
// holds none (the texels' rows run up the image as up the sample's view).
struct RasterVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

RasterVertex RenderRasterTextureVS(uint id : SV_VertexID)
{
    const float2 corners[6] = {float2(-1, -1), float2(1, -1), float2(-1, 1), float2(1, -1), float2(1, 1), float2(-1, 1)};
    const float2 c = corners[id % 6];
    RasterVertex o;
    o.position = float4(c * 0.5 + 0.3, 0.0, 1.0);
    o.uv = c * 0.5 + 0.5;
    return o;
}

float4 RenderRasterTexturePS(RasterVertex i) : SV_Target
{
    uint w, h;
    RasterTexture.GetDimensions(w, h);
    if (w == 0 || h == 0)
        return float4(0, 1, 0, 1);
    const uint2 texel = min(uint2(saturate(i.uv) * float2(w, h)), uint2(w - 1, h - 1));
    const uint v = RasterTexture.Load(int3(texel, 0));
    return v == PBGI_EMPTY ? float4(0, 1, 0, 1) : float4(PbgiLight(v & PBGI_EMPTY), 1.0);
}

BlendState PbgiNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState PbgiDepthLess { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; };
DepthStencilState PbgiNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState PbgiNoCull { CullMode = NONE; };

#define PBGI_DRAW(name, vs, ps, depth) \
    technique11 name { pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, vs())); SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(PbgiNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); SetDepthStencilState(depth, 0); \
        SetRasterizerState(PbgiNoCull); } }

PBGI_DRAW(VisualisePoints, VisualisePointsVS, PbgiDebugPS, PbgiDepthLess)
PBGI_DRAW(VisualiseOctree, VisualiseOctreeVS, PbgiDebugPS, PbgiDepthLess)
PBGI_DRAW(RenderRasterTexture, RenderRasterTextureVS, RenderRasterTexturePS, PbgiNoDepth)

#define PBGI_COMPUTE(name) \
    technique11 name { pass p0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }

PBGI_COMPUTE(AnalyseTiles)
PBGI_COMPUTE(CountPassGroups)
PBGI_COMPUTE(ClearMicroBuffers)
PBGI_COMPUTE(ReprojectAmbientOcclusion)
PBGI_COMPUTE(GenerateAmbientOcclusionSamples)
PBGI_COMPUTE(GenerateDebugSamples)
PBGI_COMPUTE(ProjectSamples)
PBGI_COMPUTE(RasteriseCells0)
PBGI_COMPUTE(RasteriseCells)
PBGI_COMPUTE(RasteriseCellPoints)
PBGI_COMPUTE(DilateAoSamples)
PBGI_COMPUTE(ReduceAoSamples)
PBGI_COMPUTE(EvaluateAmbientOcclusion)
