// The mesh generator root's effect. The procedural shader generator puts
// the tree's distance function (world-space input) in front of this
// source; its compute kernels then build an indexed triangle mesh of the
// field's zero surface in three levels of refinement:
//   blocks of 16^3 voxels  ("GenerateDistanceFieldLevel0", one thread each),
//   sub-blocks of 4^3      ("GenerateDistanceFieldLevelN", one group per
//                           listed block, one thread per sub-block),
//   voxels                 ("GenerateDistanceFieldVertices" and
//                           "GenerateDistanceFieldTriangles", one group per
//                           listed sub-block, one thread per voxel).
// A block or sub-block is listed when the field at its centre lies within
// GRIDCELLRADIUS of the surface. Every crossed voxel edge carries one
// vertex, owned by the voxel at its lower end and shared by every
// triangle that uses it, so the mesh is connected; the later kernels
// smooth it along its own edges and give it normals.
//
// Grid space runs from -1 to 1 across the grid box; WORLD maps it to the
// world, where the field is evaluated. Sample s of an axis of n voxels lies
// at (s + 0.5) / n x 2 - 1. Every write is bounded by the capacity the
// node gives (VERTEXCAPACITY, TRIANGLECAPACITY, VERTEXTRIANGLECAPACITY,
// SUBBLOCKCAPACITY):
// what does not fit is dropped, and a triangle that would use a dropped or
// missing vertex becomes (0, 0, 0).
#include "ShaderSharedStructures.h"

float4x4 MgWorld : WORLD;
float4x4 MgWorldInverse : WORLDINVERSE;
float4x4 MgWorldViewProjection : WORLDVIEWPROJECTION;
float3 MgGridSize : GRIDSIZE;
float3 MgInvGridSize : INVGRIDSIZE;
uint MgGridWidth : GRIDWIDTH;
uint MgGridHeight : GRIDHEIGHT;
uint MgGridDepth : GRIDDEPTH;
float MgGridCellRadius : GRIDCELLRADIUS;
float MgSmoothingWeight : SMOOTHINGWEIGHT;
float MgNormalEpsilon : DISTANCEFIELDNORMALEPSILON;
uint MgSealBoundaries : SEALBOUNDARIES;
uint MgVertexCapacity : VERTEXCAPACITY;
uint MgTriangleCapacity : TRIANGLECAPACITY;
uint MgVertexTriangleCapacity : VERTEXTRIANGLECAPACITY;
uint MgSubBlockCapacity : SUBBLOCKCAPACITY;

RWTexture3D<uint> MgRWBlockIndices : RWGRIDCELLINDEXTEXTURE;
Texture3D<uint> MgBlockIndices : GRIDCELLINDEXTEXTURE;
RWStructuredBuffer<uint> MgRWCellList : RWCELLLISTBUFFER;
StructuredBuffer<uint> MgCellList : CELLINDEXBUFFER;
RWStructuredBuffer<uint> MgRWSubBlockMap : RWCELLLISTINDEXBUFFER;
StructuredBuffer<uint> MgSubBlockMap : CELLLISTINDEXBUFFER;
RWStructuredBuffer<uint> MgRWCellEdges : RWCELLEDGEBUFFER;
StructuredBuffer<uint> MgCellEdges : CELLEDGEINDEXBUFFER;
RWStructuredBuffer<uint> MgRWCellVertexOffsets : RWCELLVERTEXOFFSETBUFFER;
StructuredBuffer<uint> MgCellVertexOffsets : CELLVERTEXOFFSETBUFFER;
Texture2D<uint> MgTriangleCountLookup : TRIANGLECOUNTLOOKUPTEXTURE;
Texture2D<uint4> MgEdgeLookup : EDGELOOKUPTABLE;

