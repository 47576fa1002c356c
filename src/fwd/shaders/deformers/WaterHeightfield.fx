// The water plane: a plane spanning -1 to 1 in x and z, its texture
// coordinate (x, z) * 0.5 + 0.5, coloured by the material texture looked
// up through the ripples (the normal map shifts the lookup by
// NORMALDISPLACEMENT) and lit by a fixed sun along the normal: twice the
// texture, brightened slightly on slopes and towards the sun, times the
// material colour. Alpha is 1.

float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4 MaterialColour : MATERIALCOLOUR;
float NORMALDISPLACEMENT : NORMALDISPLACEMENT;
Texture2D MaterialColourTexture : MATERIALCOLOURTEXTURE;
Texture2D NormalMap : NORMALMAP;

SamplerState WaterPlaneLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
RasterizerState WaterPlaneRasterState { CullMode = NONE; };
BlendState WaterPlaneNoBlend { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 0x0F; };
DepthStencilState WaterPlaneDepth { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };

static const float3 WaterPlaneSun = float3(0.9113224, 0.1301889, 0.3905667);

struct WaterPlaneInput {
    float3 position : POSITION;
};

struct WaterPlaneVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

WaterPlaneVertex WaterPlaneVS(WaterPlaneInput input)
{
    WaterPlaneVertex o;
    o.position = mul(float4(input.position, 1.0), WorldViewProjection);
    o.uv = input.position.xz * 0.5 + 0.5;
    return o;
}

float4 WaterPlanePS(WaterPlaneVertex v) : SV_Target
{
    // The normal map holds the surface normal with z up: y up here.
    float3 n = normalize(NormalMap.Sample(WaterPlaneLinearClamp, v.uv).xzy * 2.0 - 1.0);
    float4 c = MaterialColourTexture.Sample(WaterPlaneLinearClamp, v.uv + n.xz * NORMALDISPLACEMENT);
    float l = saturate(dot(n, WaterPlaneSun));
    float3 colour = 2.0 * c.rgb * (1.0 + 0.1 * (1.0 - abs(n.y))) * (1.0 + 0.8 * l * l) * MaterialColour.rgb;
    return float4(colour, 1.0);
}

technique11 ColorNormal
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, WaterPlaneVS()));
        SetPixelShader(CompileShader(ps_5_0, WaterPlanePS()));
        SetRasterizerState(WaterPlaneRasterState);
        SetBlendState(WaterPlaneNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(WaterPlaneDepth, 0);
    }
}
