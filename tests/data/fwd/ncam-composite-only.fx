// A tracking camera "Shader" with the composites and no lens warp.
Texture2D<float4> RenderedImage : RENDEREDIMAGE;
SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
DepthStencilState DepthLessEqual { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
BlendState NoBlend { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 15; };
RasterizerState NoCull { CullMode = NONE; };

struct Vertex {
    float4 Position : SV_Position;
    float2 Tex : TEXCOORD0;
};

Vertex FullScreenVS(uint id : SV_VertexID)
{
    float2 corner = float2((id << 1) & 2, id & 2);
    Vertex o;
    o.Tex = corner;
    o.Position = float4(corner * float2(2, -2) + float2(-1, 1), 1, 1);
    return o;
}

float4 CompositePS(Vertex input) : SV_Target { return RenderedImage.Sample(LinearClamp, input.Tex).bgra; }

technique11 CompositeColour
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, CompositePS()));
        SetDepthStencilState(DepthLessEqual, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}
