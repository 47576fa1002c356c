// "Screen Warp": a radial lens warp. A point at distance d from the centre
// (the vertical axis scaled by 0.6, rounder on a wide screen) moves towards
// the centre by Amount x f of its distance, f falling from 1 inside
// InnerRadius to 0 at OuterRadius (and below 0 beyond it); the warped
// image fades to black over the outer 2 % on each side.
#include "PostProcessCommon.h"

float2 InvViewportSize : INVVIEWPORTSIZE;
int ViewportWidth : VIEWPORTWIDTH;
float Amount : AMOUNT;
float InnerRadius : INNERRADIUS;
float OuterRadius : OUTERRADIUS;
Texture2D InputBuffer : INPUTBUFFER;

SamplerState ScreenWarpLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

struct ScreenWarpVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

ScreenWarpVertex ScreenWarpVS(float3 position : POSITION)
{
    ScreenWarpVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

float4 ScreenWarpPS(ScreenWarpVertex v) : SV_Target
{
    float2 p = float2(2.0 * v.uv.x - 1.0, 1.2 * v.uv.y - 0.6);
    float d = length(p);
    float t = max(d - InnerRadius, 0.0) / max(OuterRadius - InnerRadius, 0.0001);
    float f = 1.0 - t;
    float2 direction = d > 0.0 ? p / d : float2(0.0, 0.0);
    float2 q = p - Amount * f * max(d, 0.005) * direction;
    float2 s = float2(0.5 * q.x + 0.5, q.y / 1.2 + 0.5);
    float edge = min(min(s.x - 0.02, s.y - 0.02), min(0.98 - s.x, 0.98 - s.y));
    float fade = 1.0 - saturate(-50.0 * edge);
    float4 warped = InputBuffer.SampleLevel(ScreenWarpLinearClamp, s, 0);
    float4 input = InputBuffer.SampleLevel(ScreenWarpLinearClamp, v.uv, 0);
    return PostProcessBlend(input, float4(warped.rgb * fade, warped.a));
}

technique11 ApplyDistort
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, ScreenWarpVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, ScreenWarpPS()));
        SetBlendState(PostProcessNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PostProcessNoDepth, 0);
        SetRasterizerState(PostProcessNoCull);
    }
}
