// "RGB Distortion": every row of a 512-row strip mesh shifted sideways by
// a sine wave perturbed with a random table, the red, green and blue
// channels each by their own amount; a mask image weakens the shift. The
// shift is worked out per mesh vertex and interpolated down the rows.
#include "PostProcessCommon.h"

float3 DistortAmount : DISTORTAMOUNT;
float SineScale : SINESCALE;
float NoiseScale : NOISESCALE;
float DistortYScale : DISTORTYSCALE;
float Speed : SPEED;
float Amount : AMOUNT;
float MaskImageAmount : MASKIMAGEAMOUNT;
float CurrentTime : CURRENTTIME;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D RandomTable : RANDOMTABLE;
Texture2D MaskImage : MASKIMAGE;

SamplerState RGBDistortLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState RGBDistortLinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };

struct RGBDistortVertex {
    float4 position : SV_Position;
    float3 u : TEXCOORD0; // the red, green and blue columns
    float v : TEXCOORD1;
};

RGBDistortVertex RGBDistortVS(float3 position : POSITION)
{
    RGBDistortVertex o;
    o.position = float4(position.xy, 0, 1);
    const float u = position.x * 0.5 + 0.5;
    const float v = 0.5 - position.y * 0.5;
    const float row = 1.0 - (position.y * 0.5 + 0.5);
    const float t0 = Speed * CurrentTime;
    const float y = row * DistortYScale + t0;
    const float3 s = sin(y * DistortAmount) * DistortAmount * SineScale;
    float3 n;
    n.r = RandomTable.SampleLevel(RGBDistortLinearWrap, float2(s.r + t0, 0), 0).r;
    n.g = RandomTable.SampleLevel(RGBDistortLinearWrap, float2(s.g + t0, 0), 0).r;
    n.b = RandomTable.SampleLevel(RGBDistortLinearWrap, float2(s.b + t0, 0), 0).r;
    const float3 shift = s * (1.0 + n * DistortAmount * NoiseScale) * Amount;
    const float4 k = MaskImage.SampleLevel(RGBDistortLinearClamp, float2(u, v), 0);
    const float m = 1.0 + MaskImageAmount * (k.r * k.r + k.g * k.g - 1.0);
    o.u = u + shift * m;
    o.v = v;
    return o;
}

float4 RGBDistortPS(RGBDistortVertex i) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(i.position.xy, 0));
    float4 r;
    r.r = InputBuffer.SampleLevel(RGBDistortLinearClamp, float2(i.u.r, i.v), 0).r;
    r.g = InputBuffer.SampleLevel(RGBDistortLinearClamp, float2(i.u.g, i.v), 0).g;
    r.b = InputBuffer.SampleLevel(RGBDistortLinearClamp, float2(i.u.b, i.v), 0).b;
    r.a = input.a;
    return PostProcessBlend(input, r);
}

technique11 ApplyRGBDistort {
    pass p0 {
        SetVertexShader(CompileShader(vs_5_0, RGBDistortVS()));
        SetPixelShader(CompileShader(ps_5_0, RGBDistortPS()));
        SetBlendState(PostProcessNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PostProcessNoDepth, 0);
        SetRasterizerState(PostProcessNoCull);
    }
}
