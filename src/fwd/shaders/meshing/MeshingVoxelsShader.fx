// The voxel root's effect. The procedural shader generator puts the meshing
// tree's distance function in front of this source (defining
// USE_GENERATED_SHADER); the function takes world-space positions. Compiled
// on its own every distance is that of a sphere of radius 0.5.
//
// Inside the surface the field's depth becomes opacity (saturate(-d x
// DISTANCEALPHASCALE)). A quarter-size pre-pass finds where each ray first
// nears the volume; the composite marches from there in steps of 0.015,
// gathers up to ten samples along the ray (each the opacity-weighted mean
// of the steps since the last), lights them with hemisphere ambient light,
// ambient occlusion and shadows marched toward the first light, and blends
// them front to back; the copy blends the result over the layer's image.
// With APPLYBAKEDSHADOWS the light is scaled by the layer's baked shadows.
//
// "RenderRaymarchShadows" casts the volume's shadow: from every pixel of
// the layer with a surface nearer than MAXRAYDISTANCE it marches toward the
// light through the volume and writes the baked shadow there less the
// absorption met (faded out past FOGSTARTDISTANCE).
#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"
#include "TriangleOctreeCapture.h"
#include "FastPerlinShader.h"

float4x4 VxViewInverse : VIEWINVERSE;
float4x4 VxView : VIEW;
float4x4 VxViewProjectionInverse : VIEWPROJINVERSE;
float2 VxInverseProjectionScale : INVERSEPROJECTIONSCALE;
float2 VxCameraBackProject : CAMERABACKPROJECT;
float4 VxViewport : SCREENPASSVIEWPORTSIZE;
uint VxTargetWidth : RENDERTARGETWIDTH;
uint VxTargetHeight : RENDERTARGETHEIGHT;
float2 VxTargetInvSize : RENDERTARGETINVSIZE;

float3 VxInvGridSize : INVGRIDSIZE;
uint VxGridWidth : GRIDWIDTH;
uint VxGridHeight : GRIDHEIGHT;
uint VxGridDepth : GRIDDEPTH;
float3 VxLightPosition : VOXELLIGHTPOS;
float3 VxLightDirection : VOXELLIGHTDIRECTION;
float4 VxLightColour : LIGHTCOLOUR;
float4 VxLightReverseColour : LIGHTREVERSECOLOUR;
float4 VxHemisphereColour0 : HEMISPHERECOL0;
float4 VxHemisphereColour1 : HEMISPHERECOL1;
float4 VxVoxelColour : VOXELCOLOUR;
float VxShadowAbsorb : SHADOWABSORB;
float VxAoDistance : AODISTANCE;
float VxAoAmount : AOAMOUNT;
float VxLightingBrightness : LIGHTINGBRIGHTNESS;
float VxDistanceAlphaScale : DISTANCEALPHASCALE;
float3 VxBoundsMin : VOXELBOUNDSMIN;
float3 VxBoundsMax : VOXELBOUNDSMAX;
float VxMaxRayDistance : MAXRAYDISTANCE;
float VxFogStartDistance : FOGSTARTDISTANCE;
int VxApplyBakedShadows : APPLYBAKEDSHADOWS;

RWTexture3D<float4> VxRWPositions : RWVOXELPOSITIONTEXTURE;
Texture2D<float> VxPrePass : PREPASSTARGET;
Texture2D<float> VxDepth : DEPTHBUFFER;
Texture2D<float4> VxOutput : OUTPUTRENDERTARGET;
Texture2D<float4> VxBakedShadows : BAKEDSHADOWBUFFER;

SamplerState VxLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
};

#define VOXEL_SAMPLES_PER_PIXEL 10

BlendState VxNoBlend { BlendEnable[0] = FALSE; };
BlendState VxOver
{
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};
DepthStencilState VxNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState VxNoCull { FillMode = SOLID; CullMode = NONE; };

float VxField(float3 p, inout float4 colour)
{
#ifdef USE_GENERATED_SHADER
    return EvaluateDistanceFieldLinear(p, colour);
#else
    return length(p) - 0.5f;
#endif
}

