// Post-processing of shadow maps, each step one full-screen triangle:
// - the min/max pyramid: linear light distances (0 at the light, 1 at the
//   shadow far plane) reduced 2 x 2 at a time, x the nearest, y the farthest;
// - exponential variance maps: the linear distance d warped into
//   (e^(c0 (2d - 1)), its square, -e^(-c1 (2d - 1)), its square), blurred by
//   a separable 5-tap binomial filter and averaged into mip levels; an
//   omni light's six depth slices the same way, slice by slice, with the
//   distance along each face's axis, each level of each slice on its own;
// - the blur of a tile shadow buffer: a separable 5-tap filter that skips
//   neighbours whose depth differs by more than 2% (so shadows do not bleed
//   across silhouettes);
// - the deep opacity volume of an area light: per map texel and slice the
//   light that passes the texel's layers in front of the slice, then three
//   mip levels, each the mean of 2 x 2 x 2 texels of the level above.
#include "ShadowMapSampling.h"
#include "DeepOpacityShadow.h"

Texture2D<float> ShadowMap : SHADOWMAPBUFFER;
Texture2DMS<float> ShadowMapMS : SHADOWMAPMSAABUFFER;
Texture2D<float2> ShadowMinMax : SHADOWMINMAXDEPTHBUFFER;
Texture2D<float4> VarianceSource : VARIANCESHADOWMAPBUFFER;
Texture2D<float4> TileShadows : TILESHADOWBUFFER;
Texture2D<float> TileShadowDepths : TILESHADOWDEPTHBUFFER;
float4 BackProject : LIGHTBACKPROJECTPROPERTIES;
float2 EvsmExponents : EVSMEXPONENTS;
Texture2DArray<float> PointShadowDepths : POINTSHADOWMAPARRAY;
Texture2DArray<float4> VariancePointSource : VARIANCEPOINTSHADOWMAPBUFFER;
uint VariancePointSlice : VARIANCEPOINTSLICE;
uint VariancePointMapSize : VARIANCEPOINTMAPSIZE;
float2 CopyTargetSize : VARIANCECOPYTARGETSIZE;
float2 PointShadowNearFar : POINTSHADOWNEARFAR;

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

float4 FullScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

// A stored depth as distance from the light over the far plane, 0..1;
// cleared texels (depth 1) stay at 1.
float LinearDistance(float depth) { return LinearShadowDistance(depth, BackProject); }

int2 Clamped(int2 texel, int2 size) { return clamp(texel, int2(0, 0), size - 1); }

float2 MinMaxPass0PS(float4 position : SV_Position) : SV_Target
{
    uint w, h, levels;
    ShadowMap.GetDimensions(0, w, h, levels);
    int2 base = int2(position.xy) * 2;
    float lo = 1.0, hi = 0.0;
    [unroll] for (int i = 0; i < 4; ++i) {
        float d = LinearDistance(ShadowMap.Load(int3(Clamped(base + int2(i & 1, i >> 1), int2(w, h)), 0)));
        lo = min(lo, d);
        hi = max(hi, d);
    }
    return float2(lo, hi);
}

float2 MinMaxPass0MSAAPS(float4 position : SV_Position) : SV_Target
{
    uint w, h, samples;
    ShadowMapMS.GetDimensions(w, h, samples);
    int2 texel = Clamped(int2(position.xy), int2(w, h));
    float lo = 1.0, hi = 0.0;
    for (uint s = 0; s < samples; ++s) {
        float d = LinearDistance(ShadowMapMS.Load(texel, s));
        lo = min(lo, d);
        hi = max(hi, d);
    }
    return float2(lo, hi);
}

float2 MinMaxReducePS(float4 position : SV_Position) : SV_Target
{
    uint w, h, levels;
    ShadowMinMax.GetDimensions(0, w, h, levels);
    int2 base = int2(position.xy) * 2;
    float2 r = float2(1.0, 0.0);
    [unroll] for (int i = 0; i < 4; ++i) {
        float2 v = ShadowMinMax.Load(int3(Clamped(base + int2(i & 1, i >> 1), int2(w, h)), 0));
        r = float2(min(r.x, v.x), max(r.y, v.y));
    }
    return r;
}

