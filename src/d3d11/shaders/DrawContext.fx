// Immediate-mode overlay drawing: flat, vertex-coloured and textured
// triangles and lines in one colour.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4 DrawColour : DRAWCOLOUR = { 1, 1, 1, 1 };
int AlphaOnlyTexture = 0;
Texture2D<float4> DrawTexture : DRAWTEXTURE;
Texture2D<float4> AlphaDrawTexture : ALPHADRAWTEXTURE;

SamplerState LinearClamp { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

BlendState AlphaBlending { BlendEnable[0] = TRUE; SrcBlend = SRC_ALPHA; DestBlend = INV_SRC_ALPHA; BlendOp = ADD;
                           SrcBlendAlpha = ONE; DestBlendAlpha = ONE; BlendOpAlpha = ADD; };
BlendState BlendMode { BlendEnable[0] = TRUE; SrcBlend = SRC_ALPHA; DestBlend = INV_SRC_ALPHA; BlendOp = ADD;
                       SrcBlendAlpha = ONE; DestBlendAlpha = ONE; BlendOpAlpha = ADD; };
BlendState NoBlending { BlendEnable[0] = FALSE; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState Solid { FillMode = SOLID; CullMode = NONE; ScissorEnable = TRUE; };
RasterizerState SmoothLines { FillMode = SOLID; CullMode = NONE; ScissorEnable = TRUE; MultisampleEnable = TRUE;
                              AntialiasedLineEnable = TRUE; };

struct PlainOut { float4 Position : SV_Position; };
struct ColouredOut { float4 Position : SV_Position; float4 Colour : COLOR0; };
struct TexturedOut { float4 Position : SV_Position; float2 Uv : TEXCOORD0; };

PlainOut PlainVS(float3 position : POSITION)
{
    PlainOut o;
    o.Position = mul(float4(position, 1), WorldViewProjection);
    return o;
}

ColouredOut ColouredVS(float3 position : POSITION, float4 colour : COLOR0)
{
    ColouredOut o;
    o.Position = mul(float4(position, 1), WorldViewProjection);
    o.Colour = colour;
    return o;
}

TexturedOut TexturedVS(float3 position : POSITION, float2 uv : TEXCOORD0)
{
    TexturedOut o;
    o.Position = mul(float4(position, 1), WorldViewProjection);
    o.Uv = uv;
    return o;
}

float4 PlainPS(PlainOut i) : SV_Target { return DrawColour; }
float4 ColouredPS(ColouredOut i) : SV_Target { return DrawColour * i.Colour; }

float4 Texel(float2 uv)
{
    float4 texel = DrawTexture.SampleLevel(LinearClamp, uv, 0);
    if (AlphaOnlyTexture != 0) texel.rgb = float3(1, 1, 1);
    return texel;
}

float4 TexturedPS(TexturedOut i) : SV_Target { return DrawColour * Texel(i.Uv); }

float4 TexturedMaskedPS(TexturedOut i) : SV_Target
{
    float4 colour = DrawColour * Texel(i.Uv);
    colour.a *= AlphaDrawTexture.SampleLevel(LinearClamp, i.Uv, 0).a;
    return colour;
}

#define DRAW_PASS(vs, ps, blend, raster) pass P0 { \
    SetVertexShader(CompileShader(vs_4_0, vs())); SetGeometryShader(NULL); SetPixelShader(CompileShader(ps_4_0, ps())); \
    SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF); SetDepthStencilState(NoDepth, 0); SetRasterizerState(raster); }

technique11 RenderUntexturedTriangles { DRAW_PASS(PlainVS, PlainPS, AlphaBlending, Solid) }
technique11 RenderUntexturedColouredTriangles { DRAW_PASS(ColouredVS, ColouredPS, AlphaBlending, Solid) }
technique11 RenderLines { DRAW_PASS(PlainVS, PlainPS, AlphaBlending, SmoothLines) }
technique11 RenderTexturedTriangles { DRAW_PASS(TexturedVS, TexturedPS, BlendMode, Solid) }
technique11 RenderTexturedTrianglesAlpha { DRAW_PASS(TexturedVS, TexturedMaskedPS, BlendMode, Solid) }
technique11 RenderTexturedTrianglesOpaque { DRAW_PASS(TexturedVS, TexturedPS, NoBlending, Solid) }
