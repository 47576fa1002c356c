// The drop shadow: the image plane's quad with every vertex above the
// ground (world Y = 0) pushed along the ray from the light until it meets
// the ground, drawn in one colour whose alpha is the picture's mean
// brightness times its alpha times the colour's alpha. A vertex the light
// is not above (level with it or below it) stays where it is: its ray
// never reaches the ground. The shadow is pulled slightly toward the
// viewer in depth so that it wins against the ground it lies on.

float4x4 World : WORLD;
float4x4 ViewProjection : VIEWPROJECTION;
float2 UVScale : UVSCALE;
float2 UVOffset : UVOFFSET;
float4 MaterialColour : MATERIALCOLOUR;
float3 DROPSHADOWPOSITION : DROPSHADOWPOSITION;
Texture2D MaterialColourTexture : MATERIALCOLOURTEXTURE;

SamplerState ShadowLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState LinearBlend { BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; };
DepthStencilState NoDepthWriteState { DepthEnable = TRUE; DepthWriteMask = ZERO; };
RasterizerState ShadowRasterState { CullMode = NONE; };

struct ShadowInput {
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
};

struct ShadowVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

ShadowVertex DropShadowVS(ShadowInput input)
{
    ShadowVertex o;
    float3 w = mul(float4(input.position, 1), World).xyz;
    float3 light = DROPSHADOWPOSITION;
    if (w.y > 0 && light.y > w.y) {
        float3 d = normalize(w - light);
        w = w + d * (w.y / abs(d.y));
    }
    float4 clip = mul(float4(w, 1), ViewProjection);
    clip.z = clip.z - 0.002 / clip.w;
    o.position = clip;
    o.uv = input.uv * UVScale + UVOffset;
    return o;
}

float4 DropShadowPS(ShadowVertex v) : SV_Target
{
    float4 c = MaterialColourTexture.Sample(ShadowLinearClamp, v.uv);
    float alpha = (c.r + c.g + c.b) * 0.3333 * c.a * MaterialColour.a;
    return float4(MaterialColour.rgb, alpha);
}

technique11 Alpha {
    pass p0 {
        SetVertexShader(CompileShader(vs_5_0, DropShadowVS()));
        SetPixelShader(CompileShader(ps_5_0, DropShadowPS()));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthWriteState, 0);
        SetRasterizerState(ShadowRasterState);
    }
}
