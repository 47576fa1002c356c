// Flat shapes with a soft edge, cut out of the shared quad (-1..1 in the
// node's XY plane) by an analytic signed distance, positive inside. The
// shape is chosen by one compile switch; without one the whole quad is
// covered. Coverage = saturate(distance / max(Softness, 0.0001)) scales the
// material colour's alpha; the G-buffer and shadow passes dither partial
// coverage and keep what stays above zero.
#include "ShaderStreams.h"
#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"
#include "UberShaderClipBox.fxh"

bool CompileSwitches
<
    string Switch0 = "PRIMITIVE_TYPE_BOX";
    string Switch1 = "PRIMITIVE_TYPE_CIRCLE";
    string Switch2 = "PRIMITIVE_TYPE_RING";
    string Switch3 = "PRIMITIVE_TYPE_ROUNDEDBOX";
    string Switch4 = "PRIMITIVE_TYPE_HOLEBOX";
    string Switch5 = "PRIMITIVE_TYPE_LINE";
    string Switch6 = "PRIMITIVE_TYPE_CHEVRON";
> = false;

float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 View : VIEW;
float4x4 ViewInverse : VIEWINVERSE;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 ViewProjection : VIEWPROJECTION;
float4x4 Projection : PROJECTION;
int MaterialIndex : MATERIALINDEX;
int ObjectIndex : OBJECTINDEX;
float4 MaterialColour : MATERIALCOLOUR;
float3 EyePosition : EYEPOSITION;
float Softness : SOFTNESS;
float InnerRadius : INNERRADIUS;
float OuterRadius : OUTERRADIUS;

