// A document's wave effect: the mesh seen from above, flat in one colour.
// The world's x and z (over 1.6) become the frame's x and y, so the ring
// (radius 1) lies at 0.625 of the frame's half-size around its centre.
float4x4 World : World;
float4 WaveColour = float4(0, 1, 0, 1);

float4 WaveVS(float3 p : POSITION) : SV_Position
{
    const float3 w = mul(float4(p, 1), World).xyz;
    return float4(w.x / 1.6, w.z / 1.6, 0.5, 1);
}

float4 WavePS(float4 p : SV_Position) : SV_Target { return WaveColour; }

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

technique11 RenderGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, WaveVS())); SetPixelShader(CompileShader(ps_5_0, WavePS()));
        SetDepthStencilState(NoDepth, 0); SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}
