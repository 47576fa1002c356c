// The marching-cubes root's effect. The procedural shader generator puts
// the meshing tree's distance function in front of this source (defining
// USE_GENERATED_SHADER, and OCTREE_FUNCTIONS_ENABLED in octree mode); the
// compiled result samples the field into the root's distance and colour
// volumes and draws the mesh the GPU mesher built from them, into the
// G-buffer and into shadow maps. Compiled on its own every sample is the
// sphere of radius 0.5 in the full-field pass and 1.0 in the coarse pass.
//
// Drawing: the G-buffer (flat or smoothed normals, or curved point-normal
// triangles when the root tessellates), shadow maps, and the two deep-pixel
// passes: one counts the surfaces behind every pixel, the other stores each
// surface's view depth and normal in the pixel's list.
//
// Grid coordinates run from -1 to 1 across the grid: the grid point i lies
// at i x INVGRIDSIZE x 2 - 1, exactly where the mesher places the vertices
// of the samples (i / size in grid units).
#include "ShaderSharedStructures.h"

float4x4 McWorld : WORLD;
float4x4 McWorldView : WORLDVIEW;
float4x4 McWorldViewProjection : WORLDVIEWPROJECTION;
float4x4 McView : VIEW;
float4x4 McViewInverse : VIEWINVERSE;
float4x4 McProjection : PROJECTION;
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
float McMaxTessellationFactor : MAXTESSELLATIONFACTOR;
uint2 McDeepPixelBufferSize : DEEPPIXELBUFFERSIZE;

StructuredBuffer<float4> McVertexPositions : VERTEXPOSITIONBUFFER;
StructuredBuffer<float4> McVertexNormals : VERTEXNORMALBUFFER;
// The frame's material records, by MATERIALINDEX.
StructuredBuffer<MaterialProperties> McMaterials : MATERIALPARAMETERSBUFFER;
Texture3D<float4> McPreviousFrameDistance : PREVIOUSFRAMEDISTANCETEXTURE;
Texture3D<float> McDownsampledGrid : DOWNSAMPLEDGRIDTEXTURE;
RWTexture3D<float> McRWGrid : RWGRIDTEXTURE;
RWTexture3D<float> McRWDistance : RWDISTANCETEXTURE;
RWTexture3D<float4> McRWColour : RWCOLOURTEXTURE;

// Deep pixels: per pixel the offset of its list, its running count, and the
// list entries (view depth as float bits, packed normal and material).
Texture2D<uint> McDeepPixelCellOffsets : DEEPPIXELCELLOFFSETTEXTURE;
RWStructuredBuffer<uint> McRWDeepPixelCounts : RWDEEPPIXELCOUNTBUFFER;
RWStructuredBuffer<uint2> McRWDeepNormalDepthPixels : RWDEEPNORMALDEPTHPIXELBUFFER;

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
BlendState McAddCounts
{
    BlendEnable[0] = TRUE;
    BlendEnable[1] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ZERO;
    BlendOpAlpha[0] = ADD;
    SrcBlend[1] = ONE;
    DestBlend[1] = ONE;
    BlendOp[1] = ADD;
    SrcBlendAlpha[1] = ONE;
    DestBlendAlpha[1] = ZERO;
    BlendOpAlpha[1] = ADD;
};
DepthStencilState McDepthTestOnly { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };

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
    // A loop rather than a branch: CPU rasterisers run a branch's body for
    // every lane (masked) but leave a loop when no lane needs it, and most
    // points lie far from the surface.
    [loop]
    for (uint exact = abs(d) < McUseDownsampleThreshold * 1.5f ? 1u : 0u; exact != 0u; exact = 0u)
        d = McFieldAt(pos, colour);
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

// ---- curved point-normal triangles

// A direction, or the fallback where it has no length (a triangle or edge
// collapsed to a point).
float3 McSafeNormalize(float3 v, float3 fallback)
{
    const float lengthSquared = dot(v, v);
    return lengthSquared > 1e-30f ? v * rsqrt(lengthSquared) : fallback;
}

// The patch runs in view space: positions and normals there, so the curve
// follows the surface whatever the camera's rotation.
McMeshVertex McPatchVS(uint v : SV_VertexID)
{
    McMeshVertex o;
    const float3 p = McVertexPositions[v].xyz;
    const float4 viewPosition = mul(float4(p, 1.0f), McWorldView);
    o.position = viewPosition;
    o.normal = McNormalSmoothing > 0.001f
                       ? McSafeNormalize(mul(float4(normalize(McVertexNormals[v].xyz), 0.0f), McWorldView).xyz,
                                         float3(0, 0, 0))
                       : float3(0, 0, 0);
    o.gridPosition = p;
    o.colour = float4(1, 1, 1, 1);
    o.viewDepth = viewPosition.z;
    return o;
}

