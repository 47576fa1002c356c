// "Streaks": the bright part of the image at half size, smeared along a
// direction by repeated 15-tap blurs, summed over the directions and
// blended with the input.
#include "PostProcessCommon.h"

float StreakLength : STREAKLENGTH;
float StreakBrightness : STREAKBRIGHTNESS;
float Threshold : THRESHOLD;
// Tap step in texture units of the half-size targets.
float2 StreakDirection : STREAKDIRECTION;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D GlowResultBuffer : GLOWRESULTBUFFER;

// Weights of the taps at distance 0 to 7; each pass gains 1.35 over a
// normalised blur, so repeated passes lengthen and brighten the streak.
static const float KernelWeights[8] = {1.0, 0.8, 0.65, 0.55, 0.48, 0.41, 0.35, 0.3};
static const float StreakGain = 1.35 / 8.08;

SamplerState StreaksLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

BlendState StreaksAdditive {
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};

struct StreaksVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

StreaksVertex StreaksVS(float3 position : POSITION)
{
    StreaksVertex o;
    o.position = float4(position.xy, 0, 1);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

float4 ThresholdInputPS(StreaksVertex i) : SV_Target
{
    const float4 c = InputBuffer.SampleLevel(StreaksLinearClamp, i.uv, 0);
    return float4(max(c.rgb - Threshold, 0.0), c.a);
}

float4 GenerateStreaksPS(StreaksVertex i) : SV_Target
{
    float4 sum = 0;
    [unroll] for (int j = -7; j <= 7; ++j)
        sum += KernelWeights[abs(j)] * InputBuffer.SampleLevel(StreaksLinearClamp, i.uv + float(j) * StreakDirection, 0);
    return sum * StreakGain;
}

float4 ApplyStreaksPS(StreaksVertex i) : SV_Target { return InputBuffer.Load(int3(i.position.xy, 0)); }

float4 CopyToScreenPS(StreaksVertex i) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(i.position.xy, 0));
    const float4 streaks = GlowResultBuffer.SampleLevel(StreaksLinearClamp, i.uv, 0) * StreakBrightness;
    return PostProcessBlend(input, streaks);
}

#define STREAKS_PASS(ps, blend) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, StreaksVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(PostProcessNoDepth, 0); \
        SetRasterizerState(PostProcessNoCull); }

technique11 ThresholdInput { STREAKS_PASS(ThresholdInputPS, PostProcessNoBlend) }
technique11 GenerateStreaks { STREAKS_PASS(GenerateStreaksPS, PostProcessNoBlend) }
technique11 ApplyStreaks { STREAKS_PASS(ApplyStreaksPS, StreaksAdditive) }
technique11 CopyToScreen { STREAKS_PASS(CopyToScreenPS, PostProcessNoBlend) }
