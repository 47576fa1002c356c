// The gameplay debug overlay: shapes and line batches in one colour each,
// solid or as wireframe.

float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4 MaterialColour : MATERIALCOLOUR;

BlendState NoBlend { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 15; };
BlendState LinearBlend { BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; };
DepthStencilState DepthState { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
RasterizerState DefaultRasterState { CullMode = NONE; };
RasterizerState WireframeRasterState { CullMode = NONE; FillMode = WIREFRAME; };

float4 GameplayVS(float3 position : POSITION) : SV_Position
{
    return mul(float4(position, 1.0), WorldViewProjection);
}

float4 GameplayPS(float4 position : SV_Position) : SV_Target
{
    return MaterialColour;
}

technique11 DrawGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, GameplayVS()));
        SetPixelShader(CompileShader(ps_5_0, GameplayPS()));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 DrawWireframeGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, GameplayVS()));
        SetPixelShader(CompileShader(ps_5_0, GameplayPS()));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(WireframeRasterState);
    }
}
