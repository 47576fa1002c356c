// Bitmap text: each character a quad of six vertices placed from its record
// (corner table by vertex index); the atlas holds every glyph upside down,
// which the texture coordinates undo.
#include "TextCharacter.fxh"

Texture2D<float4> TextMap : TEXTMAP;
StructuredBuffer<TextChar> TextBuffer : TEXTBUFFER;
float TextScale : TEXTSCALE;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float UVCharacterScale : UVCHARACTERSCALE;
float2 InvTextureSize : INVTEXTURESIZE;

SamplerState LinearSampler
{
    Filter = MIN_MAG_LINEAR_MIP_POINT;
    AddressU = CLAMP;
    AddressV = CLAMP;
};

struct VSOut
{
    float4 Pos : SV_Position;
    float2 Uv : TEXCOORD0;
    float4 Colour : COLOR0;
};

VSOut Place(uint vertex, float flipY)
{
    float2 corner = QuadCorners[vertex % 6];
    TextChar character = TextBuffer[vertex / 6];
    float2 pos = float2(corner.x, corner.y * flipY) * 0.5 + 0.5;
    pos *= character.size.xy;
    pos += character.pos;
    VSOut output;
    output.Pos = float4(pos, 0, 1);
    output.Uv = CharacterUv(character, corner, UVCharacterScale, InvTextureSize);
    output.Colour = character.colour;
    return output;
}

VSOut VS_Main(uint vertex : SV_VERTEXID)
{
    return Place(vertex, 1);
}

VSOut VS_MainTransformed(uint vertex : SV_VERTEXID)
{
    VSOut output = Place(vertex, -1);
    output.Pos = mul(output.Pos, WorldViewProjection);
    return output;
}

float4 PS_Main(VSOut input) : SV_Target
{
    float4 texel = TextMap.Sample(LinearSampler, input.Uv);
    return float4(input.Colour.rgb, input.Colour.a * texel.r);
}

BlendState AlphaBlend
{
    AlphaToCoverageEnable = FALSE;
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = SRC_ALPHA;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};

DepthStencilState NoDepth
{
    DepthEnable = FALSE;
};

RasterizerState NoCull
{
    CullMode = NONE;
    FillMode = SOLID;
    DepthBias = 0;
    ScissorEnable = FALSE;
};

RasterizerState NoCullScissor
{
    CullMode = NONE;
    FillMode = SOLID;
    DepthBias = 0;
    ScissorEnable = TRUE;
};

// One pass: the vertex shader and the rasterizer state differ.
#define TEXT_PASS(vertexShader, rasterizer) \
    pass P0 \
    { \
        SetVertexShader(CompileShader(vs_4_0, vertexShader())); \
        SetGeometryShader(NULL); \
        SetPixelShader(CompileShader(ps_4_0, PS_Main())); \
        SetBlendState(AlphaBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(NoDepth, 0); \
        SetRasterizerState(rasterizer); \
    }

technique11 RenderText { TEXT_PASS(VS_Main, NoCull) }
technique11 RenderTextTransformed { TEXT_PASS(VS_MainTransformed, NoCullScissor) }