RWStructuredBuffer<uint> MgRWVertexCount : RWVERTEXCOUNTBUFFER;
StructuredBuffer<uint> MgVertexCount : VERTEXCOUNTBUFFER;
RWStructuredBuffer<uint> MgRWTriangleCount : RWTRIANGLECOUNTBUFFER;
StructuredBuffer<uint> MgTriangleCount : TRIANGLECOUNTBUFFER;
RWStructuredBuffer<uint> MgRWIndexCount : RWINDEXCOUNTBUFFER;
RWStructuredBuffer<float4> MgRWPositions : RWVERTEXPOSITIONBUFFER;
StructuredBuffer<float4> MgPositions : VERTEXPOSITIONBUFFER;
RWStructuredBuffer<float4> MgRWNormals : RWVERTEXNORMALBUFFER;
StructuredBuffer<float4> MgNormals : VERTEXNORMALBUFFER;
RWStructuredBuffer<uint> MgRWColours : RWVERTEXCOLOURBUFFER;
RWStructuredBuffer<float4> MgRWUvs : RWVERTEXUVBUFFER; // uv in xy, as the uber shader reads it
RWStructuredBuffer<uint> MgRWTriangleIndices : RWTRIANGLEINDEXSTRUCTUREDBUFFER;
StructuredBuffer<uint> MgTriangleIndices : TRIANGLEINDEXBUFFER;
RWStructuredBuffer<uint> MgRWVertexListCounts : RWVERTEXINDEXCOUNTBUFFER;
RWStructuredBuffer<uint> MgRWVertexLists : RWVERTEXINDEXBUFFER;
StructuredBuffer<uint> MgVertexListCounts : VERTEXINDEXCOUNTBUFFER;
StructuredBuffer<uint> MgVertexLists : VERTEXINDEXBUFFER;

static const uint kMgNone = 0xFFFFFFFF;
static const uint kMgListLength = 16;
static const float kMgEdgeEpsilon = 0.00001;
// Corner k of a voxel in the triangle table's numbering.
static const uint3 kMgCorners[8] = {uint3(0, 0, 0), uint3(1, 0, 0), uint3(1, 1, 0), uint3(0, 1, 0),
                                    uint3(0, 0, 1), uint3(1, 0, 1), uint3(1, 1, 1), uint3(0, 1, 1)};

// ---- the field

float MgBoxAxis(float3 p, float3 row)
{
    const float extent = length(row);
    return extent > 0.0 ? abs(dot(p, row / extent)) - extent : -1e20;
}

float MgSealed(float3 world, float d)
{
    if (MgSealBoundaries == 0) return d;
    const float3 p = world - MgWorld[3].xyz;
    const float box = max(MgBoxAxis(p, MgWorld[0].xyz), max(MgBoxAxis(p, MgWorld[1].xyz), MgBoxAxis(p, MgWorld[2].xyz)));
    return max(d, box + 0.02);
}

float MgField(float3 world, inout float4 colour, inout float2 uv)
{
#ifdef USE_GENERATED_SHADER
    return MgSealed(world, EvaluateDistanceFieldLinear(world, colour, uv));
#else
    return 1.0;
#endif
}

float MgFieldOnly(float3 world)
{
    float4 colour = float4(1, 1, 1, 1);
    float2 uv = float2(0, 0);
    return MgField(world, colour, uv);
}

float3 MgGridToWorld(float3 grid) { return mul(float4(grid, 1.0), MgWorld).xyz; }

// The grid position of sample s of a grid of n cells an axis.
float3 MgSamplePosition(uint3 s, float3 n) { return (float3(s) + 0.5) / n * 2.0 - 1.0; }

float MgCellRadius() { return MgGridCellRadius; }

uint MgPack(uint3 c) { return c.x | (c.y << 8) | (c.z << 16); }
uint3 MgUnpack(uint p) { return uint3(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF); }

// ---- level 0: blocks

[numthreads(4, 4, 4)]
void GenerateDistanceFieldLevel0CS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= MgGridWidth || id.y >= MgGridHeight || id.z >= MgGridDepth) return;
    const float3 n = float3(MgGridWidth, MgGridHeight, MgGridDepth);
    const float d = MgFieldOnly(MgGridToWorld(MgSamplePosition(id, n)));
    uint index = kMgNone;
    if (abs(d) < MgCellRadius()) {
        index = MgRWCellList.IncrementCounter();
        MgRWCellList[index] = MgPack(id);
    }
    MgRWBlockIndices[id] = index;
}

