// The visible emitter of an area light: the light's unit plane drawn in the
// light's colour (times its brightness), optionally textured by the light's
// projection image. A single-sided light shows its colour only from the
// side its normal faces and black from behind.

float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 View : VIEW;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 WorldInverseTranspose : WORLDINVERSETRANSPOSE;
float3 CameraPosition : EYEPOSITION;
float4 AreaLightColour : AREALIGHTCOLOUR;
bool SingleSided : SINGLESIDED;
Texture2D AreaLightTexture : AREALIGHTTEXTURE;

SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
DepthStencilState DepthState { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
RasterizerState DefaultRasterState { CullMode = NONE; };

struct SurfaceInput {
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
    float3 normal : NORMAL;
};

struct SurfaceVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float factor : TEXCOORD1;
};

SurfaceVertex SurfaceVS(SurfaceInput input)
{
    SurfaceVertex o;
    o.position = mul(float4(input.position, 1), WorldViewProjection);
    float3 p = mul(float4(input.position, 1), World).xyz;
    // Normals are stored unsigned, 0 to 1 per component.
    float3 n = normalize(mul(float4(input.normal * 2 - 1, 0), WorldInverseTranspose).xyz);
    // Facing: the camera is on the side the normal points to.
    float facing = dot(CameraPosition - p, n) >= 0 ? 1.0 : 0.0;
    o.uv = float2(input.uv.x, 1 - input.uv.y);
    o.factor = SingleSided ? facing : 1.0;
    return o;
}

float4 NonTexturedPS(SurfaceVertex v) : SV_Target
{
    return float4(AreaLightColour.rgb * v.factor, 1);
}

float4 TexturedPS(SurfaceVertex v) : SV_Target
{
    float3 image = AreaLightTexture.Sample(LinearClamp, float2(v.uv.x, 1 - v.uv.y)).rgb;
    return float4(image * AreaLightColour.rgb * v.factor, 1);
}

#define AREA_PASS(ps) pass P0 { \
    SetVertexShader(CompileShader(vs_4_0, SurfaceVS())); SetPixelShader(CompileShader(ps_4_0, ps())); \
    SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); SetDepthStencilState(DepthState, 0); \
    SetRasterizerState(DefaultRasterState); }

technique11 AreaLightSurfaceNonTextured { AREA_PASS(NonTexturedPS) }
technique11 AreaLightSurfaceTextured { AREA_PASS(TexturedPS) }
