// Distance-field text: six vertices per character record; the pixel shader
// turns the distance to the nearest ink into coverage.
#include "TextCharacter.fxh"

Texture2D<float> TextTexture : TEXTMAP;
StructuredBuffer<TextChar> TextBuffer : TEXTBUFFER;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float UVCharacterScale : UVCHARACTERSCALE = 1;
float2 InvTextureSize : INVTEXTURESIZE;
float MaxSDFHardness : MAXSDFHARDNESS = 30;
float TextScale : TEXTSCALE = 1;

SamplerState LinearClamp { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

struct TextVertex { float4 Position : SV_Position; float2 Uv : TEXCOORD0; float4 Colour : COLOR0; };

// Character id / 6, corner id % 6: straight in clip space, or laid out in
// text space (y down from the corner) and transformed.
TextVertex MakeVertex(uint id, bool transformed)
{
    TextChar ch = TextBuffer[id / 6];
    float2 corner = QuadCorners[id % 6];
    TextVertex o;
    if (transformed)
        o.Position = mul(float4((float2(corner.x, -corner.y) * 0.5 + 0.5) * ch.size.xy + ch.pos, 0, 1),
                         WorldViewProjection);
    else
        o.Position = float4(corner * ch.size.xy + ch.pos, 0, 1);
    o.Uv = CharacterUv(ch, corner, UVCharacterScale, InvTextureSize);
    o.Colour = ch.colour;
    return o;
}

TextVertex TextVS(uint id : SV_VertexID) { return MakeVertex(id, false); }
TextVertex TextTransformedVS(uint id : SV_VertexID) { return MakeVertex(id, true); }

float4 TextPS(TextVertex i) : SV_Target
{
    float d = TextTexture.Sample(LinearClamp, i.Uv);
    // How fast u changes across the screen, whatever the text's rotation.
    float rate = length(float2(ddx(i.Uv.x), ddy(i.Uv.x)));
    float hardness = min(0.01 / max(rate, 1e-9), MaxSDFHardness);
    float alpha = saturate(1 - d * hardness);
    return float4(i.Colour.rgb, i.Colour.a * alpha);
}

BlendState AlphaBlend { BlendEnable[0] = TRUE; SrcBlend = SRC_ALPHA; DestBlend = INV_SRC_ALPHA; BlendOp = ADD;
                        SrcBlendAlpha = SRC_ALPHA; DestBlendAlpha = INV_SRC_ALPHA; BlendOpAlpha = ADD; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState Solid { FillMode = SOLID; CullMode = NONE; ScissorEnable = TRUE; };

#define TEXT_PASS(vs) pass P0 { \
    SetVertexShader(CompileShader(vs_4_0, vs())); SetGeometryShader(NULL); \
    SetPixelShader(CompileShader(ps_4_0, TextPS())); SetBlendState(AlphaBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
    SetDepthStencilState(NoDepth, 0); SetRasterizerState(Solid); }

technique11 RenderText { TEXT_PASS(TextVS) }
technique11 RenderTextTransformed { TEXT_PASS(TextTransformedVS) }
