// The marching-cubes root's effect. The procedural shader generator puts
// the meshing tree's distance function in front of this source (defining
// USE_GENERATED_SHADER, and OCTREE_FUNCTIONS_ENABLED in octree mode); the
// compiled result samples the field into the root's distance and colour
// volumes and draws the mesh the GPU mesher built from them, into the
// G-buffer and into shadow maps. Compiled on its own every sample is the
// sphere of radius 0.5 in the full-field pass and 1.0 in the coarse pass.
//
// Grid coordinates run from -1 to 1 across the grid: the grid point i lies
// at i x INVGRIDSIZE x 2 - 1, exactly where the mesher places the vertices
// of the samples (i / size in grid units).
#include "ShaderSharedStructures.h"

float4x4 McWorld : WORLD;
float4x4 McWorldView : WORLDVIEW;
float4x4 McWorldViewProjection : WORLDVIEWPROJECTION;
float4x4 McView : VIEW;
float4 McMaterialColour : MATERIALCOLOUR;
int McMaterialIndex : MATERIALINDEX;
int McObjectIndex : OBJECTINDEX;

float3 McInvGridSize : INVGRIDSIZE;
uint McGridWidth : GRIDWIDTH;
uint McGridHeight : GRIDHEIGHT;
uint McGridDepth : GRIDDEPTH;
float McNormalSmoothing : NORMALSMOOTHING;
float McPreviousFrameFeedback : PREVIOUSFRAMEFEEDBACK;
int McGridDownsampleScale : GRIDDOWNSAMPLESCALE;
float McUseDownsampleThreshold : USEDOWNSAMPLETHRESHOLD;
int McInitialLevelSize : INITIALLEVELSIZE;
int McOctreeLevelOffsetFromLeaf : OCTREELEVELOFFSETFROMLEAF;

StructuredBuffer<float4> McVertexPositions : VERTEXPOSITIONBUFFER;
StructuredBuffer<float4> McVertexNormals : VERTEXNORMALBUFFER;
// The frame's material records, by MATERIALINDEX.
StructuredBuffer<MaterialProperties> McMaterials : MATERIALPARAMETERSBUFFER;
Texture3D<float4> McPreviousFrameDistance : PREVIOUSFRAMEDISTANCETEXTURE;
Texture3D<float> McDownsampledGrid : DOWNSAMPLEDGRIDTEXTURE;
RWTexture3D<float> McRWGrid : RWGRIDTEXTURE;
RWTexture3D<float> McRWDistance : RWDISTANCETEXTURE;
RWTexture3D<float4> McRWColour : RWCOLOURTEXTURE;

RWStructuredBuffer<uint4> McRWOctree : RWOCTREEBUFFER;
StructuredBuffer<uint4> McLevelIndexOffset : LEVELINDEXOFFSETBUFFER;
StructuredBuffer<uint> McCounter : COUNTERBUFFER;
RWStructuredBuffer<uint4> McRWLevelIndexOffset : RWLEVELINDEXOFFSETBUFFER;
RWStructuredBuffer<uint> McRWDrawCall : RWDRAWCALLBUFFER;

SamplerState DownsampledDistanceFieldSampler {
    Filter = MIN_MAG_LINEAR_MIP_POINT;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};

BlendState McNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState McDepthWrite { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; };
RasterizerState McNoCull { FillMode = SOLID; CullMode = NONE; };
RasterizerState McCullBack { FillMode = SOLID; CullMode = BACK; };

float McFieldAt(float3 pos, inout float4 colour)
{
#ifdef USE_GENERATED_SHADER
    return EvaluateDistanceFieldLinear(pos, colour);
#else
    return length(pos) - 0.5f;
#endif
}

float McCoarseFieldAt(float3 pos)
{
#ifdef USE_GENERATED_SHADER
    return EvaluateDistanceFieldLinear(pos);
#else
    return 1.0f;
#endif
}

bool McInsideGrid(uint3 id) { return id.x < McGridWidth && id.y < McGridHeight && id.z < McGridDepth; }

// ---- the field

// One thread per coarse cell: the field at every GRIDDOWNSAMPLESCALE-th
// grid point. Threads past the coarse volume write nothing.
[numthreads(4, 4, 4)]
void GenerateDistanceFieldComputeCS(uint3 id : SV_DispatchThreadID)
{
    const uint scale = (uint)max(McGridDownsampleScale, 1);
    if (!McInsideGrid(id * scale)) return;
    const float3 pos = float3(id * scale) * McInvGridSize * 2.0f - 1.0f;
    McRWGrid[id] = McCoarseFieldAt(pos);
}