// The volume at p: the nearest shape's colour with the depth's opacity,
// times VOXELCOLOUR; d is the distance there.
float4 VxSample(float3 p, out float d)
{
    float4 colour = float4(1, 1, 1, 1);
    d = VxField(p, colour);
    colour.a = saturate(-d * VxDistanceAlphaScale);
    return colour * VxVoxelColour;
}

// The ray against the bounds: the entry raised to tmin, the exit lowered
// to tmax; false when it misses.
bool VxClip(float3 origin, float3 direction, inout float tmin, inout float tmax)
{
    const float3 inverse = 1.0f / (abs(direction) > 1e-12f ? direction : float3(1e-12f, 1e-12f, 1e-12f));
    const float3 t0 = (VxBoundsMin - origin) * inverse, t1 = (VxBoundsMax - origin) * inverse;
    tmin = max(tmin, max(max(min(t0.x, t1.x), min(t0.y, t1.y)), min(t0.z, t1.z)));
    tmax = min(tmax, min(min(max(t0.x, t1.x), max(t0.y, t1.y)), max(t0.z, t1.z)));
    return tmax >= tmin && tmax >= 0.0f;
}

// The camera ray through a viewport position (pixels): world origin and
// direction, and the direction's view-space z.
void VxRay(float2 pixel, out float3 origin, out float3 direction, out float viewZ)
{
    const float2 uv = pixel * VxViewport.zw;
    const float3 view = normalize(float3(float2(uv.x * 2.0f - 1.0f, 1.0f - uv.y * 2.0f) * VxInverseProjectionScale, 1.0f));
    origin = mul(float4(0.0f, 0.0f, 0.0f, 1.0f), VxViewInverse).xyz;
    direction = normalize(mul(float4(view, 0.0f), VxViewInverse).xyz);
    viewZ = view.z;
}

void VxBlend(inout float4 r, float4 c)
{
    r.rgb += c.rgb * c.a * (1.0f - r.a);
    r.a += c.a * (1.0f - r.a);
}

// ---- the grid's positions (for the voxel affectors)

[numthreads(4, 4, 4)]
void VxPositionsCS(uint3 c : SV_DispatchThreadID)
{
    if (c.x >= VxGridWidth || c.y >= VxGridHeight || c.z >= VxGridDepth) return;
    VxRWPositions[c] = float4(float3(c) * VxInvGridSize, 1.0f);
}

struct VxScreenVertex {
    float4 position : SV_Position;
};

VxScreenVertex VxFullScreenVS(uint v : SV_VertexID)
{
    VxScreenVertex o;
    const float2 corner = float2((v << 1) & 2, v & 2);
    o.position = float4(corner * float2(2.0f, -2.0f) + float2(-1.0f, 1.0f), 0.0f, 1.0f);
    return o;
}

// ---- the quarter-size pre-pass: where each ray first nears the volume

float VxPrePassPS(VxScreenVertex i) : SV_Target
{
    float3 origin, direction;
    float viewZ;
    VxRay(floor(i.position.xy) * 4.0f + 2.0f, origin, direction, viewZ);
    float tmin = 0.0f, tmax = VxMaxRayDistance;
    float result = 10000.0f;
    if (!VxClip(origin, direction, tmin, tmax)) return result;
    float t = tmin, previous = tmin;
    for (int s = 0; s < 800 && t <= tmax; ++s) {
        float d;
        VxSample(origin + direction * t, d);
        if (abs(d) < 0.002f) {
            result = min(result, previous - 0.01f);
            break;
        }
        if (d < 0.0f) {
            result = min(result, t + d);
            break;
        }
        previous = t;
        t += clamp(d * 0.2f, 0.02f, 1.0f);
    }
    return result;
}

// ---- the samples along each ray

struct VxSamples {
    float4 colour[VOXEL_SAMPLES_PER_PIXEL];
    float distance[VOXEL_SAMPLES_PER_PIXEL];
    uint count;
};

