// The look-at trigger's hit-point markers: a quad of a fixed size on the
// screen centred on a point of the trigger's local space. The point goes
// through WORLDVIEWPROJECTION; the quad's corners are added in clip space,
// scaled by QUADSIZE (x already divided by the target's aspect) and by w,
// so the marker keeps its size whatever its distance. "RenderFlatQuad"
// fills it with TOUCHPOINTCOLOUR, "RenderTexturedQuad" tints TOUCHTEXTURE
// with it. Both blend over the scene with alpha, without depth.

float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float3 QuadSize : QUADSIZE;
float4 TouchPointColour : TOUCHPOINTCOLOUR;
float3 TouchPointPos : TOUCHPOINTPOS;
Texture2D TouchTexture : TOUCHTEXTURE;

SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
// Over the scene: colour by the marker's alpha, coverage added to the
// target's alpha.
BlendState AlphaBlend {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = INV_SRC_ALPHA;
};
RasterizerState NoCull { CullMode = NONE; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };

struct QuadInput {
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
};

struct QuadVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

QuadVertex QuadVS(QuadInput input)
{
    QuadVertex o;
    float4 centre = mul(float4(TouchPointPos, 1), WorldViewProjection);
    o.position = float4(centre.xy + input.position.xy * QuadSize.xy * centre.w, centre.zw);
    o.uv = input.uv;
    return o;
}

float4 FlatPS(QuadVertex v) : SV_Target
{
    return TouchPointColour;
}

float4 TexturedPS(QuadVertex v) : SV_Target
{
    return TouchTexture.Sample(LinearClamp, v.uv) * TouchPointColour;
}

#define LOOKAT_PASS(ps) pass P0 { \
    SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, ps())); \
    SetBlendState(AlphaBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); SetDepthStencilState(NoDepth, 0); \
    SetRasterizerState(NoCull); }

technique11 RenderFlatQuad { LOOKAT_PASS(FlatPS) }
technique11 RenderTexturedQuad { LOOKAT_PASS(TexturedPS) }
