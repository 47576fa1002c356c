// "Cross Hatch": each pixel's darkness, roughened by animated value noise,
// mixes two neighbouring tiles of a strip of hatch patterns (lightest
// first); a second noise turns the pattern per area. Blended with the
// input by the common post-process blend.
#include "PostProcessCommon.h"

float CurrentTime : CURRENTTIME;
float AnimationRate : ANIMATIONRATE;
int NumHatchTextures : NUMHATCHTEXTURES;
float HatchTextureScale : HATCHTEXTURESCALE;
float2 HatchTextureOffset : HATCHTEXTUREOFFSET;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D HatchTexture : HATCHTEXTURE;

SamplerState HatchLinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };

struct HatchVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

HatchVertex HatchVS(float3 position : POSITION)
{
    HatchVertex o;
    o.position = float4(position.xy, 0, 1);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

// The integer hash of a lattice number (32-bit wrap-around, 31 bits kept).
float HatchHash(int n)
{
    uint m = uint(n);
    m = (m << 13) ^ m;
    return float((m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu);
}

// Value noise over the integer lattice, in about (-1, 1].
float HatchNoise(float3 p)
{
    const float3 i = floor(p);
    const float3 f = p - i;
    const float3 w = f * f * (3.0 - 2.0 * f);
    const int n = int(i.x) + 57 * int(i.y) + 113 * int(i.z);
    const float x00 = lerp(HatchHash(n), HatchHash(n + 1), w.x);
    const float x10 = lerp(HatchHash(n + 57), HatchHash(n + 58), w.x);
    const float x01 = lerp(HatchHash(n + 113), HatchHash(n + 114), w.x);
    const float x11 = lerp(HatchHash(n + 170), HatchHash(n + 171), w.x);
    const float y0 = lerp(x00, x10, w.y);
    const float y1 = lerp(x01, x11, w.y);
    return 1.0 - lerp(y0, y1, w.z) / 1073741824.0;
}

float3 HatchTile(int index, float2 t)
{
    if (index < 0) return 1.0;
    if (index >= NumHatchTextures) return 0.0;
    const float k = float(NumHatchTextures);
    const float2 uv = float2((0.97 * t.x + 0.015) / k + float(index) / k, 0.97 * t.y + 0.015);
    return HatchTexture.SampleLevel(HatchLinearWrap, uv, 0).rgb;
}

float4 CrossHatchPS(HatchVertex i) : SV_Target
{
    const float4 c = InputBuffer.Load(int3(i.position.xy, 0));
    const float brightness = sqrt((c.r + c.g + c.b) * 0.333);
    const float time = CurrentTime * AnimationRate;

    const float2 q = 0.7 * i.uv + 0.3;
    const float a = abs(HatchNoise(float3(q, 0.5 * time))) + 0.5 * abs(HatchNoise(float3(2.0 * q, time))) +
                    0.25 * abs(HatchNoise(float3(4.0 * q, 2.0 * time)));
    const float darkness = 1.0 - (brightness - 0.2 * a);

    const float b = abs(HatchNoise(float3(i.uv, 1.2 * time))) + 0.5 * abs(HatchNoise(float3(2.0 * i.uv, 2.4 * time))) +
                    0.25 * abs(HatchNoise(float3(4.0 * i.uv, 4.8 * time)));
    const float angle = trunc(16.0 * b) * 0.333;
    const float2 h = i.uv * HatchTextureScale + HatchTextureOffset;
    const float2 g = 2.0 * h - 1.0;
    const float cs = cos(angle), sn = sin(angle);
    const float2 turned = float2(g.x * cs + g.y * sn, g.y * cs - g.x * sn);
    const float2 t = frac(0.5 * turned + 0.5);

    const float level = float(NumHatchTextures) * darkness;
    const int i0 = int(trunc(level));
    const float3 hatch = lerp(HatchTile(i0, t), HatchTile(i0 + 1, t), frac(level));
    return PostProcessBlend(c, float4(hatch, c.a));
}

technique11 CrossHatch { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, HatchVS()));
        SetPixelShader(CompileShader(ps_5_0, CrossHatchPS()));
        SetBlendState(PostProcessNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PostProcessNoDepth, 0);
        SetRasterizerState(PostProcessNoCull); } }
