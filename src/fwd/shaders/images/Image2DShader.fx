// The 2D image: a quad whose corners go through WORLD straight into clip
// space (no view, no projection), drawn without depth in the blend state of
// its blend code. The picture is read at the quad's texture coordinate
// scaled and offset by the UV transform; an alpha image replaces the
// picture's alpha with its mean brightness; the colour goes through the
// colour-correction matrix (row vector) and is tinted by MATERIALCOLOUR;
// outside the crop rectangle the pixel is transparent black. With a UV-remap
// image the picture is read where the remap image's red and (flipped) green
// point.

float4x4 World : WORLD;
float4 MaterialColour : MATERIALCOLOUR;
float2 UVScale : UVSCALE;
float2 UVOffset : UVOFFSET;
float4 UVCrop : UVCROP; // left, right, top, bottom
float4x4 ColourCorrection : COLOURCORRECTIONTRANSFORM;
bool AlphaImageEnabled : ALPHAIMAGEENABLED;
Texture2D MaterialColourTexture : MATERIALCOLOURTEXTURE;
Texture2D MaterialAlphaTexture : MATERIALALPHATEXTURE;
Texture2D UVRemapTexture : UVREMAPTEXTURE;

SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState PointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
BlendState CurrentBlendState { BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; };
RasterizerState CurrentRasterState { CullMode = NONE; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };

struct QuadInput {
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
};

struct QuadVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

QuadVertex QuadVS(QuadInput input)
{
    QuadVertex o;
    float4 p = mul(float4(input.position, 1), World);
    o.position = float4(p.xy, 0, 1);
    o.uv = input.uv * UVScale + UVOffset;
    return o;
}

bool OutsideCrop(float2 t)
{
    return t.x < UVCrop.x || t.y < UVCrop.z || t.x > UVCrop.y || t.y > UVCrop.w;
}

float4 Shade(float4 c, float2 alphaUv, float2 cropUv)
{
    float a = c.a;
    if (AlphaImageEnabled) {
        float3 m = MaterialAlphaTexture.SampleLevel(LinearClamp, alphaUv, 0).rgb;
        a = (m.r + m.g + m.b) * 0.333;
    }
    float3 rgb = mul(float4(c.rgb, 1), ColourCorrection).xyz;
    float4 result = float4(rgb, a) * MaterialColour;
    return OutsideCrop(cropUv) ? float4(0, 0, 0, 0) : result;
}

float2 Remapped(float2 t, SamplerState s)
{
    float2 r = UVRemapTexture.SampleLevel(s, t, 0).rg;
    return float2(r.x, 1 - r.y);
}

float4 AlphaPS(QuadVertex v) : SV_Target
{
    return Shade(MaterialColourTexture.Sample(LinearClamp, v.uv), v.uv, v.uv);
}

float4 AlphaUvRemapPS(QuadVertex v) : SV_Target
{
    float2 uv = Remapped(v.uv, LinearClamp);
    float2 dx = Remapped(v.uv + ddx_coarse(v.uv), LinearClamp) - uv;
    float2 dy = Remapped(v.uv + ddy_coarse(v.uv), LinearClamp) - uv;
    return Shade(MaterialColourTexture.SampleGrad(LinearClamp, uv, dx, dy), v.uv, uv);
}

float4 AlphaUvRemapNoFilterPS(QuadVertex v) : SV_Target
{
    float2 uv = Remapped(v.uv, PointClamp);
    return Shade(MaterialColourTexture.SampleLevel(LinearClamp, uv, 0), v.uv, uv);
}

#define IMAGE2D_PASS(ps) pass P0 { \
    SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, ps())); \
    SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF); SetDepthStencilState(NoDepth, 0); \
    SetRasterizerState(CurrentRasterState); }

technique11 Alpha { IMAGE2D_PASS(AlphaPS) }
technique11 AlphaUvRemap { IMAGE2D_PASS(AlphaUvRemapPS) }
technique11 AlphaUvRemapNoFilter { IMAGE2D_PASS(AlphaUvRemapNoFilterPS) }
