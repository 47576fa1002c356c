// Two techniques over one full-screen triangle: Main tints a texture's
// middle texel by a colour, Other draws a fixed grey.
float Depth = 0.5;
float4 Colour;
Texture2D Tex;
SamplerState Point { Filter = MIN_MAG_MIP_POINT; };
BlendState NoBlend { BlendEnable[0] = FALSE; };

struct VSOut { float4 Pos : SV_Position; float2 Uv : TEXCOORD0; };
VSOut FullscreenVS(uint id : SV_VertexID)
{
    VSOut o;
    float2 p = float2((id << 1) & 2, id & 2);
    o.Pos = float4(p * float2(2, -2) + float2(-1, 1), Depth, 1);
    o.Uv = p;
    return o;
}

float4 MainPS(VSOut i) : SV_Target { return Tex.Sample(Point, float2(0.5, 0.5)) * Colour; }
float4 OtherPS(VSOut i) : SV_Target { return float4(0.2, 0.2, 0.2, 1); }

#define DRAW(ps) SetVertexShader(CompileShader(vs_5_0, FullscreenVS())); SetPixelShader(CompileShader(ps_5_0, ps()))
technique11 Main { pass P { DRAW(MainPS); SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); } }
technique11 Other { pass P { DRAW(OtherPS); SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); } }