// One thread per grid point: the field where the coarse value lies within
// 1.5 x USEDOWNSAMPLETHRESHOLD of the surface (elsewhere the coarse value
// and white), blended towards the previous frame's field, into the
// distance and colour volumes.
[numthreads(4, 4, 4)]
void GenerateDistanceFieldVolumeCS(uint3 id : SV_DispatchThreadID)
{
    if (!McInsideGrid(id)) return;
    const float3 pos = float3(id) * McInvGridSize * 2.0f - 1.0f;
    float4 colour = float4(1.0f, 1.0f, 1.0f, 1.0f);
    const float3 coarseUvw = float3(id) * McInvGridSize + McInvGridSize * 2.0f;
    float d = McDownsampledGrid.SampleLevel(DownsampledDistanceFieldSampler, coarseUvw, 0);
    if (abs(d) < McUseDownsampleThreshold * 1.5f) d = McFieldAt(pos, colour);
    const float previous = McPreviousFrameDistance.Load(int4(id, 0)).x;
    d = lerp(d, previous, McPreviousFrameFeedback);
    McRWDistance[id] = d;
    McRWColour[id] = saturate(colour);
}

// ---- the sparse octree

#ifdef OCTREE_FUNCTIONS_ENABLED
float McSplitThreshold() { return length(McInvGridSize) * 3.5f + 4.0f / 512.0f; }

uint4 McOctreeCell(uint3 c, float d, uint first) { return uint4(c.x | (c.y << 16), c.z, asuint(d), first); }

uint3 McDecodeCell(uint4 cell) { return uint3(cell.x & 0xFFFF, (cell.x & 0xFFFF0000) >> 16, cell.y & 0xFFFF); }

void McWriteChildren(uint first, uint3 c, float d)
{
    for (uint i = 0; i < 8; ++i) {
        const uint3 child = c * 2 + uint3(i & 1, (i & 2) >> 1, (i & 4) >> 2);
        McRWOctree[first + i] = McOctreeCell(child, d, 0xFFFFFFFF);
    }
}

[numthreads(4, 4, 4)]
void GenerateOctreeLevel0CS(uint3 c : SV_DispatchThreadID)
{
    const uint size = (uint)McInitialLevelSize;
    if (c.x >= size || c.y >= size || c.z >= size) return;
    const float d = McCoarseFieldAt((float3(c) + 0.5f) * McInvGridSize * 2.0f - 1.0f);
    const uint index = c.x + c.y * size + c.z * size * size;
    if (abs(d) < McSplitThreshold()) {
        const uint first = McRWOctree.IncrementCounter() * 8 + size * size * size;
        McRWOctree[index] = McOctreeCell(c, d, first);
        McWriteChildren(first, c, d);
    } else {
        McRWOctree[index] = McOctreeCell(c, d, 0xFFFFFFFF);
    }
}

[numthreads(64, 1, 1)]
void GenerateOctreeCS(uint3 t : SV_DispatchThreadID)
{
    const uint4 level = McLevelIndexOffset[0];
    if (t.x >= level.y) return;
    const uint index = level.x + t.x;
    uint4 cell = McRWOctree[index];
    const uint3 c = McDecodeCell(cell);
    const float d = McCoarseFieldAt((float3(c) + 0.5f) * McInvGridSize * 2.0f - 1.0f);
    cell.z = asuint(d);
    if (abs(d) < McSplitThreshold()) {
        const uint first = McRWOctree.IncrementCounter() * 8 + level.w;
        cell.w = first;
        McWriteChildren(first, c, d);
    }
    McRWOctree[index] = cell;
}

[numthreads(64, 1, 1)]
void GenerateOctreeLevelLastCS(uint3 t : SV_DispatchThreadID)
{
    const uint4 level = McLevelIndexOffset[0];
    if (t.x >= level.y) return;
    const uint index = level.x + t.x;
    uint4 cell = McRWOctree[index];
    const uint3 c = McDecodeCell(cell);
    float4 colour = float4(0, 0, 0, 0);
    const float d = McFieldAt(float3(c) * McInvGridSize * 2.0f - 1.0f, colour);
    const uint4 bytes = (uint4)(saturate(colour) * 255.0f);
    cell.z = asuint(d);
    cell.w = bytes.r | (bytes.g << 8) | (bytes.b << 16) | (bytes.a << 24);
    McRWOctree[index] = cell;
}

