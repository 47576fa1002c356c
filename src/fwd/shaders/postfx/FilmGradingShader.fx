// "Film Grading": a radial blur towards CENTREPOS growing with the distance
// from it, each colour channel smeared by its own length (chromatic
// aberration), a filmic tone curve with exposure, a vignette about the
// screen centre and sine-hash grain, mixed with the input by the common
// post-process blend.
#include "PostProcessCommon.h"

float2 InvRenderTargetSize : INVRENDERTARGETSIZE;
float BlurAmount : BLURAMOUNT;
float BlurScale : BLURSCALE;
float ChromaticAmount : CHROMATICAMOUNT;
float VignetteWidth : VIGNETTEWIDTH;
float ToneMapGamma : TONEMAPGAMMA;
float NoiseAmount : NOISEAMOUNT;
float CurrentTime : CURRENTTIME;
float2 CentrePos : CENTREPOS;
int NumTapsRequired : NUMTAPSREQUIRED;

// The filmic curve's shoulder, linear section, toe and white point.
static const float ToneA = 0.15;
static const float ToneB = 0.35;
static const float ToneC = 0.1;
static const float ToneD = 0.2;
static const float ToneE = 0.02;
static const float ToneF = 0.3;
static const float ToneW = 3.2;

Texture2D InputBuffer : INPUTBUFFER;
SamplerState FilmGradingLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

float FilmCurve(float x)
{
    return (x * (ToneA * x + ToneC * ToneB) + ToneD * ToneE) / (x * (ToneA * x + ToneB) + ToneD * ToneF) - ToneE / ToneF;
}

float SineHash(float2 uv, float2 s)
{
    return frac(sin(dot(uv, s) + CurrentTime) * 43758.546875);
}

float4 Grade(PostProcessVertex v, int taps)
{
    const int2 pixel = int2(v.position.xy);
    const float4 input = InputBuffer.Load(int3(pixel, 0));
    const float2 uv = float2(pixel) * InvRenderTargetSize;
    const float2 q = uv * 2.0 - 1.0;
    const float2 d = q - CentrePos;
    const float len = length(d);
    const float2 u = len > 1e-5 ? -d / len : -d;
    const float strength = max(len - saturate(1.0 - BlurAmount), 0.0);
    const float g1 = SineHash(uv, float2(11.7, 27.0));
    const float2 stepR = u * strength * (1.0 + g1 * NoiseAmount) * BlurScale;
    const float k = 1.0 + ChromaticAmount;
    const float2 stepG = stepR * k;
    const float2 stepB = stepR * k * k;
    float3 sum = 0.0;
    for (int i = 0; i < taps; ++i) {
        sum.r += InputBuffer.SampleLevel(FilmGradingLinearClamp, uv + i * stepR, 0).r;
        sum.g += InputBuffer.SampleLevel(FilmGradingLinearClamp, uv + i * stepG, 0).g;
        sum.b += InputBuffer.SampleLevel(FilmGradingLinearClamp, uv + i * stepB, 0).b;
    }
    const float3 average = sum / float(max(taps, 1));
    const float3 x = pow(max(average, 0.0), 2.2) * ToneMapGamma * 2.0;
    const float3 curved = float3(FilmCurve(x.r), FilmCurve(x.g), FilmCurve(x.b));
    const float3 toned = pow(max(curved / FilmCurve(ToneW), 0.0), 1.0 / 2.2);
    const float vignette = saturate(1.0 - dot(q, q) * VignetteWidth);
    const float g2 = SineHash(uv, float2(1.2, 123.0)) * NoiseAmount * 0.1;
    const float3 graded = max(toned * vignette - g2, 0.0);
    return PostProcessBlend(input, float4(graded, input.a));
}

float4 FilmGradingPS(PostProcessVertex v) : SV_Target
{
    return Grade(v, 20);
}

float4 FilmGradingVariablePS(PostProcessVertex v) : SV_Target
{
    return Grade(v, clamp(NumTapsRequired, 1, 100));
}

technique11 FilmGrading { POST_PROCESS_PASS(FilmGradingPS) }
technique11 FilmGradingVariable { POST_PROCESS_PASS(FilmGradingVariablePS) }