// ---- level N: sub-blocks of the listed blocks

[numthreads(4, 4, 4)]
void GenerateDistanceFieldLevelNCS(uint3 group : SV_GroupID, uint3 local : SV_GroupThreadID)
{
    const uint block = group.x;
    const uint3 sub = MgUnpack(MgCellList[block]) * 4 + local;
    const float3 n = float3(MgGridWidth, MgGridHeight, MgGridDepth);
    const float d = MgFieldOnly(MgGridToWorld(MgSamplePosition(sub, n)));
    uint index = kMgNone;
    if (abs(d) < MgCellRadius()) {
        index = MgRWCellList.IncrementCounter();
        if (index < MgSubBlockCapacity) MgRWCellList[index] = MgPack(sub);
        else index = kMgNone;
    }
    MgRWSubBlockMap[block * 64 + local.x + 4 * local.y + 16 * local.z] = index;
}

// ---- voxels: vertices

groupshared float gMgSamples[125];
groupshared uint gMgGroupCount;
groupshared uint gMgGroupStart;

uint MgLocalIndex(uint3 l) { return l.x | (l.y << 2) | (l.z << 4); }

[numthreads(4, 4, 4)]
void GenerateDistanceFieldVerticesCS(uint3 group : SV_GroupID, uint3 local : SV_GroupThreadID, uint flat : SV_GroupIndex)
{
    const uint subBlock = group.x;
    const uint3 base = MgUnpack(MgCellList[subBlock]) * 4;
    const float3 n = float3(MgGridWidth, MgGridHeight, MgGridDepth);
    if (flat == 0) gMgGroupCount = 0;
    [unroll] for (uint k = 0; k < 2; ++k) {
        const uint i = flat + k * 64;
        if (i < 125) {
            const uint3 s = base + uint3(i % 5, (i / 5) % 5, i / 25);
            gMgSamples[i] = MgFieldOnly(MgGridToWorld(MgSamplePosition(s, n)));
        }
    }
    GroupMemoryBarrierWithGroupSync();

    uint mask = 0;
    [unroll] for (uint c = 0; c < 8; ++c) {
        const uint3 p = local + kMgCorners[c];
        if (gMgSamples[p.x + 5 * p.y + 25 * p.z] <= 0.0) mask |= 1u << c;
    }
    const float d0 = gMgSamples[local.x + 5 * local.y + 25 * local.z];
    float d1[3];
    d1[0] = gMgSamples[(local.x + 1) + 5 * local.y + 25 * local.z];
    d1[1] = gMgSamples[local.x + 5 * (local.y + 1) + 25 * local.z];
    d1[2] = gMgSamples[local.x + 5 * local.y + 25 * (local.z + 1)];
    uint bits = 0;
    [unroll] for (uint a = 0; a < 3; ++a) {
        const bool crossed = (d0 < kMgEdgeEpsilon && d1[a] >= -kMgEdgeEpsilon)
                             || (d0 >= -kMgEdgeEpsilon && d1[a] < kMgEdgeEpsilon);
        if (crossed) bits |= 1u << a;
    }
    uint offset = 0;
    InterlockedAdd(gMgGroupCount, countbits(bits), offset);
    GroupMemoryBarrierWithGroupSync();
    if (flat == 0) {
        uint start = 0;
        InterlockedAdd(MgRWVertexCount[0], gMgGroupCount, start);
        gMgGroupStart = start;
        MgRWCellVertexOffsets[subBlock] = start;
    }
    GroupMemoryBarrierWithGroupSync();

    const float3 lower = MgSamplePosition(base + local, n);
    uint written = 0;
    [unroll] for (uint b = 0; b < 3; ++b) {
        if ((bits & (1u << b)) == 0) continue;
        const float span = d1[b] - d0;
        const float t = span != 0.0 ? saturate(-d0 / span) : 0.5;
        const float3 axis = b == 0 ? float3(1, 0, 0) : (b == 1 ? float3(0, 1, 0) : float3(0, 0, 1));
        const float3 p = lower + axis * (t * 2.0 * MgInvGridSize);
        const uint vertex = gMgGroupStart + offset + written;
        if (vertex < MgVertexCapacity) MgRWPositions[vertex] = float4(p, 1.0);
        ++written;
    }
    MgRWCellEdges[subBlock * 64 + MgLocalIndex(local)] = mask | (bits << 8) | (offset << 16);
}