[numthreads(1, 1, 1)]
void UpdateOctreeLevelCountersCS()
{
    const uint count = McCounter[0] * 8;
    uint end = McLevelIndexOffset[0].w;
    if (end == 0) end = (uint)(McInitialLevelSize * McInitialLevelSize * McInitialLevelSize);
    McRWLevelIndexOffset[0] = uint4(end, count, 0, end + count);
    McRWDrawCall[0] = (count + 63) / 64;
    McRWDrawCall[1] = 1;
    McRWDrawCall[2] = 1;
}
#endif

// ---- drawing the mesh

struct McMeshVertex {
    float4 position : SV_Position;
    float3 normal : NORMAL;
    float3 gridPosition : TEXCOORD0;
    float4 colour : COLOR0;
    float viewDepth : TEXCOORD1;
};

McMeshVertex McMeshVS(uint v : SV_VertexID)
{
    McMeshVertex o;
    const float3 p = McVertexPositions[v].xyz;
    o.position = mul(float4(p, 1.0f), McWorldViewProjection);
    o.normal = McNormalSmoothing > 0.001f ? normalize(McVertexNormals[v].xyz) : float3(0, 0, 0);
    o.gridPosition = p;
    o.colour = float4(1, 1, 1, 1);
    o.viewDepth = mul(float4(p, 1.0f), McWorldView).z;
    return o;
}

// Flat or smoothed normals in world space; every corner carries the
// triangle's centroid as its grid position.
[maxvertexcount(3)]
void McMeshGS(triangle McMeshVertex i[3], inout TriangleStream<McMeshVertex> stream)
{
    const float3 g0 = i[0].gridPosition, g1 = i[1].gridPosition, g2 = i[2].gridPosition;
    const float3 face = normalize(cross(normalize(g1 - g0), normalize(g2 - g0)));
    const float3 middle = (g0 + g1 + g2) / 3.0f;
    for (int k = 0; k < 3; ++k) {
        McMeshVertex o = i[k];
        float3 n = McNormalSmoothing > 0.001f ? normalize(lerp(face, i[k].normal, McNormalSmoothing)) : face;
        o.normal = normalize(mul(float4(n, 0.0f), McWorld).xyz);
        o.gridPosition = middle;
        stream.Append(o);
    }
    stream.RestartStrip();
}

GBufferOutput McGBufferPS(McMeshVertex i)
{
    const float3 worldPosition = mul(float4(i.gridPosition, 1.0f), McWorld).xyz;
    const float3 viewNormal = normalize(mul(float4(normalize(i.normal), 0.0f), McView).xyz);
    const float4 colour = float4(McMaterialColour.xyz * i.colour.xyz, 1.0f);
    const MaterialProperties material = McMaterials[(uint)clamp(McMaterialIndex, 0, MAX_MATERIAL_RECORDS - 1)];
    return OutputGBuffer(colour, worldPosition, viewNormal, PackMaterialId(McObjectIndex),
                         PackMaterialId(McMaterialIndex), colour.rgb * material.m_luminosity, material.m_specularity,
                         material.m_roughness, material.m_metallicness, 1.0f);
}

float4 McShadowPS(McMeshVertex i) : SV_Target { return float4(1.0f, 1.0f, 1.0f, 1.0f); }

technique11 GenerateDistanceFieldCompute
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDistanceFieldComputeCS())); }
}

technique11 GenerateDistanceFieldVolume
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDistanceFieldVolumeCS())); }
}

#ifdef OCTREE_FUNCTIONS_ENABLED
technique11 GenerateOctreeLevel0 { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateOctreeLevel0CS())); } }
technique11 GenerateOctree { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateOctreeCS())); } }
technique11 GenerateOctreeLevelLast { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateOctreeLevelLastCS())); } }
technique11 UpdateOctreeLevelCounters
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdateOctreeLevelCountersCS())); }
}
#endif

technique11 RenderIndexedGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, McMeshVS()));
        SetGeometryShader(CompileShader(gs_4_0, McMeshGS()));
        SetPixelShader(CompileShader(ps_4_0, McGBufferPS()));
        SetBlendState(McNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(McDepthWrite, 0);
        SetRasterizerState(McNoCull);
    }
}

technique11 RenderShadowIndexedGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, McMeshVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, McShadowPS()));
        SetBlendState(McNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(McDepthWrite, 0);
        SetRasterizerState(McCullBack);
    }
}
