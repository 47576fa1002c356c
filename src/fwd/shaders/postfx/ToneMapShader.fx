// "Tone Map": the layer's high-dynamic-range colour to display values.
// The image's luminance is measured through a mip chain (mean, maximum or
// the contrast-preserving mean of 2 x 2 blocks down to the last level), a
// 16 x 16 history adapts towards the measured value at a fixed rate per
// frame, and one of eight operators maps the colour, several of them a
// camera model (exposure, ISO sensitivity, f-stop). The operators replace
// the colour (no common blend); alpha passes through.
//
// DownsampledLuminanceTexture is the chain's last level.
//
// Every tone technique has a single-sample form reading InputBuffer and a
// per-sample form ("...MS") reading InputBufferMS for multisampled layers.
#include "PostProcessCommon.h"

Texture2D InputBuffer : INPUTBUFFER;
Texture2DMS<float4> InputBufferMS : INPUTBUFFERMS;
Texture2D<float> DownsampledLuminanceTexture : DOWNSAMPLELUMINANCETEXTURE;
Texture2D<float> AverageLuminanceBuffer : AVERAGELUMINANCEBUFFER;
float AdaptionRate : ADAPTIONRATE;
float ExposureScale : EXPOSURESCALE;
float ScaleFactor : SCALEFACTOR;
float ToneMapGamma : TONEMAPGAMMA;
float IsoSensitivity : ISOSENSITIVITY;
uint LinearSpaceLighting : LINEARSPACELIGHTING;

SamplerState ToneMapLinearClamp {
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
};

static const float kToneMapDisplayPower = 0.454545;

float ToneMapAverage()
{
    return AverageLuminanceBuffer.SampleLevel(ToneMapLinearClamp, float2(0.5, 0.5), 0);
}

float3 ToneMapLinearise(float3 c)
{
    return LinearSpaceLighting == 0 ? pow(c, 2.2) : c;
}

float3 ToneMapToDisplay(float3 c)
{
    return pow(max(c, 0.0), kToneMapDisplayPower);
}

// ---- luminance

float ToneMapLuminance(float4 c)
{
    return max((c.r + c.g + c.b) * 0.3333, 0.1);
}

float GenerateLuminancePS(PostProcessVertex v) : SV_Target
{
    return ToneMapLuminance(InputBuffer.Load(int3(v.position.xy, 0)));
}

float GenerateLuminanceMSPS(PostProcessVertex v) : SV_Target
{
    return ToneMapLuminance(InputBufferMS.Load(int2(v.position.xy), 0));
}

// The four texels below the output texel; outside the level they read 0.
void ToneMapBlock(PostProcessVertex v, out float4 block)
{
    uint width, height;
    InputBuffer.GetDimensions(width, height);
    const int2 p = int2(v.position.xy) * 2;
    const int2 offsets[4] = {int2(0, 0), int2(1, 0), int2(0, 1), int2(1, 1)};
    [unroll] for (int k = 0; k < 4; ++k) {
        const int2 q = p + offsets[k];
        block[k] = (q.x < int(width) && q.y < int(height)) ? InputBuffer.Load(int3(q, 0)).r : 0.0;
    }
}

float DownsampleAveragePS(PostProcessVertex v) : SV_Target
{
    float4 b;
    ToneMapBlock(v, b);
    return 0.25 * (b.x + b.y + b.z + b.w);
}

float DownsampleMaxPS(PostProcessVertex v) : SV_Target
{
    float4 b;
    ToneMapBlock(v, b);
    return max(max(b.x, b.y), max(b.z, b.w));
}

float AdaptAverageLuminancePS(PostProcessVertex v) : SV_Target
{
    const float measured = DownsampledLuminanceTexture.SampleLevel(ToneMapLinearClamp, float2(0.5, 0.5), 0);
    const float previous = AdaptionRate >= 1.0 ? 0.0 : ToneMapAverage();
    return previous + AdaptionRate * (measured - previous);
}

// ---- operators (c clamped below at 0, alpha kept)

float3 ToneDirect(float3 c) { return ToneMapLinearise(c); }

float3 ToneLinearToGamma(float3 c)
{
    return LinearSpaceLighting == 1 ? ToneMapToDisplay(c) : c;
}

float3 ToneReinhard(float3 c)
{
    const float3 x = ToneMapLinearise(c) / (ToneMapAverage() * ExposureScale);
    return ToneMapToDisplay(x / (1.0 + x));
}

