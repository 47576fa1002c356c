// The viewport path tracer's passes over a render layer.
//
// "GenerateEyeRays" (8 x 8 threads a group, threads past the layer do
// nothing): every pixel with a surface inside the octree's grid becomes one
// ray in a slot its group reserves (64 at a time); the pixel index is the
// accumulator the ray feeds and the ray carries the surface colour as its
// throughput. A pixel whose grid position or material id changed since the
// last frame clears its accumulator. "EmitLightmapResult" resolves the
// accumulators of the pixels with rays; "CopyToScreen" writes the lightmap
// over the layer's composite where there is geometry.
#include "PathTraceCommon.h"

Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2D<float4> NormalBuffer : NORMALBUFFER; // view-space normals, material id in alpha
Texture2D<float4> ColourBuffer : COLOURBUFFER;
float4x4 ViewProjectionInverse : VIEWPROJINVERSE;
float4x4 ViewInverse : VIEWINVERSE;

uint LightmapWidth : LIGHTMAPWIDTH;
uint LightmapHeight : LIGHTMAPHEIGHT;
uint AffectingObjectMask : AFFECTINGOBJECTMASK;
uint HavePreviousPositionId : HAVEPREVIOUSPOSITIONID;
float IndirectIlluminationScale : INDIRECTILLUMINATIONSCALE;
float DirectIlluminationScale : DIRECTILLUMINATIONSCALE;
float PreviousFrameWeight : PREVIOUSFRAMEWEIGHT;

RWStructuredBuffer<PathRay> RWRays : RWRAYINPUTBUFFER;
StructuredBuffer<PathRay> Rays : RAYINPUTBUFFER;
RWTexture2D<uint> RWRayIndexMap : RWRAYINDEXMAPTEXTURE;
Texture2D<uint> RayIndexMap : RAYINDEXMAPTEXTURE;
RWTexture2D<float4> RWPositionId : RWPOSITIONIDTEXTURE;
Texture2D<float4> PreviousPositionId : PREVIOUSPOSITIONIDTEXTURE;
RWStructuredBuffer<PathAccumulator> RWResults : RWRESULTOUTPUTBUFFER;
StructuredBuffer<PathAccumulator> Results : RESULTOUTPUTBUFFER;
RWStructuredBuffer<PathWord> RWCounter : RWCOUNTERBUFFER;
RWTexture2D<float4> RWLightmap : RWCURRENTLIGHTMAP;
Texture2D<float4> Lightmap : CURRENTLIGHTMAP;

groupshared uint g_groupValid;
groupshared uint g_groupBase;

// A pixel's surface: grid position and grid normal; false without one or
// outside the grid.
bool EyeSurface(uint2 pixel, out float3 grid, out float3 gridNormal)
{
    grid = float3(-1000, -1000, -1000);
    gridNormal = float3(0, 0, 1);
    if (pixel.x >= LightmapWidth || pixel.y >= LightmapHeight) return false;
    float depth = DepthBuffer.Load(int3(pixel, 0));
    // Pixels without geometry keep the far depth.
    if (depth >= 0.999999) return false;
    float2 ndc = float2((pixel.x + 0.5) / LightmapWidth * 2.0 - 1.0, 1.0 - (pixel.y + 0.5) / LightmapHeight * 2.0);
    float4 h = mul(float4(ndc, depth, 1.0), ViewProjectionInverse);
    float3 world = h.xyz / h.w;
    float3 normal = mul(float4(NormalBuffer.Load(int3(pixel, 0)).xyz, 0.0), ViewInverse).xyz;
    float l = length(normal);
    if (!(l > 0.0)) return false;
    normal /= l;
    world += normal * 0.005;
    grid = mul(float4(world, 1.0), WorldToGridTransform).xyz;
    // Normals into grid space go with the inverse transpose of world to
    // grid, which is grid to world transposed.
    float3 gn = mul((float3x3)GridToWorldTransform, normal);
    gridNormal = length(gn) > 0.0 ? normalize(gn) : float3(0, 0, 1);
    return all(grid >= 0.0) && all(grid <= 1.0);
}

