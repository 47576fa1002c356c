// "VHS Scanlines": every pixel darkened by its distance from the centre of
// its cell of a regular grid (cells of 2 / scale pixels, at least one
// pixel), the whole brightened by (intensity + 1); mixed with the input by
// the common post-process blend.
#include "PostProcessCommon.h"

float2 InvViewportSize : INVVIEWPORTSIZE;
int ViewportWidth : VIEWPORTWIDTH;
float NoiseAmount : NOISEAMOUNT;
float2 NoiseScale : NOISESCALE;
float NoiseIntensity : NOISEINTENSITY;
float CurrentTime : CURRENTTIME;

Texture2D InputBuffer : INPUTBUFFER;

float4 ApplyScanlinesPS(PostProcessVertex v) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    const float2 s = min(NoiseScale * 0.5, 1.0);
    const float2 f = frac(s * v.position.xy) - 0.5;
    const float d = length(f);
    const float k = NoiseAmount * NoiseIntensity * d;
    const float m = max(1.0 - k * k * k * k, 0.0);
    return PostProcessBlend(input, float4(input.rgb * m * (NoiseIntensity + 1.0), input.a));
}

technique11 ApplyScanlines { POST_PROCESS_PASS(ApplyScanlinesPS) }
