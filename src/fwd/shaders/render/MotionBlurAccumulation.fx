// Motion-blur sub-frames: each sub-frame's colour is added into a 16-bit
// float accumulation target (the first one replaces what was there), and
// the resolve draws the mean of the accumulated sub-frames into the bound
// target. One full-screen triangle each.

Texture2D SourceTexture;
float SampleScale; // 1 / accumulated sub-frames in the resolve, 1 otherwise

SamplerState PointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
BlendState AddBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
RasterizerState NoCull { CullMode = NONE; };

struct FullScreenVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

FullScreenVertex FullScreenVS(uint id : SV_VertexID)
{
    FullScreenVertex o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    o.uv = corner;
    return o;
}

float4 AccumulatePS(FullScreenVertex v) : SV_Target
{
    return SourceTexture.SampleLevel(PointClamp, v.uv, 0);
}

float4 ResolvePS(FullScreenVertex v) : SV_Target
{
    return SourceTexture.SampleLevel(LinearClamp, v.uv, 0) * SampleScale;
}

technique11 AccumulateFirst
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, AccumulatePS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}

technique11 Accumulate
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, AccumulatePS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(AddBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}

technique11 Resolve
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ResolvePS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}