// ---- voxels: triangles

// The vertex on the edge along axis from voxel u's lower corner; false when
// that voxel's sub-block is not listed, the edge carries no vertex or the
// vertex did not fit.
bool MgEdgeVertex(int3 u, uint axis, out uint index)
{
    index = 0;
    const int3 voxels = int3(MgGridWidth, MgGridHeight, MgGridDepth) * 16;
    if (any(u < 0) || any(u >= voxels)) return false;
    const int3 block = u / 16;
    const uint blockIndex = MgBlockIndices.Load(int4(block, 0));
    if (blockIndex == kMgNone) return false;
    const int3 sub = u / 4 - block * 4;
    const uint subBlock = MgSubBlockMap[blockIndex * 64 + sub.x + 4 * sub.y + 16 * sub.z];
    if (subBlock == kMgNone) return false;
    const uint word = MgCellEdges[subBlock * 64 + MgLocalIndex(uint3(u - (u / 4) * 4))];
    const uint bits = (word >> 8) & 7;
    if ((bits & (1u << axis)) == 0) return false;
    index = MgCellVertexOffsets[subBlock] + (word >> 16) + countbits(bits & ((1u << axis) - 1));
    return index < MgVertexCapacity;
}

[numthreads(4, 4, 4)]
void GenerateDistanceFieldTrianglesCS(uint3 group : SV_GroupID, uint3 local : SV_GroupThreadID, uint flat : SV_GroupIndex)
{
    const uint subBlock = group.x;
    const int3 voxel = int3(MgUnpack(MgCellList[subBlock]) * 4 + local);
    if (flat == 0) gMgGroupCount = 0;
    GroupMemoryBarrierWithGroupSync();
    const uint mask = MgCellEdges[subBlock * 64 + MgLocalIndex(local)] & 0xFF;
    const uint count = MgTriangleCountLookup.Load(int3(mask, 0, 0));
    uint offset = 0;
    InterlockedAdd(gMgGroupCount, count, offset);
    GroupMemoryBarrierWithGroupSync();
    if (flat == 0) {
        uint start = 0;
        InterlockedAdd(MgRWTriangleCount[0], gMgGroupCount, start);
        gMgGroupStart = start;
    }
    GroupMemoryBarrierWithGroupSync();

    for (uint t = 0; t < count; ++t) {
        uint corners[3];
        bool found = true;
        [unroll] for (uint j = 0; j < 3; ++j) {
            const uint4 edge = MgEdgeLookup.Load(int3(t * 3 + j, mask, 0));
            uint index = 0;
            found = MgEdgeVertex(voxel + int3(edge.xyz), edge.w, index) && found;
            corners[j] = index;
        }
        if (!found) corners[0] = corners[1] = corners[2] = 0;
        const uint tri = gMgGroupStart + offset + t;
        if (tri >= MgTriangleCapacity) continue;
        MgRWTriangleIndices[tri * 3 + 0] = corners[2];
        MgRWTriangleIndices[tri * 3 + 1] = corners[1];
        MgRWTriangleIndices[tri * 3 + 2] = corners[0];
        if (!found) continue;
        [unroll] for (uint k = 0; k < 3; ++k) {
            const uint vertex = corners[k];
            if (vertex >= MgVertexTriangleCapacity) continue;
            uint previous = 0;
            InterlockedAdd(MgRWVertexListCounts[vertex], 1, previous);
            if (previous < kMgListLength) MgRWVertexLists[vertex * kMgListLength + previous] = tri;
        }
    }
}

// ---- counts

// The counts brought within the capacities, and the index count.
[numthreads(1, 1, 1)]
void GenerateIndexCountCS()
{
    const uint vertices = min(MgRWVertexCount[0], MgVertexCapacity);
    const uint triangles = min(MgRWTriangleCount[0], MgTriangleCapacity);
    MgRWVertexCount[0] = vertices;
    MgRWTriangleCount[0] = triangles;
    MgRWIndexCount[0] = triangles * 3;
}

