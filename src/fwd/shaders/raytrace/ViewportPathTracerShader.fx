// The viewport path tracer's passes over a render layer.
//
// "GenerateEyeRays" (8 x 8 threads a group, threads past the layer do
// nothing): every pixel with a surface inside the octree's grid becomes one
// ray in a slot its group reserves (64 at a time); the pixel index is the
// accumulator the ray feeds and the ray carries the surface's albedo as its
// throughput (the octree triangle's, in full precision, where the
// G-buffer's 8-bit colour is that albedo rounded; else the G-buffer's). A pixel whose grid position or material id changed since the
// last frame clears its accumulator. "EmitLightmapResult" resolves the
// accumulators of the pixels with rays; "CopyToScreen" writes the lightmap
// over the layer's composite where there is geometry.
#include "PathTraceCommon.fxh"
#include "PathTraceScreen.fxh"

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

// A pixel's surface inside the octree's grid: grid position (moved 0.005
// along the normal), grid normal and albedo; false without one or outside.
bool EyeSurface(uint2 pixel, out float3 grid, out float3 gridNormal, out float3 albedo)
{
    grid = float3(-1000, -1000, -1000);
    gridNormal = float3(0, 0, 1);
    albedo = float3(0, 0, 0);
    float3 world, normal;
    uint hitTriangle;
    float2 bary;
    if (pixel.x >= LightmapWidth || pixel.y >= LightmapHeight ||
        !PathPixelFlatSurfaceOn(pixel, world, normal, hitTriangle, bary))
        return false;
    // The G-buffer's 8-bit colour stands where it holds more than the
    // triangle's albedo (a texture) or no triangle was found.
    albedo = ColourBuffer.Load(int3(pixel, 0)).rgb;
    if (hitTriangle != OCTREE_NO_TRIANGLE) {
        float luminosity;
        float3 exact = PathAlbedo(OctreeTriangle(hitTriangle), bary, luminosity);
        if (all(abs(exact - albedo) <= 1.5 / 255.0)) albedo = exact;
    }
    grid = mul(float4(world + normal * 0.005, 1.0), WorldToGridTransform).xyz;
    gridNormal = PathGridNormal(normal);
    return all(grid >= 0.0) && all(grid <= 1.0);
}

[numthreads(8, 8, 1)]
void GenerateEyeRaysCS(uint3 id : SV_DispatchThreadID, uint index : SV_GroupIndex)
{
    if (index == 0) g_groupValid = 0;
    GroupMemoryBarrierWithGroupSync();
    float3 grid, gridNormal, albedo;
    bool valid = EyeSurface(id.xy, grid, gridNormal, albedo);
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
        ray.m_colour = valid ? float4(albedo, 1.0) : float4(0, 0, 0, 0);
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

float4 CopyToScreenPS(float4 position : SV_Position) : SV_Target
{
    int2 pixel = int2(position.xy);
    // Pixels without geometry keep what the layer shows.
    if (!PathPixelHasSurface(pixel)) discard;
    float4 light = Lightmap.Load(int3(pixel, 0));
    return float4(light.rgb * IndirectIlluminationScale, NormalBuffer.Load(int3(pixel, 0)).a);
}

PATH_COMPUTE_TECHNIQUE(GenerateEyeRays, GenerateEyeRaysCS)
PATH_COMPUTE_TECHNIQUE(EmitLightmapResult, EmitLightmapResultCS)
PATH_SCREEN_TECHNIQUE(CopyToScreen, CopyToScreenPS)
