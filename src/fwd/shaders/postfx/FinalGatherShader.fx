// Direct light of up to four area lights, gathered per screen pixel.
// "RaytraceGBuffer" (8 x 8 threads, one per pixel; pixels past the screen
// do nothing) takes four light samples per pixel with a surface: sample k
// lights from light k mod n at a random point of the light's box (the
// centre plus 0.9 x a random direction, turned to the side that faces the
// pixel, times the light's scale), starts a little off the surface towards
// it and is shadowed by any triangle of the octree on the way. Its light
// falls off smoothly from the inner to the outer attenuation distance and
// lands on the front side (weight 1) or, through the surface, on the back
// side (weight: single-sheet scattering). The sum, times n / 4, the direct
// scale and the surface's albedo, is the pixel's colour (alpha 1; 0 where
// nothing is gathered). "CopyToScreen" blends it over the layer.
#include "TriangleOctreeIntersection.h"
#include "ScreenTraceHash.fxh"

cbuffer AreaLightConstantBuffer
{
    float4 AreaLightRecords[20]; // five float4 per light: colour, occluded colour, position, scale, attenuation
    float4 AreaLightCount;       // x: the count's bits
};

float4x4 ViewInverse : VIEWINVERSE;
float4 CameraBackProject : CAMERABACKPROJECT;
float2 InverseProjectionScale : INVERSEPROJECTIONSCALE;
uint OutputBufferWidth : OUTPUTBUFFERWIDTH;
uint OutputBufferHeight : OUTPUTBUFFERHEIGHT;
uint BaseRandomSeed : BASERANDOMSEED;
float SingleSheetScatterScale : SINGLESHEETSCATTERSCALE;
float DirectIlluminationScale : DIRECTILLUMINATIONSCALE;
float DirectLightRayRandomBias : DIRECTLIGHTRAYRANDOMBIAS;

Texture2D<float> GatherDepth : DEPTHBUFFER;
Texture2D<float4> GatherNormals : NORMALBUFFER;
Texture2D<float4> GatherAlbedo : ALBEDOBUFFER;
RWStructuredBuffer<float4> RWGatherOutput : RWOUTPUTBUFFER;
StructuredBuffer<float4> GatherOutput : OUTPUTBUFFER;

uint AreaLights() { return min(asuint(AreaLightCount.x), 4u); }

// One light sample of a surface point: its front and back contributions.
void SampleAreaLight(uint light, uint seed, float3 p, float3 n, out float3 front, out float3 back)
{
    front = float3(0, 0, 0);
    back = float3(0, 0, 0);
    float4 colour = AreaLightRecords[light * 5 + 0];
    float3 centre = AreaLightRecords[light * 5 + 2].xyz;
    float3 scale = AreaLightRecords[light * 5 + 3].xyz;
    float inner = AreaLightRecords[light * 5 + 4].x, outer = AreaLightRecords[light * 5 + 4].y;
    float3 toLight = centre - p;
    float3 l = length(toLight) > 0.0 ? normalize(toLight) : n;
    float3 r = float3(ScreenTraceRandom(seed + 17), ScreenTraceRandom(seed + 23), ScreenTraceRandom(seed + 29)) * 2.0 - 1.0;
    r = length(r) > 0.0 ? normalize(r) : float3(0, 0, 0);
    r -= 2.0 * saturate(dot(r, l)) * l;
    float3 q = centre + 0.9 * r * scale;
    float3 d = q - p;
    float distance = length(d);
    if (!(distance > 0.0)) return;
    d /= distance;
    float offset = min(0.5 * distance, ScreenTraceRandom(3 * seed + 1337) * DirectLightRayRandomBias + 0.01);
    // Off the surface along its normal too, clear of the depth buffer's
    // rounding.
    float3 o = p + n * 0.01 + d * offset;
    float t = saturate((length(q - o) - inner) / max(outer - inner, 0.0001));
    float a = 1.0 - min(t * t * (3.0 - 2.0 * t), 1.0);
    if (a <= 0.001) return;
    float hitDistance;
    float2 b;
    // The ray's parameter runs from 0 at o to 1 at the light's point.
    if (TraceTriangleOctreeWorld(o, q - o, 0.999, OCTREE_NO_TRIANGLE, hitDistance, b) != OCTREE_NO_TRIANGLE) return;
    front = saturate(dot(d, n)) * colour.rgb * a;
    back = saturate(-dot(d, n)) * colour.rgb * a;
}

[numthreads(8, 8, 1)]
void RaytraceGBufferCS(uint3 id : SV_DispatchThreadID)
{
    uint2 p = id.xy;
    if (p.x >= OutputBufferWidth || p.y >= OutputBufferHeight) return;
    uint slot = p.y * OutputBufferWidth + p.x;
    uint capacity, stride;
    RWGatherOutput.GetDimensions(capacity, stride);
    if (slot >= capacity) return;
    float depth = GatherDepth.Load(int3(p, 0));
    uint lights = AreaLights();
    if (!(depth < 1.0) || lights == 0) {
        RWGatherOutput[slot] = float4(0, 0, 0, 0);
        return;
    }
    float2 ndc = (float2(p) + 0.5) / float2(OutputBufferWidth, OutputBufferHeight) * 2.0 - 1.0;
    ndc.y = -ndc.y;
    float z = CameraBackProject.y / min(depth - CameraBackProject.x, -1e-7);
    float3 world = mul(float4(ndc * InverseProjectionScale * z, z, 1.0), ViewInverse).xyz;
    float3 n = mul(float4(GatherNormals.Load(int3(p, 0)).xyz, 0.0), ViewInverse).xyz;
    n = length(n) > 0.0 ? normalize(n) : float3(0, 1, 0);
    uint pixelSeed = slot + BaseRandomSeed;
    float3 front = float3(0, 0, 0), back = float3(0, 0, 0);
    for (uint k = 0; k < 4; ++k) {
        float3 f, bk;
        SampleAreaLight(k % lights, k * 317 + pixelSeed, world, n, f, bk);
        front += f;
        back += bk;
    }
    float3 light = (front + SingleSheetScatterScale * back) * (float(lights) / 4.0) * DirectIlluminationScale;
    RWGatherOutput[slot] = float4(light * GatherAlbedo.Load(int3(p, 0)).rgb, 1.0);
}

struct GatherQuadVertex {
    float4 position : SV_Position;
};

GatherQuadVertex GatherQuadVS(float3 position : POSITION)
{
    GatherQuadVertex o;
    o.position = float4(position.xy, 0.5, 1.0);
    return o;
}

float4 CopyToScreenPS(GatherQuadVertex v) : SV_Target
{
    uint2 p = uint2(v.position.xy);
    uint capacity, stride;
    GatherOutput.GetDimensions(capacity, stride);
    uint slot = p.y * OutputBufferWidth + p.x;
    if (p.x >= OutputBufferWidth || p.y >= OutputBufferHeight || slot >= capacity) return float4(0, 0, 0, 0);
    float4 c = GatherOutput[slot];
    return float4(c.rgb, c.a > 0.0 ? 1.0 : 0.0);
}

BlendState GatherAlphaBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = SRC_ALPHA;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};
DepthStencilState GatherNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState GatherNoCull { CullMode = NONE; };

technique11 RaytraceGBuffer
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, RaytraceGBufferCS())); }
}

technique11 CopyToScreen
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, GatherQuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, CopyToScreenPS()));
        SetBlendState(GatherAlphaBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(GatherNoDepth, 0);
        SetRasterizerState(GatherNoCull);
    }
}
