// Writes depth 0.5 into the samples of each pixel that its column's mask
// names (bit s for sample s); the others keep the cleared 1.
DepthStencilState FillDepthAlways { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = ALWAYS; };
BlendState FillNoColour { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 0; };
RasterizerState FillRaster { CullMode = NONE; };
float4 FillVS(float3 position : POSITION) : SV_Position { return float4(position.xy, 0, 1); }
float FillPS(float4 position : SV_Position, uint s : SV_SampleIndex) : SV_Depth
{
    int x = int(position.x);
    uint mask = x < 2 ? 1u : (x < 4 ? 2u : (x < 6 ? 5u : 14u));
    if (((mask >> s) & 1u) == 0u) discard;
    return 0.5;
}
technique11 FillDepth { pass p0 {
    SetVertexShader(CompileShader(vs_5_0, FillVS()));
    SetPixelShader(CompileShader(ps_5_0, FillPS()));
    SetDepthStencilState(FillDepthAlways, 0);
    SetBlendState(FillNoColour, float4(0, 0, 0, 0), 0xFFFFFFFF);
    SetRasterizerState(FillRaster); } }
