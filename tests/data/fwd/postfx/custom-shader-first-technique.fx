// An author's post effect without "ApplyPostProcess" and without the input:
// its first technique paints (Size, 0.25, 0.5, 1) whatever the image was;
// the second paints white.
float Size;

struct CfVertex {
    float4 position : SV_Position;
};

CfVertex CfVS(float3 position : POSITION)
{
    CfVertex o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

float4 FirstPS(CfVertex v) : SV_Target { return float4(Size, 0.25, 0.5, 1); }
float4 WhitePS(CfVertex v) : SV_Target { return float4(1, 1, 1, 1); }

// The engine's full-screen triangle winds counter-clockwise: no culling.
RasterizerState CfNoCull { CullMode = NONE; };
DepthStencilState CfNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };

technique11 First
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, CfVS())); SetPixelShader(CompileShader(ps_5_0, FirstPS()));
        SetRasterizerState(CfNoCull); SetDepthStencilState(CfNoDepth, 0); }
}

technique11 Second
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, CfVS())); SetPixelShader(CompileShader(ps_5_0, WhitePS()));
        SetRasterizerState(CfNoCull); SetDepthStencilState(CfNoDepth, 0); }
}