float4 Warp(float d)
{
    float x = 2.0 * d - 1.0;
    float p = exp(EvsmExponents.x * x);
    float n = -exp(-EvsmExponents.y * x);
    return float4(p, p * p, n, n * n);
}

struct VarianceOutput {
    float4 moments : SV_Target0;
    float2 distance : SV_Target1;
};

VarianceOutput VariancePS(float4 position : SV_Position)
{
    float d = LinearDistance(ShadowMap.Load(int3(int2(position.xy), 0)));
    VarianceOutput o;
    o.moments = Warp(d);
    o.distance = float2(d, d * d);
    return o;
}

VarianceOutput VarianceMSAAPS(float4 position : SV_Position)
{
    uint w, h, samples;
    ShadowMapMS.GetDimensions(w, h, samples);
    int2 texel = Clamped(int2(position.xy), int2(w, h));
    VarianceOutput o;
    o.moments = float4(0, 0, 0, 0);
    o.distance = float2(0, 0);
    for (uint s = 0; s < samples; ++s) {
        float d = LinearDistance(ShadowMapMS.Load(texel, s));
        o.moments += Warp(d);
        o.distance += float2(d, d * d);
    }
    float scale = 1.0 / max((float)samples, 1.0);
    o.moments *= scale;
    o.distance *= scale;
    return o;
}

// A point-shadow slice's stored depth as the distance along its face's
// axis over the far plane, 0..1; cleared texels stay at 1.
float PointLinearDistance(float depth)
{
    if (depth >= 1.0)
        return 1.0;
    return saturate(CubeFaceDistance(depth, PointShadowNearFar) / max(PointShadowNearFar.y, 1e-6));
}

float4 VariancePointPS(float4 position : SV_Position) : SV_Target
{
    uint w, h, slices, levels;
    PointShadowDepths.GetDimensions(0, w, h, slices, levels);
    int2 texel = Clamped(int2(position.xy), int2(w, h));
    uint slice = min(VariancePointSlice, max(slices, 1u) - 1u);
    return Warp(PointLinearDistance(PointShadowDepths.Load(int4(texel, slice, 0))));
}

static const float kBinomial[5] = {1.0 / 16.0, 4.0 / 16.0, 6.0 / 16.0, 4.0 / 16.0, 1.0 / 16.0};

float4 BlurVariance(float4 position, int2 step)
{
    uint w, h, levels;
    VarianceSource.GetDimensions(0, w, h, levels);
    int2 texel = int2(position.xy);
    float4 sum = float4(0, 0, 0, 0);
    [unroll] for (int i = 0; i < 5; ++i)
        sum += kBinomial[i] * VarianceSource.Load(int3(Clamped(texel + step * (i - 2), int2(w, h)), 0));
    return sum;
}

float4 BlurVariancePoint(float4 position, int2 step)
{
    uint w, h, slices, levels;
    VariancePointSource.GetDimensions(0, w, h, slices, levels);
    uint slice = min(VariancePointSlice, max(slices, 1u) - 1u);
    int2 texel = int2(position.xy);
    float4 sum = float4(0, 0, 0, 0);
    [unroll] for (int i = 0; i < 5; ++i)
        sum += kBinomial[i] * VariancePointSource.Load(int4(Clamped(texel + step * (i - 2), int2(w, h)), slice, 0));
    return sum;
}

float4 BlurVariancePointXPS(float4 position : SV_Position) : SV_Target { return BlurVariancePoint(position, int2(1, 0)); }
float4 BlurVariancePointYPS(float4 position : SV_Position) : SV_Target { return BlurVariancePoint(position, int2(0, 1)); }

float4 BlurVarianceXPS(float4 position : SV_Position) : SV_Target { return BlurVariance(position, int2(1, 0)); }
float4 BlurVarianceYPS(float4 position : SV_Position) : SV_Target { return BlurVariance(position, int2(0, 1)); }

float4 DownsampleVariancePS(float4 position : SV_Position) : SV_Target
{
    uint w, h, levels;
    VarianceSource.GetDimensions(0, w, h, levels);
    int2 base = int2(position.xy) * 2;
    float4 sum = float4(0, 0, 0, 0);
    [unroll] for (int i = 0; i < 4; ++i)
        sum += VarianceSource.Load(int3(Clamped(base + int2(i & 1, i >> 1), int2(w, h)), 0));
    return sum * 0.25;
}

