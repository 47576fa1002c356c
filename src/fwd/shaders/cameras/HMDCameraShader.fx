// The headset camera's upsampling: eye views rendered below full size (the
// dynamic resolution) are stretched back over their full eye cells. A quad
// covers the bound viewport and reads the input at
// uv * InUVScale + InUVOffset (uv 0..1 across the viewport), filtered
// within that eye's own rectangle. "CopyTargetLinear" also turns linear
// colour into display values (power 1/2.2).

Texture2D InputTarget : INPUTTARGET;
float2 InUVScale : INUVSCALE;
float2 InUVOffset : INUVOFFSET;

SamplerState HMDLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState HMDNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState HMDNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState HMDNoCull { CullMode = NONE; };

struct HMDVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

HMDVertex HMDQuadVS(float3 position : POSITION)
{
    HMDVertex o;
    o.position = float4(position.xy, 0.5, 1.0);
    o.uv = float2(position.x * 0.5 + 0.5, 0.5 - position.y * 0.5);
    return o;
}

float4 HMDRead(float2 uv)
{
    float width, height;
    InputTarget.GetDimensions(width, height);
    float2 texel = 1.0 / float2(max(width, 1.0), max(height, 1.0));
    float2 lower = InUVOffset + 0.5 * texel;
    float2 upper = InUVOffset + InUVScale - 0.5 * texel;
    float2 at = clamp(uv * InUVScale + InUVOffset, lower, max(lower, upper));
    return InputTarget.SampleLevel(HMDLinearClamp, at, 0);
}

float4 CopyTargetPS(HMDVertex v) : SV_Target
{
    return HMDRead(v.uv);
}

float4 CopyTargetLinearPS(HMDVertex v) : SV_Target
{
    float4 colour = HMDRead(v.uv);
    return float4(pow(max(colour.rgb, 0.0), 1.0 / 2.2), colour.a);
}

#define HMD_PASS(ps)                                       \
    pass P0 {                                              \
        SetVertexShader(CompileShader(vs_5_0, HMDQuadVS())); \
        SetGeometryShader(NULL);                           \
        SetPixelShader(CompileShader(ps_5_0, ps()));       \
        SetBlendState(HMDNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(HMDNoDepth, 0);               \
        SetRasterizerState(HMDNoCull);                     \
    }

technique11 CopyTarget { HMD_PASS(CopyTargetPS) }
technique11 CopyTargetLinear { HMD_PASS(CopyTargetLinearPS) }