float3 ToneFilmic(float3 c)
{
    const float3 x = ToneMapLinearise(c) / (ToneMapAverage() * ExposureScale);
    const float3 v2 = 2.0 * x;
    const float3 y = ((v2 * (0.3 * x + 0.05) + 0.004) / (v2 * (0.3 * x + 0.5) + 0.06) - 0.066667) * 1.379064;
    return ToneMapToDisplay(max(y, 0.0));
}

float3 ToneMaxWhite(float3 c)
{
    return ToneMapToDisplay(ToneMapLinearise(c) / (ToneMapAverage() + 0.0001));
}

float3 ToneLinearCamera(float3 c)
{
    return ToneMapToDisplay(ToneMapLinearise(c) * ScaleFactor);
}

float3 ToneAutoLinearCamera(float3 c)
{
    const float k = 1.25 / ToneMapAverage() * exp2(-1.11171 * ToneMapGamma);
    return ToneMapToDisplay(ToneMapLinearise(c) * k);
}

float3 TonePreserveContrast(float3 c)
{
    const float k = pow(1.740161 / (pow(ToneMapAverage(), 0.4) + 1.219), 2.5);
    return ToneMapToDisplay(ToneMapLinearise(c) * k);
}

#define TONE_MAP_SHADERS(name, op) \
    float4 name##PS(PostProcessVertex v) : SV_Target \
    { \
        const float4 c = max(InputBuffer.Load(int3(v.position.xy, 0)), 0.0); \
        return float4(op(c.rgb), c.a); \
    } \
    float4 name##MSPS(PostProcessVertex v, uint s : SV_SampleIndex) : SV_Target \
    { \
        const float4 c = max(InputBufferMS.Load(int2(v.position.xy), s), 0.0); \
        return float4(op(c.rgb), c.a); \
    }

TONE_MAP_SHADERS(Direct, ToneDirect)
TONE_MAP_SHADERS(LinearToGamma, ToneLinearToGamma)
TONE_MAP_SHADERS(Reinhard, ToneReinhard)
TONE_MAP_SHADERS(Filmic, ToneFilmic)
TONE_MAP_SHADERS(MaxWhite, ToneMaxWhite)
TONE_MAP_SHADERS(LinearCamera, ToneLinearCamera)
TONE_MAP_SHADERS(AutoLinearCamera, ToneAutoLinearCamera)
TONE_MAP_SHADERS(PreserveContrast, TonePreserveContrast)

technique11 GenerateLuminance { POST_PROCESS_PASS(GenerateLuminancePS) }
technique11 GenerateLuminanceMS { POST_PROCESS_PASS(GenerateLuminanceMSPS) }
technique11 DownsampleAverageLuminance { POST_PROCESS_PASS(DownsampleAveragePS) }
technique11 DownsampleContrastedAverageLuminance { POST_PROCESS_PASS(DownsampleAveragePS) }
technique11 DownsampleMaxLuminance { POST_PROCESS_PASS(DownsampleMaxPS) }
technique11 AdaptAverageLuminance { POST_PROCESS_PASS(AdaptAverageLuminancePS) }

technique11 ToneMapDirect { POST_PROCESS_PASS(DirectPS) }
technique11 ToneMapLinearToGamma { POST_PROCESS_PASS(LinearToGammaPS) }
technique11 ToneMapReinhard { POST_PROCESS_PASS(ReinhardPS) }
technique11 ToneMapFilmic { POST_PROCESS_PASS(FilmicPS) }
technique11 ToneMapMaxWhite { POST_PROCESS_PASS(MaxWhitePS) }
technique11 ToneMapLinearCamera { POST_PROCESS_PASS(LinearCameraPS) }
technique11 ToneMapAutoLinearCamera { POST_PROCESS_PASS(AutoLinearCameraPS) }
technique11 ToneMapPreserveContrast { POST_PROCESS_PASS(PreserveContrastPS) }
technique11 ToneMapDirectMS { POST_PROCESS_PASS(DirectMSPS) }
technique11 ToneMapLinearToGammaMS { POST_PROCESS_PASS(LinearToGammaMSPS) }
technique11 ToneMapReinhardMS { POST_PROCESS_PASS(ReinhardMSPS) }
technique11 ToneMapFilmicMS { POST_PROCESS_PASS(FilmicMSPS) }
technique11 ToneMapMaxWhiteMS { POST_PROCESS_PASS(MaxWhiteMSPS) }
technique11 ToneMapLinearCameraMS { POST_PROCESS_PASS(LinearCameraMSPS) }
technique11 ToneMapAutoLinearCameraMS { POST_PROCESS_PASS(AutoLinearCameraMSPS) }
technique11 ToneMapPreserveContrastMS { POST_PROCESS_PASS(PreserveContrastMSPS) }
