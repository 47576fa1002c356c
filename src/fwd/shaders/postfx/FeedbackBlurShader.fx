// "Feedback Stretch+Blur": a band stretched down over the image in a turned
// frame, displaced by noise, blurred across more towards the bottom, with
// fading trails of the effect's earlier output (the history).
#include "PostProcessCommon.h"

float NoiseAmount : NOISEAMOUNT;
float NoiseIntensity : NOISEINTENSITY;
float BlurScale : BLURSCALE;
float Feedback : FEEDBACK;
float StretchRotation : STRETCHROTATION;
float StretchPosition : STRETCHPOSITION;
float StretchFalloff : STRETCHFALLOFF;
float CurrentTime : CURRENTTIME;
int UseColourRamp : USECOLOURRAMP;
// Set while a history is bound to PreviousInputBuffer.
int HasPreviousInput : HASPREVIOUSINPUT;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D PreviousInputBuffer : PREVIOUSINPUTBUFFER;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;

SamplerState FeedbackLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

float FeedbackHash01(float n) { return frac(sin(n) * 43758.546875); }

float FeedbackNoise2(float2 p)
{
    const float2 i = floor(p);
    const float2 f = p - i;
    const float2 s = f * f * (3.0 - 2.0 * f);
    const float n = i.x + 57.0 * i.y;
    const float a = lerp(FeedbackHash01(n), FeedbackHash01(n + 1.0), s.x);
    const float b = lerp(FeedbackHash01(n + 57.0), FeedbackHash01(n + 58.0), s.x);
    return lerp(a, b, s.y);
}

float FeedbackNoise3(float3 p)
{
    const float3 i = floor(p);
    const float3 f = p - i;
    const float3 s = f * f * (3.0 - 2.0 * f);
    const float n = i.x + 57.0 * i.y + 113.0 * i.z;
    const float lower = lerp(lerp(FeedbackHash01(n), FeedbackHash01(n + 1.0), s.x),
                             lerp(FeedbackHash01(n + 57.0), FeedbackHash01(n + 58.0), s.x), s.y);
    const float upper = lerp(lerp(FeedbackHash01(n + 113.0), FeedbackHash01(n + 114.0), s.x),
                             lerp(FeedbackHash01(n + 170.0), FeedbackHash01(n + 171.0), s.x), s.y);
    return lerp(lower, upper, s.z);
}

float FeedbackFbm2(float2 p)
{
    const float scales[3] = {2.02, 2.03, 2.01};
    float sum = 0.5 * FeedbackNoise2(p);
    float weight = 0.25;
    [unroll] for (int k = 0; k < 3; ++k) {
        p = scales[k] * float2(-0.8 * p.y, 0.8 * p.x + 0.36 * p.y);
        sum += weight * FeedbackNoise2(p);
        weight *= 0.5;
    }
    return sum;
}

uint FeedbackIntegerHash(uint n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

float4 AddCurrentFramePS(PostProcessVertex i) : SV_Target
{
    float width, height;
    InputBuffer.GetDimensions(width, height);
    const float2 uv = i.position.xy / float2(width, height);
    const float t = CurrentTime;
    const float R = StretchRotation, P = StretchPosition, F = StretchFalloff;
    float4 prev = HasPreviousInput != 0 ? PreviousInputBuffer.Load(int3(i.position.xy, 0)) : 0;
    const float F1 = 2.0 * FeedbackFbm2(float2(19.0 * uv.x + 0.5 * t, 19.0 * uv.y)) - 1.0;
    const float F2 = 2.0 * FeedbackFbm2(float2(25.0 * uv.x + 0.7, 25.0 * uv.y + 0.7 + 0.3 * t)) - 1.0;
    const float c = cos(R), s = sin(R);
    const float a = 2.0 * uv.x - 1.0, b = 2.0 * uv.y - 1.0;
    const float2 r = 0.5 * float2(a * c - b * s, b * c + a * s) + 0.5;
    const float e = P - F;
    const float ramp = max(r.y - e, 0.0) / (1.0 - e);
    const float g = ramp * ramp;
    const uint j = FeedbackIntegerHash(uint(int(trunc(30.0 * t)) + int(i.position.x)));
    const float stretch = g * (1.0 + float(j) * 0.3 / 2147483648.0);
    float vs = r.y, wy = 0.0;
    if (r.y > P) {
        vs = P;
        wy = 1.0;
    } else if (r.y > e) {
        const float k = (r.y - e) / F;
        vs = r.y + k * k * (P - r.y);
        wy = k * k;
    }
    const float ud = r.x + 0.01 * stretch * F1, vd = vs + 0.01 * stretch * F2;
    const float ad = 2.0 * ud - 1.0, bd = 2.0 * vd - 1.0;
    const float2 centre = 0.5 * float2(ad * c + bd * s, bd * c - ad * s) + 0.5;
    float F3 = 0.0;
    [unroll] for (int k = 0; k < 8; ++k) {
        const float scale = float(1 << k);
        F3 += FeedbackNoise3(float3(5.0 * scale * uv.x, 5.0 * scale * uv.y, 0.05 * scale * t)) / (2.0 * scale);
    }
    prev.rgb -= 0.1 * F3;
    float4 sum = 0;
    for (int y = -3; y <= 3; ++y)
        for (int x = -5; x <= 5; ++x)
            sum += InputBuffer.SampleLevel(FeedbackLinearClamp,
                                           centre + float2(float(x) * stretch * BlurScale / width, float(y) * wy / height), 0);
    const float4 blur = sum * 0.012987;
    const float f = stretch > 0.0 ? min(pow(2.0 * stretch, 0.1), 1.0) * Feedback : 0.0;
    return max(blur, prev * f);
}

float4 BlurFeedbackPS(PostProcessVertex i) : SV_Target
{
    return HasPreviousInput != 0 ? PreviousInputBuffer.Load(int3(i.position.xy, 0)) : 0;
}

float4 ApplyFeedbackBlurPS(PostProcessVertex i) : SV_Target
{
    const float4 history = HasPreviousInput != 0 ? PreviousInputBuffer.Load(int3(i.position.xy, 0)) : 0;
    return PostProcessBlend(InputBuffer.Load(int3(i.position.xy, 0)), history);
}

technique11 AddCurrentFrame { POST_PROCESS_PASS(AddCurrentFramePS) }
technique11 BlurFeedback { POST_PROCESS_PASS(BlurFeedbackPS) }
technique11 ApplyFeedbackBlur { POST_PROCESS_PASS(ApplyFeedbackBlurPS) }