struct McPatchFactors {
    float edges[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
};

McPatchFactors McPatchConstants(InputPatch<McMeshVertex, 3> patch)
{
    McPatchFactors o;
    const float f = clamp(McMaxTessellationFactor, 1.0f, 64.0f);
    o.edges[0] = o.edges[1] = o.edges[2] = f;
    o.inside = f;
    return o;
}

// Control point k carries component k of the ten patch coefficients: the
// seven inner control points b210, b120, b021, b012, b102, b201, b111 and
// the three edge normals n110, n011, n101.
struct McPatchPoint {
    float4 position : SV_Position;
    float3 normal : NORMAL;
    float3 gridPosition : TEXCOORD0;
    float4 colour : COLOR0;
    float viewDepth : TEXCOORD1;
    float4 controlA : TEXCOORD2; // b210, b120, b021, b012
    float4 controlB : TEXCOORD3; // b102, b201, b111, n110
    float2 controlC : TEXCOORD4; // n011, n101
};

[domain("tri")]
[partitioning("fractional_even")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("McPatchConstants")]
McPatchPoint McPatchHS(InputPatch<McMeshVertex, 3> patch, uint k : SV_OutputControlPointID)
{
    const float3 p0 = patch[0].position.xyz, p1 = patch[1].position.xyz, p2 = patch[2].position.xyz;
    const float3 n0 = patch[0].normal, n1 = patch[1].normal, n2 = patch[2].normal;
    const float3 face = McSafeNormalize(cross(McSafeNormalize(p1 - p0, float3(0, 0, 0)),
                                              McSafeNormalize(p2 - p0, float3(0, 0, 0))),
                                        float3(0, 0, -1));
    float3 s0 = face, s1 = face, s2 = face;
    if (McNormalSmoothing > 0.001f) {
        s0 = McSafeNormalize(lerp(face, n0, McNormalSmoothing), face);
        s1 = McSafeNormalize(lerp(face, n1, McNormalSmoothing), face);
        s2 = McSafeNormalize(lerp(face, n2, McNormalSmoothing), face);
    }
    const float3 b210 = (2.0f * p0 + p1 - dot(p1 - p0, n0) * s0) / 3.0f;
    const float3 b120 = (2.0f * p1 + p0 - dot(p0 - p1, n1) * s1) / 3.0f;
    const float3 b021 = (2.0f * p1 + p2 - dot(p2 - p1, n1) * s1) / 3.0f;
    const float3 b012 = (2.0f * p2 + p1 - dot(p1 - p2, n2) * s2) / 3.0f;
    const float3 b102 = (2.0f * p2 + p0 - dot(p0 - p2, n2) * s2) / 3.0f;
    const float3 b201 = (2.0f * p0 + p2 - dot(p2 - p0, n0) * s0) / 3.0f;
    const float3 e = (b210 + b120 + b021 + b012 + b102 + b201) / 6.0f;
    const float3 centre = (p0 + p1 + p2) / 3.0f;
    const float3 b111 = e + (e - centre) * 0.5f;
    // An edge of no length bends nothing.
    const float3 d01 = p1 - p0, d12 = p2 - p1, d20 = p0 - p2;
    const float3 n110 = s0 + s1 - 2.0f * dot(d01, s0 + s1) / max(dot(d01, d01), 1e-30f) * d01;
    const float3 n011 = s1 + s2 - 2.0f * dot(d12, s1 + s2) / max(dot(d12, d12), 1e-30f) * d12;
    const float3 n101 = s2 + s0 - 2.0f * dot(d20, s2 + s0) / max(dot(d20, d20), 1e-30f) * d20;

    McPatchPoint o;
    o.position = patch[k].position;
    o.normal = k == 0 ? s0 : (k == 1 ? s1 : s2);
    o.gridPosition = patch[k].gridPosition;
    o.colour = patch[k].colour;
    o.viewDepth = patch[k].viewDepth;
    o.controlA = float4(b210[k], b120[k], b021[k], b012[k]);
    o.controlB = float4(b102[k], b201[k], b111[k], n110[k]);
    o.controlC = float2(n011[k], n101[k]);
    return o;
}

// With (u, v, w) the domain location, point 0 weighs w, point 1 u and
// point 2 v, for the curved position, the normal and the flat values alike.
// The domain stage repeats the hull's partitioning and winding: OpenGL
// takes them from this stage.
[domain("tri")]
[partitioning("fractional_even")]
[outputtopology("triangle_cw")]
McMeshVertex McPatchDS(McPatchFactors factors, float3 location : SV_DomainLocation,
                       const OutputPatch<McPatchPoint, 3> patch)
{
    const float u = location.x, v = location.y, w = location.z;
    float3 b210, b120, b021, b012, b102, b201, b111, n110, n011, n101;
    [unroll] for (int k = 0; k < 3; ++k) {
        b210[k] = patch[k].controlA.x;
        b120[k] = patch[k].controlA.y;
        b021[k] = patch[k].controlA.z;
        b012[k] = patch[k].controlA.w;
        b102[k] = patch[k].controlB.x;
        b201[k] = patch[k].controlB.y;
        b111[k] = patch[k].controlB.z;
        n110[k] = patch[k].controlB.w;
        n011[k] = patch[k].controlC.x;
        n101[k] = patch[k].controlC.y;
    }
    const float3 b300 = patch[0].position.xyz, b030 = patch[1].position.xyz, b003 = patch[2].position.xyz;
    const float3 position = b300 * w * w * w + b030 * u * u * u + b003 * v * v * v + 3.0f * b210 * w * w * u
                            + 3.0f * b120 * u * u * w + 3.0f * b201 * w * w * v + 3.0f * b021 * u * u * v
                            + 3.0f * b102 * v * v * w + 3.0f * b012 * v * v * u + 6.0f * b111 * u * v * w;
    const float3 viewNormal = McSafeNormalize(patch[0].normal * w * w + patch[1].normal * u * u
                                                      + patch[2].normal * v * v + n110 * w * u + n011 * u * v
                                                      + n101 * w * v,
                                              patch[0].normal);
    McMeshVertex o;
    o.position = mul(float4(position, 1.0f), McProjection);
    // The G-buffer writer takes world-space normals.
    o.normal = McSafeNormalize(mul(float4(viewNormal, 0.0f), McViewInverse).xyz, viewNormal);
    o.gridPosition = patch[0].gridPosition * w + patch[1].gridPosition * u + patch[2].gridPosition * v;
    o.colour = patch[0].colour * w + patch[1].colour * u + patch[2].colour * v;
    o.viewDepth = position.z;
    return o;
}

// ---- deep pixels

// Each surface behind a pixel adds one.
float4 McPixelCountPS(McMeshVertex i) : SV_Target { return float4(1.0f, 1.0f, 1.0f, 1.0f); }

// Four values in [0, 1] as bytes, x lowest.
uint McPackBytes(float4 value)
{
    const uint4 bytes = (uint4)(saturate(value) * 255.0f);
    return bytes.x | (bytes.y << 8) | (bytes.z << 16) | (bytes.w << 24);
}

// Appends the surface to the pixel's list: the view depth and the world
// normal with the material's index. Pixels outside the tables and entries
// past the list buffer are dropped.
float4 McNormalDepthSamplePS(McMeshVertex i) : SV_Target
{
    const uint2 pixel = uint2(i.position.xy);
    uint offsetsWidth, offsetsHeight, counts, entries, stride;
    McDeepPixelCellOffsets.GetDimensions(offsetsWidth, offsetsHeight);
    McRWDeepPixelCounts.GetDimensions(counts, stride);
    McRWDeepNormalDepthPixels.GetDimensions(entries, stride);
    const uint cell = pixel.y * McDeepPixelBufferSize.x + pixel.x;
    if (pixel.x >= offsetsWidth || pixel.y >= offsetsHeight || pixel.x >= McDeepPixelBufferSize.x || cell >= counts)
        return float4(0, 0, 0, 0);
    const float3 n = McSafeNormalize(i.normal, float3(0, 0, 0));
    const uint offset = McDeepPixelCellOffsets.Load(int3(pixel, 0));
    uint k;
    InterlockedAdd(McRWDeepPixelCounts[cell], 1, k);
    if (offset + k < entries && offset + k >= offset)
        McRWDeepNormalDepthPixels[offset + k] =
                uint2(asuint(i.viewDepth), McPackBytes(float4(n * 0.5f + 0.5f, PackMaterialId(McMaterialIndex))));
    return float4(0, 0, 0, 0);
}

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


technique11 RenderIndexedGeometryTessellation
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, McPatchVS()));
        SetHullShader(CompileShader(hs_5_0, McPatchHS()));
        SetDomainShader(CompileShader(ds_5_0, McPatchDS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, McGBufferPS()));
        SetBlendState(McNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(McDepthWrite, 0);
        SetRasterizerState(McNoCull);
    }
}

technique11 RenderPixelCountsPass
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_1, McMeshVS()));
        SetGeometryShader(CompileShader(gs_4_1, McMeshGS()));
        SetPixelShader(CompileShader(ps_5_0, McPixelCountPS()));
        SetBlendState(McAddCounts, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(McDepthTestOnly, 0);
        SetRasterizerState(McNoCull);
    }
}

technique11 RenderNormalDepthSamplesPass
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_1, McMeshVS()));
        SetGeometryShader(CompileShader(gs_4_1, McMeshGS()));
        SetPixelShader(CompileShader(ps_5_0, McNormalDepthSamplePS()));
        SetBlendState(McNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(McDepthTestOnly, 0);
        SetRasterizerState(McNoCull);
    }
}
