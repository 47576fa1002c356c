// "Distortion": every row of a 512-row strip mesh shifted sideways by a
// sine wave perturbed with a random table (worked out per mesh vertex),
// then per pixel a gated tearing wave, blocky pixel noise, a frame that
// rolls in the last tenth of every 2.5 s and random whole-frame jumps; a
// mask image weakens every displacement. Mixed with the input by the
// common post-process blend.
#include "PostProcessCommon.h"

float SineScale : SINESCALE;
float NoiseScale : NOISESCALE;
float DistortYScale : DISTORTYSCALE;
float Speed : SPEED;
float Amount : AMOUNT;
float FrameGlitchAmount : FRAMEGLITCHAMOUNT;
float DistortionAmount : DISTORTIONAMOUNT;
float Blockiness : BLOCKINESS;
float2 PixelNoiseAmount : PIXELNOISEAMOUNT;
float2 PixelNoiseScale : PIXELNOISESCALE;
float MaskImageAmount : MASKIMAGEAMOUNT;
float CurrentTime : CURRENTTIME;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D RandomTable : RANDOMTABLE;
Texture2D RandomTable2 : RANDOMTABLE2;
Texture2D MaskImage : MASKIMAGE;

SamplerState DistortLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState DistortLinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };
SamplerState DistortPointWrap { Filter = MIN_MAG_MIP_POINT; AddressU = WRAP; AddressV = WRAP; };

struct DistortVertex {
    float4 position : SV_Position;
    float2 shifted : TEXCOORD0; // the row-shifted coordinate
    float2 plain : TEXCOORD1;
};

DistortVertex DistortVS(float3 position : POSITION)
{
    DistortVertex o;
    o.position = float4(position.xy, 0, 1);
    const float u = position.x * 0.5 + 0.5;
    const float v = 0.5 - position.y * 0.5;
    const float row = 1.0 - (position.y * 0.5 + 0.5);
    const float t0 = Speed * CurrentTime;
    const float y = row * DistortYScale + t0;
    const float s = sin(y) * SineScale;
    const float n = RandomTable.SampleLevel(DistortLinearWrap, float2(s + t0, 0), 0).r;
    o.shifted = float2(u + s * (1.0 + n * NoiseScale) * Amount, v);
    o.plain = float2(u, v);
    return o;
}

float DistortTable(SamplerState s, float x)
{
    return RandomTable.SampleLevel(s, float2(x, 0), 0).r;
}

float4 DistortPS(DistortVertex i) : SV_Target
{
    const float t = Speed * CurrentTime;
    const float g = FrameGlitchAmount;
    const float2 ud = i.shifted;
    const float4 input = InputBuffer.SampleLevel(DistortLinearClamp, i.plain, 0);
    float width, height;
    InputBuffer.GetDimensions(width, height);

    const float3 mask = MaskImage.SampleLevel(DistortLinearClamp, ud, 0).rgb;
    const float grey = (mask.r + mask.g + mask.b) / 3.0;
    const float m = 1.0 + MaskImageAmount * (grey * grey - 1.0);

    // The tearing wave, gated on and off as time goes on.
    const float a = max(abs(sin(0.1 * t)) - 0.3, 0.0) * 0.08;
    const float b = (abs(sin(0.4 * CurrentTime * Speed)) + 0.2) * ud.y;
    const float x1 = ud.y * a + t;
    const float j1 = lerp(DistortTable(DistortLinearClamp, x1), DistortTable(DistortPointWrap, x1), Blockiness);
    const float x2 = 0.5 * b + t;
    const float j2 = lerp(DistortTable(DistortLinearClamp, x2), DistortTable(DistortPointWrap, x2), Blockiness) * 0.4;
    const float j = j1 + j2 * max(frac(2.0 * t) - 0.5, 0.0);
    const float gate = 2.0 * saturate(frac(t) - (1.1 - DistortionAmount) * 0.5);
    const float wave = abs(sin(t)) * j * gate;

    // Blocky pixel noise.
    const float2 cell = trunc(i.position.xy * PixelNoiseScale) / float2(width, height);
    const float p1 = DistortTable(DistortLinearWrap, dot(cell, float2(0.8, 0.3)) + t);
    const float p2 = RandomTable2.SampleLevel(DistortLinearWrap, float2(dot(cell, float2(0.2, 0.7)) + t + 0.5, 0), 0).r;
    float2 q = ud + 2.0 * max(float2(p1, p2) - 0.5, 0.0) * PixelNoiseAmount + float2(wave * DistortionAmount, 0.0);

    // The frame rolls during the last tenth of every 2.5 s.
    const float ramp = max(frac(0.4 * CurrentTime) - 0.9, 0.0) * 10.0;
    const float k = DistortTable(DistortLinearWrap, ud.x * a + t);
    const float rolled = q.y + ramp * (k + 0.7 * (1.0 - k)) * g;

    // Random whole-frame jumps.
    const float tg = (g + 1.0) * t;
    const float h = 1.0 - 0.2 * (1.0 - g);
    const float e = (1.5 - g) * 0.5;
    float2 jump;
    jump.x = e < 20.0 * (frac(0.19 * tg) - 0.95 * h) ? frac(3.0 * tg) : q.x;
    jump.y = e < 20.0 * (frac(0.13 * tg) - 0.95 * h) ? frac(2.9 * tg) : rolled;
    q = lerp(q, jump, saturate(10.0 * g));

    const float2 weighted = ud + Amount * (q - ud);
    const float2 f = i.plain + m * (weighted - i.plain);
    return PostProcessBlend(input, InputBuffer.SampleLevel(DistortLinearClamp, f, 0));
}

technique11 ApplyDistort {
    pass p0 {
        SetVertexShader(CompileShader(vs_5_0, DistortVS()));
        SetPixelShader(CompileShader(ps_5_0, DistortPS()));
        SetBlendState(PostProcessNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PostProcessNoDepth, 0);
        SetRasterizerState(PostProcessNoCull);
    }
}