[numthreads(8, 8, 1)]
void GenerateEyeRaysCS(uint3 id : SV_DispatchThreadID, uint index : SV_GroupIndex)
{
    if (index == 0) g_groupValid = 0;
    GroupMemoryBarrierWithGroupSync();
    float3 grid, gridNormal;
    bool valid = EyeSurface(id.xy, grid, gridNormal);
    if (valid) InterlockedOr(g_groupValid, 1u);
    GroupMemoryBarrierWithGroupSync();
    if (index == 0 && g_groupValid != 0) InterlockedAdd(RWCounter[0].v, 64u, g_groupBase);
    GroupMemoryBarrierWithGroupSync();
    bool inside = id.x < LightmapWidth && id.y < LightmapHeight;
    if (!inside) return;
    uint pixelIndex = id.y * LightmapWidth + id.x;
    uint slot = 0xFFFFFFFF;
    uint capacity, stride;
    RWRays.GetDimensions(capacity, stride);
    if (g_groupValid != 0 && g_groupBase + index < capacity) {
        slot = g_groupBase + index;
        PathRay ray;
        ray.m_position = valid ? grid : float3(-1000, -1000, -1000);
        ray.m_location = valid ? pixelIndex : PATH_NO_LOCATION;
        ray.m_direction = gridNormal;
        ray.m_triangleIndex = OCTREE_NO_TRIANGLE;
        ray.m_colour = valid ? float4(ColourBuffer.Load(int3(id.xy, 0)).rgb, 1.0) : float4(0, 0, 0, 0);
        ray.m_reprojectIndices = uint4(0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
        RWRays[slot] = ray;
        if (!valid) slot = 0xFFFFFFFF;
    }
    RWRayIndexMap[id.xy] = slot;
    float id4 = NormalBuffer.Load(int3(id.xy, 0)).w;
    float4 positionId = float4(valid ? grid : float3(-1, -1, -1), id4);
    RWPositionId[id.xy] = positionId;
    // A surface that moved (or changed material) starts again.
    float4 previous = HavePreviousPositionId != 0 ? PreviousPositionId.Load(int3(id.xy, 0)) : float4(-2, -2, -2, -2);
    uint results;
    RWResults.GetDimensions(results, stride);
    if (pixelIndex < results &&
        (any(abs(previous.xyz - positionId.xyz) > 0.001) || abs(previous.w - positionId.w) > 1.0 / 512.0))
        RWResults[pixelIndex].v = uint4(0, 0, 0, 0);
}

[numthreads(8, 8, 1)]
void EmitLightmapResultCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= LightmapWidth || id.y >= LightmapHeight) return;
    uint slot = RayIndexMap.Load(int3(id.xy, 0));
    float4 result = float4(0, 0, 0, 0);
    uint results, stride;
    Results.GetDimensions(results, stride);
    uint pixelIndex = id.y * LightmapWidth + id.x;
    if (slot != 0xFFFFFFFF && pixelIndex < results) {
        uint4 sums = Results[pixelIndex].v;
        float weight = float(sums.w) / 256.0;
        result.rgb = float3(sums.xyz) / 256.0 / max(weight, 0.00001);
        result.a = weight < 1.0 ? 0.0 : 1.0;
    }
    RWLightmap[id.xy] = result;
}

DepthStencilState PathNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState PathNoBlend { BlendEnable[0] = FALSE; };
RasterizerState PathNoCull { CullMode = NONE; };

float4 PathScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float4 CopyToScreenPS(float4 position : SV_Position) : SV_Target
{
    int2 pixel = int2(position.xy);
    // Pixels without geometry keep what the layer shows.
    if (DepthBuffer.Load(int3(pixel, 0)) >= 0.999999) discard;
    float4 light = Lightmap.Load(int3(pixel, 0));
    return float4(light.rgb * IndirectIlluminationScale, NormalBuffer.Load(int3(pixel, 0)).a);
}

technique11 GenerateEyeRays { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateEyeRaysCS())); } }
technique11 EmitLightmapResult { pass P0 { SetComputeShader(CompileShader(cs_5_0, EmitLightmapResultCS())); } }
technique11 CopyToScreen {
    pass P0 {
        SetVertexShader(CompileShader(vs_5_0, PathScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, CopyToScreenPS()));
        SetBlendState(PathNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PathNoDepth, 0);
        SetRasterizerState(PathNoCull);
    }
}