// ---- per vertex

bool MgVertexInRange(uint i) { return i < MgVertexCount[0] && i < MgVertexCapacity; }

[numthreads(64, 1, 1)]
void GenerateColoursAndUvsCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (!MgVertexInRange(i)) return;
    float4 colour = float4(1, 1, 1, 1);
    float2 uv = float2(0, 0);
    MgField(MgGridToWorld(MgPositions[i].xyz), colour, uv);
    const uint4 c = uint4(saturate(colour) * 255.0 + 0.5);
    MgRWColours[i] = c.r | (c.g << 8) | (c.b << 16) | (c.a << 24);
    MgRWUvs[i] = float4(uv, 0, 0);
}

uint MgListCount(uint i) { return i < MgVertexTriangleCapacity ? min(MgVertexListCounts[i], kMgListLength) : 0; }

// The distinct other vertices of the vertex's first triangles, at most 16.
[numthreads(64, 1, 1)]
void PruneConnectedVerticesCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (!MgVertexInRange(i) || i >= MgVertexTriangleCapacity) return;
    uint neighbours[16];
    uint found = 0;
    const uint triangles = MgListCount(i);
    for (uint t = 0; t < triangles; ++t) {
        const uint tri = MgVertexLists[i * kMgListLength + t];
        for (uint k = 0; k < 3; ++k) {
            const uint other = MgTriangleIndices[tri * 3 + k];
            if (other == i) continue;
            bool seen = false;
            for (uint j = 0; j < found; ++j) seen = seen || neighbours[j] == other;
            if (!seen && found < kMgListLength) neighbours[found++] = other;
        }
    }
    for (uint j = 0; j < found; ++j) MgRWVertexLists[i * kMgListLength + j] = neighbours[j];
    MgRWVertexListCounts[i] = found;
}

[numthreads(64, 1, 1)]
void SmoothConnectedVerticesCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (!MgVertexInRange(i)) return;
    const float3 p0 = MgPositions[i].xyz;
    float3 sum = 2.0 * p0;
    const uint count = MgListCount(i);
    for (uint j = 0; j < count; ++j) sum += MgPositions[MgVertexLists[i * kMgListLength + j]].xyz;
    MgRWPositions[i] = float4(lerp(p0, sum / (2.0 + float(count)), MgSmoothingWeight), 1.0);
}

float3 MgFieldGradient(float3 world, float e)
{
    return float3(MgFieldOnly(world + float3(e, 0, 0)) - MgFieldOnly(world - float3(e, 0, 0)),
                  MgFieldOnly(world + float3(0, e, 0)) - MgFieldOnly(world - float3(0, e, 0)),
                  MgFieldOnly(world + float3(0, 0, e)) - MgFieldOnly(world - float3(0, 0, e)));
}

[numthreads(64, 1, 1)]
void SmoothConnectedVerticesHQCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (!MgVertexInRange(i)) return;
    const float3 p0 = MgPositions[i].xyz;
    const float3 n0 = MgNormals[i].xyz;
    float3 offset = float3(0, 0, 0);
    float weights = 0.0;
    const uint count = MgListCount(i);
    for (uint j = 0; j < count; ++j) {
        const uint other = MgVertexLists[i * kMgListLength + j];
        const float w = clamp(1.0 - dot(MgNormals[other].xyz, n0), 0.1, 1.0);
        offset += w * (MgPositions[other].xyz - p0);
        weights += w;
    }
    if (weights > 0.00001) offset /= weights;
    float3 world = MgGridToWorld(p0 + 0.5 * offset);
#ifdef USE_GENERATED_SHADER
    const float3 g = MgFieldGradient(world, 0.001);
    if (length(g) > 0.0) world -= MgFieldOnly(world) * normalize(g);
#endif
    const float3 candidate = mul(float4(world, 1.0), MgWorldInverse).xyz;
    MgRWPositions[i] = float4(lerp(p0, candidate, MgSmoothingWeight), 1.0);
}

