// Fills a multisampled G-buffer fixture (colour, normal, depth as three
// targets) from single-sampled images: every sample of a pixel takes its
// texels, except the object index in the colour's alpha, which is 1 / 255
// in samples 0 and 1 and 33 / 255 in samples 2 and 3.
Texture2D FillColour : FILLCOLOUR;
Texture2D FillNormal : FILLNORMAL;
Texture2D FillDepth : FILLDEPTH;

BlendState FillNoBlend { BlendEnable[0] = FALSE; BlendEnable[1] = FALSE; BlendEnable[2] = FALSE; };
DepthStencilState FillNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState FillNoCull { CullMode = NONE; };

struct FillVertex {
    float4 position : SV_Position;
};

FillVertex FillVS(float3 position : POSITION)
{
    FillVertex o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

struct FillOutput {
    float4 colour : SV_Target0;
    float4 normal : SV_Target1;
    float4 depth : SV_Target2;
};

FillOutput FillPS(FillVertex v, uint s : SV_SampleIndex)
{
    const int3 texel = int3(int2(v.position.xy), 0);
    FillOutput o;
    o.colour = float4(FillColour.Load(texel).rgb, (s < 2 ? 1.0 : 33.0) / 255.0);
    o.normal = FillNormal.Load(texel);
    o.depth = FillDepth.Load(texel);
    return o;
}

technique11 FillGBufferSamples
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FillVS()));
        SetPixelShader(CompileShader(ps_5_0, FillPS()));
        SetBlendState(FillNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(FillNoDepth, 0);
        SetRasterizerState(FillNoCull);
    }
}
