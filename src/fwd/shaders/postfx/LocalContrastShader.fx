// "Local Contrast": brightness and contrast (one row-vector matrix) applied
// in proportion to the pixel's difference from a blurred quarter-size copy,
// so that flat areas keep their colour and detail takes the new contrast.
// Mixed with the input by the common blend.
#include "PostProcessCommon.h"

float4x4 HsvMatrix : HSVMATRIX;
float LocalWeight : LOCALWEIGHT;
Texture2D ColourBuffer : COLOURBUFFER;
Texture2D BlurredColourBuffer : BLURREDCOLOURBUFFER;

SamplerState LocalContrastLinearClamp {
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
};

float4 LocalContrastPS(PostProcessVertex v) : SV_Target
{
    const float4 c = ColourBuffer.Load(int3(v.position.xy, 0));
    uint width, height;
    ColourBuffer.GetDimensions(width, height);
    const float2 uv = v.position.xy / float2(width, height);
    const float3 s = BlurredColourBuffer.SampleLevel(LocalContrastLinearClamp, uv, 0).rgb;
    const float3 diff = abs(c.rgb - s);
    const float w = saturate(((diff.r + diff.g + diff.b) * 0.3333) * LocalWeight);
    const float3 m = mul(float4(c.rgb, 1.0), HsvMatrix).rgb;
    return PostProcessBlend(c, float4(c.rgb + w * (m - c.rgb), c.a));
}

technique11 ColourCorrect { POST_PROCESS_PASS(LocalContrastPS) }
