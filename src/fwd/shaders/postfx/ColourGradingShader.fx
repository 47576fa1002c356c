// "Colour Grading": per channel, tints for shadows, midtones and highlights
// shape a two-segment curve (split at 0.5), offsets lift each tonal range
// with a linear falloff, and a global tint and offset finish the grade. A
// value of 0.5 in any colour is neutral. The result (alpha 1) is mixed with
// the input by the common blend.
#include "PostProcessCommon.h"

float4 GlobalTint : GLOBALTINT;
float4 GlobalOffset : GLOBALOFFSET;
float4 ShadowTint : SHADOWTINT;
float4 ShadowOffset : SHADOWOFFSET;
float4 MidtoneTint : MIDTONETINT;
float4 MidtoneOffset : MIDTONEOFFSET;
float4 HighlightTint : HIGHLIGHTTINT;
float4 HighlightOffset : HIGHLIGHTOFFSET;
float4 MidtonePoint : MIDTONEPOINT;
float ShadowToneFalloff : SHADOWTONEFALLOFF;
float MidToneFalloff : MIDTONEFALLOFF;
float HighlightToneFalloff : HIGHLIGHTTONEFALLOFF;

Texture2D ColourBuffer : COLOURBUFFER;

float4 ColourGradePS(PostProcessVertex v) : SV_Target
{
    const float4 input = ColourBuffer.Load(int3(v.position.xy, 0));
    const float3 c = input.rgb;
    const float3 d = c - MidtonePoint.rgb;
    const float3 ws = 1.0 - saturate(c * ShadowToneFalloff);
    const float3 wm = 1.0 - saturate(abs(d) * MidToneFalloff);
    const float3 wh = saturate(d * HighlightToneFalloff);
    const float3 s = 2.0 * c * ShadowTint.rgb;
    const float3 m = 2.0 * c * MidtoneTint.rgb;
    const float3 h = 2.0 * c * HighlightTint.rgb;
    const float3 upper = m + max(2.0 * d, 0.0) * (h - m);
    const float3 lower = s + saturate(2.0 * c) * (m - s);
    float3 x = lerp(lower, upper, float3(c > 0.5));
    x += (ShadowOffset.rgb - 0.5) * ws + (MidtoneOffset.rgb - 0.5) * wm + (HighlightOffset.rgb - 0.5) * wh;
    x = max(2.0 * x * GlobalTint.rgb + GlobalOffset.rgb - 0.5, 0.0);
    return PostProcessBlend(input, float4(x, 1.0));
}

technique11 ColourCorrect { POST_PROCESS_PASS(ColourGradePS) }
