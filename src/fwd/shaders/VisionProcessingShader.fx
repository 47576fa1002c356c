// The video nodes' image operations: full-screen passes that read the input
// image (INPUTTEXTURE) and, for masks, a second image (EDGETEXTURE) at the
// pass's texture coordinate and write the bound target.

Texture2D InputTexture : INPUTTEXTURE;
Texture2D EdgeTexture : EDGETEXTURE;
float4 Colour0 : COLOUR0;
int UseAlphaChannel : USEALPHACHANNEL;

SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
// Linear blending: source alpha over the target.
BlendState LinearBlend {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
RasterizerState NoCull { CullMode = NONE; };

struct PassVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

// The full-screen triangle; uv = position x (0.5, -0.5) + 0.5.
PassVertex PassThroughVS(uint id : SV_VertexID)
{
    PassVertex o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    o.uv = o.position.xy * float2(0.5, -0.5) + 0.5;
    return o;
}

float4 CopyToAlphaPS(PassVertex v) : SV_Target
{
    return float4(InputTexture.Sample(LinearClamp, v.uv).rgb, EdgeTexture.Sample(LinearClamp, v.uv).r);
}

float4 CopyToScreenPS(PassVertex v) : SV_Target
{
    return abs(InputTexture.Sample(LinearClamp, v.uv));
}

float4 CopyAlphaToScreenPS(PassVertex v) : SV_Target
{
    float a = abs(InputTexture.Sample(LinearClamp, v.uv).a);
    return float4(a, a, a, 1);
}

// Where the mask is white the target stays, where it is black the input
// replaces it; the mask's mean of red, green and blue mixes the two.
float4 BlendTargetWithMaskPS(PassVertex v) : SV_Target
{
    float3 mask = EdgeTexture.Sample(LinearClamp, v.uv).rgb;
    float m = 0.3333 * (mask.r + mask.g + mask.b);
    float alpha = UseAlphaChannel != 0 ? 1.0 - m : m;
    return float4(InputTexture.Sample(LinearClamp, v.uv).rgb, alpha) * Colour0;
}

#define VISION_PASS(ps, blend) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, PassThroughVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(NoDepth, 0); \
        SetRasterizerState(NoCull); }

technique11 CopyToAlpha { VISION_PASS(CopyToAlphaPS, NoBlend) }
technique11 CopyToScreen { VISION_PASS(CopyToScreenPS, NoBlend) }
technique11 CopyAlphaToScreen { VISION_PASS(CopyAlphaToScreenPS, NoBlend) }
technique11 BlendTargetWithMask { VISION_PASS(BlendTargetWithMaskPS, LinearBlend) }
