// The 2D fluid's dye on its plane: the square from -1 to 1 in the node's XZ
// plane shows the density target (MaterialColourTexture) at uv = 0.5 (x, z)
// + 0.5, times the material colour and a gain of 20 (the injected dye is
// scaled down by 0.01).
float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4 MaterialColour : MATERIALCOLOUR;
float NormalDisplacement : NORMALDISPLACEMENT;
Texture2D<float4> MaterialColourTexture : MaterialColourTexture;
Texture2D<float4> NormalMap : NORMALMAP;

SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

BlendState NoBlend { BlendEnable[0] = FALSE; };
DepthStencilState DepthState { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; };
RasterizerState DefaultRasterState { CullMode = NONE; FillMode = SOLID; };

struct Fluid2DRenderVertex {
    float4 Position : SV_POSITION;
    float2 UV : TEXCOORD0;
};

Fluid2DRenderVertex Fluid2DRenderVS(float3 position : POSITION)
{
    Fluid2DRenderVertex output;
    output.Position = mul(float4(position, 1.0), WorldViewProjection);
    output.UV = 0.5 * position.xz + 0.5;
    return output;
}

float4 Fluid2DRenderPS(Fluid2DRenderVertex input) : SV_Target
{
    return MaterialColourTexture.Sample(LinearClampSampler, input.UV) * MaterialColour * 20.0;
}

technique11 ColorNormal
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, Fluid2DRenderVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, Fluid2DRenderPS()));
        SetBlendState(NoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
