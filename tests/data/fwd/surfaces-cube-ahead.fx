// The six-view projection of a render-to-surfaces node without the face
// copy: every pixel takes the cube's colour straight ahead (+z), so the
// frame shows what the cube holds when no face was copied into it.
TextureCube RttCubeTexture : RTTCUBETEXTURE;

SamplerState CubeLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};

float4 AheadVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float4 AheadPS(float4 position : SV_Position) : SV_Target
{
    return RttCubeTexture.SampleLevel(CubeLinearClamp, float3(0, 0, 1), 0);
}

DepthStencilState AheadNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState AheadNoBlend { BlendEnable[0] = FALSE; };
RasterizerState AheadNoCull { CullMode = NONE; };

technique11 ApplyCubeToSurfaces
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, AheadVS()));
        SetPixelShader(CompileShader(ps_5_0, AheadPS()));
        SetDepthStencilState(AheadNoDepth, 0);
        SetBlendState(AheadNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(AheadNoCull);
    }
}