// Marches the pixel's ray from the pre-pass's start to the opaque surface
// (or MAXRAYDISTANCE) and keeps up to ten samples, each the mean colour and
// summed opacity of the steps since the last, once enough opacity or
// distance has gathered.
VxSamples VxGather(uint2 pixel, float3 origin, float3 direction, float viewZ)
{
    VxSamples samples;
    samples.count = 0;
    float surface = 1e20f;
    uint dw = 0, dh = 0;
    VxDepth.GetDimensions(dw, dh);
    if (dw > 0 && dh > 0) {
        const int2 at = clamp(int2(float2(pixel) * float2(dw, dh) * VxTargetInvSize), int2(0, 0), int2(dw - 1, dh - 1));
        surface = VxCameraBackProject.y / (VxDepth.Load(int3(at, 0)) - VxCameraBackProject.x) / max(viewZ, 1e-4f);
    }
    uint pw = 0, ph = 0;
    VxPrePass.GetDimensions(pw, ph);
    float start = 0.0f;
    if (pw > 0 && ph > 0) {
        start = 10000.0f;
        const int2 centre = int2(float2(pixel) * float2(pw, ph) * VxTargetInvSize);
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x)
                start = min(start, VxPrePass.Load(int3(clamp(centre + int2(x, y), int2(0, 0), int2(pw - 1, ph - 1)), 0)));
    }
    float end = min(surface, VxMaxRayDistance);
    start = max(start, 0.0f);
    if (!VxClip(origin, direction, start, end) || start > end) return samples;
    float4 sum = float4(0, 0, 0, 0);
    float last = start, running = 0.0f;
    float t = start;
    for (int s = 0; s < 600 && t <= end; ++s, t += 0.015f) {
        float d;
        const float4 c = VxSample(origin + direction * t, d);
        sum += float4(c.rgb * c.a, c.a);
        const float since = t - last;
        if (sum.a > 0.05f && ((sum.a > 0.2f && since > 0.02f) || since > 0.15f)) {
            const float4 kept = float4(sum.rgb / sum.a, saturate(sum.a));
            running += kept.a * (1.0f - running);
            samples.colour[samples.count] = kept;
            samples.distance[samples.count] = t;
            ++samples.count;
            sum = float4(0, 0, 0, 0);
            last = t;
            if (samples.count >= VOXEL_SAMPLES_PER_PIXEL || running > 0.98f) break;
        }
    }
    return samples;
}

// ---- lighting and compositing

// The absorption met marching toward the light from p (from where the
// ray enters the bounds).
float VxShadow(float3 p, float limit, int steps, float growth)
{
    float tmin = 0.0f, tmax = limit;
    if (!VxClip(p, VxLightDirection, tmin, tmax)) return 0.0f;
    float shadow = 0.0f, s = 0.01f, t = tmin;
    for (int k = 0; k < steps && t < tmax; ++k) {
        float d;
        const float4 c = VxSample(p + VxLightDirection * t, d);
        shadow += c.a * VxShadowAbsorb;
        if (shadow > 0.95f) break;
        t += max(abs(d) * 0.5f, s);
        s += growth;
    }
    return shadow;
}

