// The mirror: each point of the plane is projected with the reflected
// view-projection onto the reflection image, which is mixed with the tint
// by the blend amount (0: the tint alone; 1: the reflection times the
// tint). "RenderEditor" draws the tint alone.

float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 ReflectWorldViewProjection : REFLECTWORLDVIEWPROJECTION;
float4 ReflectColour : REFLECTCOLOUR;
float ReflectionBlendAmount : REFLECTIONBLENDAMOUNT;
Texture2D ReflectionBuffer : REFLECTIONBUFFER;

SamplerState MirrorLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState MirrorNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState MirrorDepth { DepthEnable = TRUE; DepthWriteMask = ALL; };
RasterizerState MirrorRasterState { CullMode = NONE; };

struct MirrorVertex {
    float4 position : SV_Position;
    float4 reflected : TEXCOORD0;
};

MirrorVertex MirrorVS(float3 position : POSITION)
{
    MirrorVertex o;
    o.position = mul(float4(position, 1), WorldViewProjection);
    o.reflected = mul(float4(position, 1), ReflectWorldViewProjection);
    return o;
}

float4 ColorNormalPS(MirrorVertex v) : SV_Target
{
    float2 uv = v.reflected.xy / v.reflected.w * 0.5 + 0.5;
    uv.y = 1 - uv.y;
    float4 r = ReflectionBuffer.Sample(MirrorLinearClamp, uv);
    return (1 + ReflectionBlendAmount * (r - 1)) * ReflectColour;
}

float4 RenderEditorPS(MirrorVertex v) : SV_Target
{
    return ReflectColour;
}

#define MIRROR_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, MirrorVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(MirrorNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(MirrorDepth, 0); \
        SetRasterizerState(MirrorRasterState); }

technique11 ColorNormal { MIRROR_PASS(ColorNormalPS) }
technique11 RenderEditor { MIRROR_PASS(RenderEditorPS) }