// One level of an omni light's variance slices from the level above (bound
// as the read view; VARIANCEPOINTMAPSIZE is that level's size).
float4 DownsampleVariancePointPS(float4 position : SV_Position) : SV_Target
{
    uint w, h, slices, levels;
    VariancePointSource.GetDimensions(0, w, h, slices, levels);
    int2 size = int2(min(max(VariancePointMapSize, 1u), w), min(max(VariancePointMapSize, 1u), h));
    uint slice = min(VariancePointSlice, max(slices, 1u) - 1u);
    int2 base = int2(position.xy) * 2;
    float4 sum = float4(0, 0, 0, 0);
    [unroll] for (int i = 0; i < 4; ++i)
        sum += VariancePointSource.Load(int4(Clamped(base + int2(i & 1, i >> 1), size), slice, 0));
    return sum * 0.25;
}

// A variance map back to the light distance over the far plane (from its
// first moment, e^(c0 (2d - 1))), drawn into one slice of the spot-shadow
// array at that slice's size.
float CopyVariancePS(float4 position : SV_Position) : SV_Target
{
    uint w, h, levels;
    VarianceSource.GetDimensions(0, w, h, levels);
    float2 scale = float2(w, h) / max(CopyTargetSize, float2(1, 1));
    float p = VarianceSource.Load(int3(Clamped(int2(position.xy * scale), int2(w, h)), 0)).x;
    return saturate((log(max(p, 1e-30)) / max(EvsmExponents.x, 1e-6) + 1.0) * 0.5);
}

float4 BlurTileShadows(float4 position, int2 step)
{
    uint w, h, levels;
    TileShadows.GetDimensions(0, w, h, levels);
    int2 texel = int2(position.xy);
    float centre = TileShadowDepths.Load(int3(texel, 0));
    float4 sum = float4(0, 0, 0, 0);
    float weight = 0.0;
    [unroll] for (int i = 0; i < 5; ++i) {
        int2 t = Clamped(texel + step * (i - 2), int2(w, h));
        float depth = TileShadowDepths.Load(int3(t, 0));
        float k = abs(depth - centre) <= 0.02 * max(abs(centre), 1e-4) ? kBinomial[i] : 0.0;
        sum += k * TileShadows.Load(int3(t, 0));
        weight += k;
    }
    return weight > 0.0 ? sum / weight : TileShadows.Load(int3(texel, 0));
}

float4 BlurTileShadowXPS(float4 position : SV_Position) : SV_Target { return BlurTileShadows(position, int2(1, 0)); }
float4 BlurTileShadowYPS(float4 position : SV_Position) : SV_Target { return BlurTileShadows(position, int2(0, 1)); }

#define SCREEN_TECHNIQUE(name, ps)                                          \
    technique11 name                                                        \
    {                                                                       \
        pass P0                                                             \
        {                                                                   \
            SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));         \
            SetPixelShader(CompileShader(ps_5_0, ps()));                    \
            SetDepthStencilState(NoDepth, 0);                               \
            SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);         \
            SetRasterizerState(NoCull);                                     \
        }                                                                   \
    }

SCREEN_TECHNIQUE(GenerateMinMaxShadowMapPass0, MinMaxPass0PS)
SCREEN_TECHNIQUE(GenerateMinMaxShadowMapPass0MSAA, MinMaxPass0MSAAPS)
SCREEN_TECHNIQUE(GenerateMinMaxShadowMap, MinMaxReducePS)
SCREEN_TECHNIQUE(GenerateVarianceShadowMap, VariancePS)
SCREEN_TECHNIQUE(GenerateVarianceShadowMapMSAA, VarianceMSAAPS)
SCREEN_TECHNIQUE(BlurVarianceShadowMapX, BlurVarianceXPS)
SCREEN_TECHNIQUE(BlurVarianceShadowMapY, BlurVarianceYPS)
SCREEN_TECHNIQUE(DownsampleVarianceShadowMap, DownsampleVariancePS)
SCREEN_TECHNIQUE(GenerateVariancePointShadowMap, VariancePointPS)
SCREEN_TECHNIQUE(BlurVariancePointShadowMapX, BlurVariancePointXPS)
SCREEN_TECHNIQUE(BlurVariancePointShadowMapY, BlurVariancePointYPS)
SCREEN_TECHNIQUE(DownsampleVariancePointShadowMap, DownsampleVariancePointPS)
SCREEN_TECHNIQUE(CopyVarianceShadowMap, CopyVariancePS)
SCREEN_TECHNIQUE(BlurTileShadowBufferX, BlurTileShadowXPS)
SCREEN_TECHNIQUE(BlurTileShadowBufferY, BlurTileShadowYPS)

