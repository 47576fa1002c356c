// "Colour Correction": three-point curves, channel scales, levels and gamma
// per channel, then one colour matrix (brightness, contrast, saturation,
// hue) applied to the row (colour, alpha), mixed with the input by the
// common post-process blend.
#include "PostProcessCommon.h"

float4x4 HsvMatrix : HSVMATRIX;
float InBlack : INBLACK;
float InWhite : INWHITE;
float OutBlack : OUTBLACK;
float OutWhite : OUTWHITE;
float Gamma : GAMMA;
float3 Lows : LOWS;
float3 Mids : MIDS;
float3 His : HIS;
float3 ColourScales : COLOURSCALES;

Texture2D ColourBuffer : COLOURBUFFER;

float4 ColourCorrectPS(PostProcessVertex v) : SV_Target
{
    const float4 input = ColourBuffer.Load(int3(v.position.xy, 0));
    const float3 c = input.rgb;
    // Below half the lower segment (clamped), above it the upper one, open
    // above 1.
    const float3 low = Lows + saturate(2.0 * c) * (Mids - Lows);
    const float3 high = Mids + max(2.0 * (c - 0.5), 0.0) * (His - Mids);
    float3 x = max(lerp(low, high, float3(c > 0.5)), 0.0);
    // Levels; an empty input range is a step at the black point.
    const float range = InWhite - InBlack;
    const float3 scaled = x * ColourScales;
    if (range != 0.0) x = max((scaled - InBlack) / range, 0.0);
    else x = float3(scaled > InBlack);
    x = exp2(Gamma * log2(x));
    x = x * (OutWhite - OutBlack) + OutBlack;
    const float3 corrected = mul(float4(x, input.a), HsvMatrix).rgb;
    return PostProcessBlend(input, float4(corrected, input.a));
}

technique11 ColourCorrect { POST_PROCESS_PASS(ColourCorrectPS) }
