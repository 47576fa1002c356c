// "Twirl Image Warp": the image turned about its centre by an angle that
// grows with the distance from it. With p = 2 uv - 1, rho = |p| and theta
// the angle of p from the +y axis of texture space towards +x, a pixel shows
// the source at rho (sin phi, cos phi) / 2 + 1/2 where
// phi = m (theta + AngleOffset + rho RadialScale) and m is the mask's red
// (1 without a mask).
#include "PostProcessCommon.h"

Texture2D SourceTexture : SOURCETEXTURE;
Texture2D MaskTexture : MASKTEXTURE;
float MaskTextureAmount : MASKTEXTUREAMOUNT;
float RadialScale : RADIALSCALE;
float AngleOffset : ANGLEOFFSET;

SamplerState TwirlLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState TwirlLinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };

struct TwirlVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

TwirlVertex TwirlVS(float3 position : POSITION)
{
    TwirlVertex o;
    o.position = float4(position.xy, 0, 1);
    o.uv = float2(position.x * 0.5 + 0.5, -position.y * 0.5 + 0.5);
    return o;
}

float4 TwirlPS(TwirlVertex v) : SV_Target
{
    // The pixel's own texel centre (the target has the source's size):
    // without a turn every pixel reads exactly its own texel.
    float2 size;
    SourceTexture.GetDimensions(size.x, size.y);
    const float2 uv = v.position.xy / size;
    float m = 1.0 + MaskTextureAmount * (MaskTexture.SampleLevel(TwirlLinearWrap, uv, 0).r - 1.0);
    float2 p = uv * 2.0 - 1.0;
    float rho = length(p);
    // atan2(0, 0) is 0: the centre keeps its place.
    float theta = atan2(p.x, p.y);
    float phi = m * (theta + AngleOffset + rho * RadialScale);
    // rho (sin phi, cos phi) as p turned by phi - theta: exactly p when
    // nothing turns.
    float turn = phi - theta;
    float c = cos(turn), s = sin(turn);
    float2 warped = uv + 0.5 * (float2(p.x * c + p.y * s, p.y * c - p.x * s) - p);
    float4 input = SourceTexture.SampleLevel(TwirlLinearClamp, uv, 0);
    float4 displaced = SourceTexture.SampleLevel(TwirlLinearClamp, warped, 0);
    return PostProcessBlend(input, displaced);
}

technique11 ApplyDisplacement2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, TwirlVS()));
        SetPixelShader(CompileShader(ps_5_0, TwirlPS()));
        SetBlendState(PostProcessNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PostProcessNoDepth, 0);
        SetRasterizerState(PostProcessNoCull);
    }
}