float4 VxCompositePS(VxScreenVertex i) : SV_Target
{
    const uint2 pixel = uint2(i.position.xy);
    float3 origin, direction;
    float viewZ;
    VxRay((float2(pixel) + 0.5f) * VxViewport.xy * VxTargetInvSize, origin, direction, viewZ);
    const VxSamples samples = VxGather(pixel, origin, direction, viewZ);
    float4 result = float4(0, 0, 0, 0);
    if (samples.count == 0) return result;
    const float3 p0 = origin + direction * samples.distance[0];

    // Ambient: occlusion and the bent normal over 16 directions.
    float3 bent = float3(0, 0, 0);
    float open = 0.0f;
    for (int j = 0; j < 16; ++j) {
        const float pitch = (float(j / 4) / 3.5f * 0.6f + 0.2f) * 3.14f, yaw = float(j % 4) / 4.0f * 3.14f;
        const float3 dir = float3(sin(pitch) * cos(yaw), cos(pitch), sin(pitch) * sin(yaw));
        float d;
        VxSample(p0 + dir * VxAoDistance, d);
        const float s = max(d + VxAoDistance * 0.4f, 0.005f) / VxAoDistance;
        bent += dir * s;
        open += s;
    }
    const float occlusion = saturate(open * 4.0f / 32.0f) * VxAoAmount + (1.0f - VxAoAmount);
    const float3 bentNormal = length(bent) > 0.0f ? normalize(bent) : float3(0, 1, 0);
    const float4 ambient = lerp(VxHemisphereColour0, VxHemisphereColour1, bentNormal.x * -0.5f + 0.5f) * occlusion;
    const float firstShadow = VxShadow(p0, 4.0f, 60, 0.0015f);
    float4 baked = float4(1, 1, 1, 1);
    if (VxApplyBakedShadows != 0) {
        uint bw = 0, bh = 0;
        VxBakedShadows.GetDimensions(bw, bh);
        if (bw > 0 && bh > 0) baked = VxBakedShadows.SampleLevel(VxLinearClamp, (float2(pixel) + 0.5f) * VxTargetInvSize, 0);
    }

    for (uint k = 0; k < samples.count; ++k) {
        float4 colour = samples.colour[k];
        const float distance = samples.distance[k];
        const float shadow = max(firstShadow, VxShadow(origin + direction * distance, 2.0f, 10, 0.0014f));
        const float4 light = lerp(VxLightColour, VxLightReverseColour, saturate(shadow)) * VxLightingBrightness * baked;
        colour.rgb *= light.rgb + ambient.rgb;
        colour.a *= 1.0f - saturate(distance - VxFogStartDistance);
        VxBlend(result, colour);
    }
    return result;
}

// ---- the volume's shadow on the layer

float4 VxRaymarchShadowsPS(VxScreenVertex i) : SV_Target
{
    const int2 pixel = int2(i.position.xy);
    uint bw = 0, bh = 0;
    VxBakedShadows.GetDimensions(bw, bh);
    float4 baked = float4(1, 1, 1, 1);
    if (bw > 0 && bh > 0) baked = VxBakedShadows.Load(int3(clamp(pixel, int2(0, 0), int2(bw - 1, bh - 1)), 0));
    uint dw = 0, dh = 0;
    VxDepth.GetDimensions(dw, dh);
    if (dw == 0 || dh == 0) return baked;
    const float2 uv = i.position.xy * VxViewport.zw;
    const float depth = VxDepth.Load(int3(clamp(int2(uv * float2(dw, dh)), int2(0, 0), int2(dw - 1, dh - 1)), 0));
    if (depth >= 1.0f) return baked; // no surface
    const float4 h = mul(float4(uv.x * 2.0f - 1.0f, 1.0f - uv.y * 2.0f, depth, 1.0f), VxViewProjectionInverse);
    const float3 world = h.xyz / h.w;
    const float viewDepth = mul(float4(world, 1.0f), VxView).z;
    if (!(viewDepth < VxMaxRayDistance)) return baked;
    const float shadow = saturate(VxShadow(world, 5.0f, 80, 0.001f)) * (1.0f - saturate(viewDepth - VxFogStartDistance));
    return saturate(baked - shadow);
}

float4 VxCopyToScreenPS(VxScreenVertex i) : SV_Target
{
    return VxOutput.SampleLevel(VxLinearClamp, i.position.xy * VxViewport.zw, 0);
}

technique11 GeneratePositionTexture { pass P0 { SetComputeShader(CompileShader(cs_5_0, VxPositionsCS())); } }

technique11 RenderRaymarchPrepass
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VxFullScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, VxPrePassPS()));
        SetBlendState(VxNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(VxNoDepth, 0);
        SetRasterizerState(VxNoCull);
    }
}

technique11 CompositeOIT
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VxFullScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, VxCompositePS()));
        SetBlendState(VxNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(VxNoDepth, 0);
        SetRasterizerState(VxNoCull);
    }
}

technique11 RenderRaymarchShadows
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VxFullScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, VxRaymarchShadowsPS()));
        SetBlendState(VxNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(VxNoDepth, 0);
        SetRasterizerState(VxNoCull);
    }
}

technique11 CopyToScreen
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VxFullScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, VxCopyToScreenPS()));
        SetBlendState(VxOver, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(VxNoDepth, 0);
        SetRasterizerState(VxNoCull);
    }
}
