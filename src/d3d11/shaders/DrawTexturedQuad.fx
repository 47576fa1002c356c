// Textured and untextured quads without vertex buffers: the vertex index
// picks a corner of two triangles.
#include "QuadCorners.fxh"

Texture2D InputTexture : TEXTUREMAP;
float4x4 Transform : TRANSFORM;
float2 Scaling : SCALE = { 1, 1 };
float2 Offset : OFFSET = { 0, 0 };
float4 BorderColour : BORDERCOLOUR = { 0, 0, 0, 1 };
float4 QuadColour : QUADCOLOUR = { 1, 1, 1, 1 };
float4 SourceRect : SOURCERECT = { 0, 0, 1, 1 };
float4 DestRect : DESTRECT = { 0, 0, 1, 1 };

SamplerState LinearSampler { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState PointSampler { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

static const float2 RectCorners[6] = { float2(0, 1), float2(0, 0), float2(1, 1), float2(1, 1), float2(0, 0), float2(1, 0) };

struct QuadVertex { float4 Position : SV_Position; float2 Uv : TEXCOORD0; };

float2 FlipV(float2 uv) { return float2(uv.x, 1 - uv.y); }

QuadVertex QuadVS(uint id : SV_VertexID)
{
    float2 corner = QuadCorners[id % 6];
    QuadVertex o;
    o.Position = float4((corner - Offset) * Scaling, 0, 1);
    o.Uv = FlipV(corner * 0.5 + 0.5);
    return o;
}

QuadVertex RectVS(uint id : SV_VertexID)
{
    float2 corner = RectCorners[id % 6];
    QuadVertex o;
    o.Position = float4((DestRect.xy + corner * (DestRect.zw - DestRect.xy)) * 2 - 1, 0, 1);
    o.Uv = FlipV(SourceRect.xy + corner * (SourceRect.zw - SourceRect.xy));
    return o;
}

QuadVertex TransformVS(uint id : SV_VertexID)
{
    float2 corner = QuadCorners[id % 6];
    QuadVertex o;
    o.Position = mul(float4(corner, 0, 1), Transform);
    o.Uv = FlipV(corner * 0.5 + 0.5);
    return o;
}

float4 LinearPS(QuadVertex i) : SV_Target { return InputTexture.Sample(LinearSampler, i.Uv); }
float4 PointPS(QuadVertex i) : SV_Target { return InputTexture.Sample(PointSampler, i.Uv); }
float4 OnePS(QuadVertex i) : SV_Target { return float4(1, 1, 1, 1); }
float4 BorderPS(QuadVertex i) : SV_Target { return BorderColour; }
float4 TintLinearPS(QuadVertex i) : SV_Target { return InputTexture.Sample(LinearSampler, i.Uv) * QuadColour; }
float4 TintPointPS(QuadVertex i) : SV_Target { return InputTexture.Sample(PointSampler, i.Uv) * QuadColour; }

BlendState NoBlend { BlendEnable[0] = FALSE; };
BlendState AlphaBlend { BlendEnable[0] = TRUE; SrcBlend = SRC_ALPHA; DestBlend = INV_SRC_ALPHA; BlendOp = ADD;
                        SrcBlendAlpha = ONE; DestBlendAlpha = ONE; BlendOpAlpha = ADD; };
BlendState AlphaToOne { BlendEnable[0] = TRUE; SrcBlend = ZERO; DestBlend = ONE; BlendOp = ADD;
                        SrcBlendAlpha = ONE; DestBlendAlpha = ZERO; BlendOpAlpha = ADD; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState Solid { FillMode = SOLID; CullMode = NONE; ScissorEnable = FALSE; };

#define QUAD_PASS(vs, ps, blend) pass P0 { \
    SetVertexShader(CompileShader(vs_4_0, vs())); SetGeometryShader(NULL); SetPixelShader(CompileShader(ps_4_0, ps())); \
    SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF); SetDepthStencilState(NoDepth, 0); SetRasterizerState(Solid); }

technique11 RenderQuadLinear { QUAD_PASS(QuadVS, LinearPS, NoBlend) }
technique11 RenderQuadPoint { QUAD_PASS(QuadVS, PointPS, NoBlend) }
technique11 RenderClearAlphaQuad { QUAD_PASS(QuadVS, OnePS, AlphaToOne) }
technique11 RenderUntexturedQuadBlend { QUAD_PASS(QuadVS, BorderPS, AlphaBlend) }
technique11 RenderRectLinear { QUAD_PASS(RectVS, LinearPS, NoBlend) }
technique11 RenderRectPoint { QUAD_PASS(RectVS, PointPS, NoBlend) }
technique11 RenderRectUntextured { QUAD_PASS(RectVS, BorderPS, AlphaBlend) }
technique11 RenderQuadTransformLinear { QUAD_PASS(TransformVS, TintLinearPS, AlphaBlend) }
technique11 RenderQuadTransformPoint { QUAD_PASS(TransformVS, TintPointPS, AlphaBlend) }