[numthreads(64, 1, 1)]
void GenerateDistanceFieldVertexNormalsCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (!MgVertexInRange(i)) return;
#ifdef USE_GENERATED_SHADER
    const float3 g = MgFieldGradient(MgGridToWorld(MgPositions[i].xyz), MgNormalEpsilon);
    // A world-space gradient in the grid space the vertices live in.
    const float3 n = mul((float3x3)MgWorld, g);
    MgRWNormals[i] = float4(length(n) > 0.0 ? normalize(n) : float3(0, 1, 0), 0.0);
#else
    MgRWNormals[i] = float4(0, 1, 0, 0);
#endif
}

[numthreads(64, 1, 1)]
void GenerateMeshNormalsCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (!MgVertexInRange(i)) return;
    float3 sum = float3(0, 0, 0);
    const uint count = MgListCount(i);
    for (uint t = 0; t < count; ++t) {
        const uint tri = MgVertexLists[i * kMgListLength + t];
        const uint a = MgTriangleIndices[tri * 3 + 0];
        const uint b = MgTriangleIndices[tri * 3 + 1];
        const uint c = MgTriangleIndices[tri * 3 + 2];
        if (a == b || b == c || a == c) continue;
        const float3 e1 = MgPositions[b].xyz - MgPositions[a].xyz;
        const float3 e2 = MgPositions[c].xyz - MgPositions[a].xyz;
        const float area = length(cross(e1, e2));
        if (length(e1) <= 0.0 || length(e2) <= 0.0) continue;
        const float3 unit = cross(normalize(e1), normalize(e2));
        if (length(unit) <= 0.0) continue;
        sum += normalize(unit) * area;
    }
    MgRWNormals[i] = float4(length(sum) > 0.000001 ? normalize(sum) : float3(0, 1, 0), 0.0);
}

// ---- debug drawing (not used by the node)

struct MgDebugVertex {
    float4 position : SV_Position;
    float3 colour : COLOR0;
};

MgDebugVertex DebugRenderVS(uint id : SV_VertexID)
{
    MgDebugVertex o;
    const uint vertex = MgTriangleIndices[id];
    o.position = mul(float4(MgPositions[vertex].xyz, 1.0), MgWorldViewProjection);
    o.colour = MgNormals[vertex].xyz * 0.5 + 0.5;
    return o;
}

float4 DebugRenderPS(MgDebugVertex v) : SV_Target { return float4(v.colour, 1.0); }

DepthStencilState MgDepthLess { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; };
RasterizerState MgCullBack { FillMode = SOLID; CullMode = BACK; };
BlendState MgNoBlend { BlendEnable[0] = FALSE; };

technique11 GenerateDistanceFieldLevel0 { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDistanceFieldLevel0CS())); } }
technique11 GenerateDistanceFieldLevelN { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDistanceFieldLevelNCS())); } }
technique11 GenerateDistanceFieldVertices { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDistanceFieldVerticesCS())); } }
technique11 GenerateDistanceFieldTriangles { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDistanceFieldTrianglesCS())); } }
technique11 GenerateIndexCount { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndexCountCS())); } }
technique11 GenerateColoursAndUvs { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateColoursAndUvsCS())); } }
technique11 PruneConnectedVertices { pass P0 { SetComputeShader(CompileShader(cs_5_0, PruneConnectedVerticesCS())); } }
technique11 SmoothConnectedVertices { pass P0 { SetComputeShader(CompileShader(cs_5_0, SmoothConnectedVerticesCS())); } }
technique11 SmoothConnectedVerticesHQ { pass P0 { SetComputeShader(CompileShader(cs_5_0, SmoothConnectedVerticesHQCS())); } }
technique11 GenerateDistanceFieldVertexNormals { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDistanceFieldVertexNormalsCS())); } }
technique11 GenerateMeshNormals { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateMeshNormalsCS())); } }
technique11 DebugRender
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, DebugRenderVS()));
        SetPixelShader(CompileShader(ps_5_0, DebugRenderPS()));
        SetDepthStencilState(MgDepthLess, 0);
        SetRasterizerState(MgCullBack);
        SetBlendState(MgNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
    }
}