// ---- deep opacity volumes: one full-screen triangle per slice, the slice
// sent to its layer of the volume level by the geometry stage.
Texture2D<uint> DeepShadowCounters : DEEPOPAQUESHADOWMAP;
Texture2D<float4> DeepShadowOpacity : SHADOWVIEWDEPTHMAP;
Texture3D<float> DeepShadowVolumeSource : DEEPSHADOWVOLUMETEXTURE;

struct DeepSliceVertex {
    float4 position : SV_Position;
    uint slice : TEXCOORD0;
};

struct DeepSliceTarget {
    float4 position : SV_Position;
    uint slice : SV_RenderTargetArrayIndex;
};

DeepSliceVertex DeepSliceVS(uint id : SV_VertexID)
{
    DeepSliceVertex o;
    o.position = FullScreenVS(id % 3);
    o.slice = id / 3;
    return o;
}

[maxvertexcount(3)]
void DeepSliceGS(triangle DeepSliceVertex input[3], inout TriangleStream<DeepSliceTarget> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        DeepSliceTarget o;
        o.position = input[k].position;
        o.slice = input[k].slice;
        output.Append(o);
    }
}

// The light that reaches the centre of the slice at this texel: the
// product of (1 - alpha) over the kept layers in front of it; past the
// farthest layer, the opacity target's product over every layer (which
// also counts the layers beyond the four kept).
float DeepVolumeLevel0PS(DeepSliceTarget i) : SV_Target
{
    uint w, h;
    DeepShadowOpacity.GetDimensions(w, h);
    int2 texel = Clamped(int2(i.position.xy), int2(w, h));
    float depth = DeepSliceDepth(i.slice);
    float4 opacity = DeepShadowOpacity.Load(int3(texel, 0));
    if (depth >= 1.0 - opacity.g)
        return saturate(opacity.a);
    float passed = 1.0;
    [unroll] for (uint k = 0; k < DEEP_SHADOW_LAYERS; ++k) {
        uint word = DeepShadowCounters.Load(int3(DeepLayerAddress(uint2(texel), k), 0));
        if (word != 0 && DeepLayerDepth(word) < depth)
            passed *= 1.0 - DeepLayerAlpha(word);
    }
    return passed;
}

// One level from the level above (bound as the read view).
float DeepVolumeLevelPS(DeepSliceTarget i) : SV_Target
{
    uint w, h, d;
    DeepShadowVolumeSource.GetDimensions(w, h, d);
    int3 size = int3(w, h, d);
    int3 base = int3(int2(i.position.xy), i.slice) * 2;
    float sum = 0.0;
    [unroll] for (int k = 0; k < 8; ++k) {
        int3 t = clamp(base + int3(k & 1, (k >> 1) & 1, k >> 2), int3(0, 0, 0), size - 1);
        sum += DeepShadowVolumeSource.Load(int4(t, 0));
    }
    return sum * 0.125;
}

#define SLICE_TECHNIQUE(name, ps)                                           \
    technique11 name                                                        \
    {                                                                       \
        pass P0                                                             \
        {                                                                   \
            SetVertexShader(CompileShader(vs_5_0, DeepSliceVS()));          \
            SetGeometryShader(CompileShader(gs_5_0, DeepSliceGS()));        \
            SetPixelShader(CompileShader(ps_5_0, ps()));                    \
            SetDepthStencilState(NoDepth, 0);                               \
            SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);         \
            SetRasterizerState(NoCull);                                     \
        }                                                                   \
    }

SLICE_TECHNIQUE(GenerateDeepShadowVolumeLevel0, DeepVolumeLevel0PS)
SLICE_TECHNIQUE(GenerateDeepShadowVolumeLevel, DeepVolumeLevelPS)
