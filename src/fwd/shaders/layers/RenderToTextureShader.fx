// A render-to-texture node's texture: shown over the frame as a preview
// (scaled about the centre by RenderToTextureScale, without or with its
// alpha), and copied texel by texel with the colour conversion of a
// linear-colour frame (rgb = max(rgb, 0) ^ 2.2, alpha kept).

float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float2 RenderToTextureScale : RTTTEXTURESCALE;
Texture2D RTTTexture : RTTTEXTURE;

SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

struct PreviewVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

// One triangle over the scaled square; uv runs 0..1 across the square.
PreviewVertex PreviewVS(uint id : SV_VertexID)
{
    PreviewVertex o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.position = float4((corner * float2(2, -2) + float2(-1, 1)) * RenderToTextureScale, 0, 1);
    o.uv = corner;
    return o;
}

float4 PreviewPS(PreviewVertex v) : SV_Target
{
    clip(1.0 - max(v.uv.x, v.uv.y));
    return float4(RTTTexture.SampleLevel(LinearClamp, v.uv, 0).rgb, 1);
}

float4 PreviewAlphaPS(PreviewVertex v) : SV_Target
{
    clip(1.0 - max(v.uv.x, v.uv.y));
    return RTTTexture.SampleLevel(LinearClamp, v.uv, 0);
}

float4 FullScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float4 LinearToGammaPS(float4 position : SV_Position) : SV_Target
{
    float4 c = RTTTexture.Load(int3(int2(position.xy), 0));
    return float4(pow(max(c.rgb, 0.0), 2.2), c.a);
}

#define RTT_PASS(vs, ps) pass P0 { \
    SetVertexShader(CompileShader(vs_5_0, vs())); SetPixelShader(CompileShader(ps_5_0, ps())); \
    SetDepthStencilState(NoDepth, 0); SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
    SetRasterizerState(NoCull); }

technique11 ColorNormal { RTT_PASS(PreviewVS, PreviewPS) }
technique11 ColorNormalAlpha { RTT_PASS(PreviewVS, PreviewAlphaPS) }
technique11 CopyResolveLinearToGamma { RTT_PASS(FullScreenVS, LinearToGammaPS) }
