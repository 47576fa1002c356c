// A replacement field-renderer effect that shows the per-draw material
// values it is given: the material colour plus the luminosity in red and the
// UV offset in green and blue, over the whole target.
float4 MaterialColour : MATERIALCOLOUR;
float Luminosity : LUMINOSITY;
float2 UvOffset : UVOFFSET;

BlendState MaterialValuesNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState MaterialValuesNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState MaterialValuesNoCull { CullMode = NONE; };

float4 MaterialValuesVS(uint id : SV_VertexID) : SV_Position
{
    const float2 corners[6] = { float2(-1, -1), float2(1, -1), float2(-1, 1), float2(-1, 1), float2(1, -1), float2(1, 1) };
    return float4(corners[id % 6u], 0.5, 1.0);
}

float4 MaterialValuesPS(float4 position : SV_Position) : SV_Target
{
    return float4(MaterialColour.rgb + float3(Luminosity, UvOffset), 1.0);
}

technique11 RenderField2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, MaterialValuesVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, MaterialValuesPS()));
        SetBlendState(MaterialValuesNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(MaterialValuesNoDepth, 0);
        SetRasterizerState(MaterialValuesNoCull);
    }
}
