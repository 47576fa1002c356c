// The sky light's own passes. "ClearShadowDepth" resets one cell of the
// depth atlas (the viewport) to the far plane before the cell's direction is
// drawn again: a triangle over the viewport at depth 1, always written.
float4 ClearShadowDepthVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 1, 1);
}

void ClearShadowDepthPS() {}

DepthStencilState WriteDepthAlways { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = ALWAYS; };
RasterizerState NoCull { CullMode = NONE; };
BlendState NoColour { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 0; };

technique11 ClearShadowDepth
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ClearShadowDepthVS()));
        SetPixelShader(CompileShader(ps_5_0, ClearShadowDepthPS()));
        SetDepthStencilState(WriteDepthAlways, 0);
        SetBlendState(NoColour, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}
