// "Halftone": one point per dot of a rotated square grid spanning twice the
// screen; the geometry shader turns each into a quad whose area follows
// the ink coverage of the separation, drawn as a soft disc or a texel of
// the halftone texture and added as coloured light.
#include "PostProcessCommon.h"

// The dot target's size (the standard VIEWPORTSIZE would report the
// device's viewport instead).
float2 ViewportSize : DOTTARGETSIZE;
float2 InvViewportSize : INVDOTTARGETSIZE;
int ViewportWidth : VIEWPORTWIDTH;
float MaxPointSize : MAXPOINTSIZE;
uint NumPointsX : NUMPOINTSX;
uint NumPointsY : NUMPOINTSY;
uint CMYKChannel : CMYKCHANNEL;
float RotAngle : ROTANGLE;
int InvertColour : INVERTCOLOUR;
float RotationRandomness : ROTATIONRANDOMNESS;
float PointScale : POINTSCALE;
float4 ChannelColour : CHANNELCOLOUR;
float4 TintColour : TINTCOLOUR;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D ProcessedBuffer : PROCESSEDBUFFER;
Texture2D HalftoneTexture : HALFTONETEXTURE;

SamplerState HalftoneLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

BlendState HalftoneAddLight {
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = ONE;
    BlendOp = ADD;
    SrcBlendAlpha = SRC_ALPHA;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};

struct HalftoneDot {
    float4 position : SV_Position;
    float4 colour : COLOR0;
    float size : TEXCOORD0;
};

struct HalftonePixel {
    float4 position : SV_Position;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
};

HalftoneDot HalftoneVS(uint k : SV_VertexID)
{
    const uint ix = k % NumPointsX, iy = k / NumPointsX;
    const float2 g = float2(float(ix) / float(NumPointsX) * 2.0 - 1.0, float(iy) / float(NumPointsY) * 2.0 - 1.0) * 2.0;
    const float cs = cos(RotAngle), sn = sin(RotAngle);
    const float2 p = float2(g.x * cs - g.y * sn, g.x * sn + g.y * cs);
    const float4 c = InputBuffer.SampleLevel(HalftoneLinearClamp, float2(0.5 * p.x + 0.5, 0.5 - 0.5 * p.y), 0);

    const float3 ink = 1.0 - c.rgb;
    const float black = min(ink.r, min(ink.g, ink.b));
    const float3 cmy = ink - black;
    float v = 1.0 - black;
    if (CMYKChannel == 1) v = cmy.x;
    else if (CMYKChannel == 2) v = cmy.y;
    else if (CMYKChannel == 3) v = cmy.z;
    else if (CMYKChannel == 4) v = dot(c.rgb * c.a, float3(0.333, 0.333, 0.333));

    HalftoneDot o;
    o.position = float4(p, 0, 1);
    o.colour = float4(ChannelColour.rgb, c.a);
    o.size = sqrt(max(v, 0.0));
    return o;
}

uint HalftoneHash(uint m)
{
    const uint k = m ^ (m << 13);
    return (k * (k * k * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

[maxvertexcount(4)]
void HalftoneGS(point HalftoneDot input[1], uint primitive : SV_PrimitiveID, inout TriangleStream<HalftonePixel> stream)
{
    if (input[0].size <= 0.001) return;
    const float2 extent = float2(ViewportSize.y / ViewportSize.x / float(NumPointsX), 1.0 / float(NumPointsY)) *
                        input[0].size * PointScale * 2.3;
    const float phi = float(HalftoneHash(primitive)) * RotationRandomness * 6.2831853 / 2147483648.0;
    const float cs = cos(phi), sn = sin(phi);
    [unroll] for (int k = 0; k < 4; ++k) {
        const float2 corner = float2(float(k & 1) * 2.0 - 1.0, float(k >> 1) * 2.0 - 1.0);
        const float2 turned = float2(corner.x * cs - corner.y * sn, corner.x * sn + corner.y * cs);
        HalftonePixel o;
        o.position = float4(input[0].position.xy + turned * extent, 0, 1);
        o.colour = input[0].colour;
        o.uv = float2(float(k & 1), 1.0 - float(k >> 1));
        stream.Append(o);
    }
}

float4 HalftonePS(HalftonePixel i) : SV_Target
{
    const float d = length(i.uv * 2.0 - 1.0);
    return float4(i.colour.rgb, saturate(4.0 * (1.0 - d)) * i.colour.a);
}

float4 HalftoneTexturedPS(HalftonePixel i) : SV_Target
{
    return HalftoneTexture.SampleLevel(HalftoneLinearClamp, i.uv, 0) * i.colour;
}

float4 CopyToScreenPS(PostProcessVertex v) : SV_Target
{
    const int3 texel = int3(v.position.xy, 0);
    return PostProcessBlend(InputBuffer.Load(texel), ProcessedBuffer.Load(texel));
}

#define HALFTONE_DOTS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, HalftoneVS())); \
        SetGeometryShader(CompileShader(gs_5_0, HalftoneGS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(HalftoneAddLight, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(PostProcessNoDepth, 0); \
        SetRasterizerState(PostProcessNoCull); }

technique11 Halftone { HALFTONE_DOTS(HalftonePS) }
technique11 HalftoneTextured { HALFTONE_DOTS(HalftoneTexturedPS) }
technique11 CopyToScreen { POST_PROCESS_PASS(CopyToScreenPS) }