BlendState Primitive2DNoBlend { BlendEnable[0] = FALSE; };
BlendState Primitive2DAlphaBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = INV_SRC_ALPHA;
    BlendOpAlpha[0] = ADD;
    BlendEnable[1] = TRUE;
    SrcBlend[1] = ONE;
    DestBlend[1] = ONE;
    BlendOp[1] = ADD;
    SrcBlendAlpha[1] = ONE;
    DestBlendAlpha[1] = ONE;
    BlendOpAlpha[1] = ADD;
};
DepthStencilState Primitive2DDepthWrite { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
DepthStencilState Primitive2DDepthTest { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS; };
RasterizerState Primitive2DNoCull { CullMode = NONE; DepthBias = 0; SlopeScaledDepthBias = 0; };

struct Primitive2DVertex {
    float4 position : SV_Position;
    float3 localPosition : TEXCOORD0;
    float3 worldPosition : TEXCOORD1;
    float2 uv : TEXCOORD2;
    float4 colour : COLOR0;
    float3 normal : TEXCOORD3;
};

// The quad's corners come from the object buffers, as the renderer binds
// them for every element: through the corner list when it has one.
StructuredBuffer<float4> Positions : OBJECTPOSITIONBUFFER;
StructuredBuffer<uint> Indices : OBJECTINDEXBUFFER;
int HasIndexBuffer : OBJECTHASINDEXBUFFER;

Primitive2DVertex Primitive2DVS(uint id : SV_VertexID)
{
    uint count, stride;
    if (HasIndexBuffer != 0) {
        Indices.GetDimensions(count, stride);
        id = count > 0 ? Indices[min(id, count - 1)] : 0;
    }
    Positions.GetDimensions(count, stride);
    float3 position = count > 0 ? Positions[min(id, count - 1)].xyz : float3(0, 0, 0);
    Primitive2DVertex o;
    o.position = mul(float4(position, 1.0), WorldViewProjection);
    o.localPosition = position;
    o.worldPosition = mul(float4(position, 1.0), World).xyz;
    o.uv = position.xy * 0.5 + 0.5;
    o.colour = MaterialColour;
    o.normal = normalize(mul(float4(0.0, 0.0, 1.0, 0.0), World).xyz);
    return o;
}

// The share of the pixel inside the shape.
float ShapeCoverage(float3 localPosition)
{
#if defined(PRIMITIVE_TYPE_BOX)
    float2 p = abs(localPosition.xy);
    float dist = max(p.x, p.y);
    float signedDistance = OuterRadius - dist;
#elif defined(PRIMITIVE_TYPE_HOLEBOX)
    float2 p = abs(localPosition.xy);
    float dist = max(p.x, p.y);
    float signedDistance = min(OuterRadius - dist, dist - InnerRadius);
#elif defined(PRIMITIVE_TYPE_CIRCLE)
    float dist = length(localPosition.xy);
    float signedDistance = OuterRadius - dist;
#elif defined(PRIMITIVE_TYPE_RING)
    float dist = length(localPosition.xy);
    float signedDistance = min(OuterRadius - dist, dist - InnerRadius);
#elif defined(PRIMITIVE_TYPE_ROUNDEDBOX)
    float ir = clamp(InnerRadius - 0.5, -0.5, 0.5);
    float signedDistance = 0.5 - length(max(abs(localPosition.xy) - max(OuterRadius * 0.5 + ir, 0), 0.0)) - ir;
#elif defined(PRIMITIVE_TYPE_LINE)
    float dist = max(abs(localPosition.y), max(abs(localPosition.x) - (1.0f - OuterRadius), 0));
    float signedDistance = OuterRadius - dist;
#elif defined(PRIMITIVE_TYPE_CHEVRON)
    float2 p = float2(abs(localPosition.x * (2.0f + InnerRadius) - 1.0f + abs(localPosition.y) * 2.0f),
                      abs(localPosition.y));
    float dist = max(p.x, p.y);
    float signedDistance = OuterRadius - dist;
#else
    return 1.0;
#endif
#if defined(PRIMITIVE_TYPE_BOX) || defined(PRIMITIVE_TYPE_HOLEBOX) || defined(PRIMITIVE_TYPE_CIRCLE) || \
    defined(PRIMITIVE_TYPE_RING) || defined(PRIMITIVE_TYPE_ROUNDEDBOX) || defined(PRIMITIVE_TYPE_LINE) || \
    defined(PRIMITIVE_TYPE_CHEVRON)
    return saturate(signedDistance / max(Softness, 0.0001f));
#endif
}

// A pixel's threshold in 0..1 for the dithered passes.
float Primitive2DDither(float2 pixel)
{
    uint n = uint(pixel.y) * 2048u + uint(pixel.x);
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n = n ^ (n >> 4);
    n *= 0x27d4eb2du;
    n = n ^ (n >> 15);
    return float(n & 0xFFFFFFu) / 16777216.0;
}

// Partial coverage dithered away (G-buffer and shadows keep no alpha).
float DitheredAlpha(Primitive2DVertex i)
{
    ClipToClipBox(i.worldPosition);
    float alpha = i.colour.a * ShapeCoverage(i.localPosition);
    if (alpha > 0.0 && alpha < 1.0)
        alpha -= Primitive2DDither(i.position.xy);
    clip(alpha - 0.0001);
    return alpha;
}

float4 Primitive2DColourPS(Primitive2DVertex i) : SV_Target
{
    ClipToClipBox(i.worldPosition);
    float4 colour = i.colour;
    colour.a *= ShapeCoverage(i.localPosition);
    clip(colour.a - 0.0001);
    return colour;
}

struct Primitive2DGBuffer {
    float4 colour : SV_Target0;
    float4 normal : SV_Target1;
    float4 specular : SV_Target2;
    float4 bakedLighting : SV_Target3;
};

Primitive2DGBuffer Primitive2DGBufferPS(Primitive2DVertex i, bool frontFace : SV_IsFrontFace)
{
    DitheredAlpha(i);
    float3 normal = normalize(i.normal);
    if (!frontFace)
        normal = -normal;
    Primitive2DGBuffer o;
    o.colour = float4(i.colour.rgb, clamp(ObjectIndex, 0, 255) / 255.0);
    float3 viewNormal = normalize(mul(float4(normal, 0.0), View).xyz);
    uint index = (uint)clamp(MaterialIndex, 0, MAX_MATERIAL_RECORDS - 1);
    o.normal = float4(viewNormal, index / 255.0);
    o.specular = float4(1.0, 0.0, 0.0, 0.0);
    o.bakedLighting = float4(0.0, 0.0, 0.0, 0.0);
    return o;
}

float4 Primitive2DShadowPS(Primitive2DVertex i) : SV_Target
{
    DitheredAlpha(i);
    return float4(1.0, 1.0, 1.0, 1.0);
}

technique11 ColorNormal
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_1, Primitive2DVS()));
        SetPixelShader(CompileShader(ps_5_0, Primitive2DColourPS()));
        SetBlendState(Primitive2DNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(Primitive2DDepthWrite, 0);
        SetRasterizerState(Primitive2DNoCull);
    }
}

technique11 Alpha
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_1, Primitive2DVS()));
        SetPixelShader(CompileShader(ps_5_0, Primitive2DColourPS()));
        SetBlendState(Primitive2DAlphaBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(Primitive2DDepthTest, 0);
        SetRasterizerState(Primitive2DNoCull);
    }
}

technique11 Shadow
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_1, Primitive2DVS()));
        SetPixelShader(CompileShader(ps_4_0, Primitive2DShadowPS()));
        SetDepthStencilState(Primitive2DDepthWrite, 0);
        SetRasterizerState(Primitive2DNoCull);
    }
}

technique11 DeferredGBufferPass
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_1, Primitive2DVS()));
        SetPixelShader(CompileShader(ps_5_0, Primitive2DGBufferPS()));
        SetBlendState(Primitive2DNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(Primitive2DDepthWrite, 0);
        SetRasterizerState(Primitive2DNoCull);
    }
}
