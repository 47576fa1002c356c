// Stand-in relief effect for the tests: the boxes seen straight on, the
// desktop's W x H pixels filling the frame (image rows bottom-up), each box
// in its colour, later boxes over earlier ones.
uint WindowWidth : WINDOWWIDTH;
uint WindowHeight : WINDOWHEIGHT;

struct VSOut {
    float4 Pos : SV_Position;
    float4 Colour : COLOR0;
};

VSOut BoxVS(float3 p : POSITION, float4 colour : COLOR, float2 uv : TEXCOORD)
{
    VSOut o;
    o.Pos = float4(p.x / float(WindowWidth) * 2 - 1, p.y / float(WindowHeight) * 2 - 1, 0.5, 1);
    o.Colour = float4(colour.rgb, 1);
    return o;
}

float4 BoxPS(VSOut i) : SV_Target { return i.Colour; }

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

technique11 RenderExtruded
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, BoxVS())); SetPixelShader(CompileShader(ps_5_0, BoxPS()));
        SetDepthStencilState(NoDepth, 0); SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}
