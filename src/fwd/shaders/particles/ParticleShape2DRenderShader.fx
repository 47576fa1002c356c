// 2D shape particles: every particle is a flat, anti-aliased shape on a
// camera-facing quad, given by a distance function of the quad coordinate
// q in [-1, 1]^2 with a Softness-wide ramp at its edge. Shapes ignore the
// depth buffer and blend through CurrentBlendState.
//
// RenderBox, RenderCircle, RenderRoundedBox, RenderTriangle, RenderChevron,
// RenderHoleBox, RenderRing, RenderHoleTriangle    one technique per shape
// CaptureActiveParticles                           live slots, appended

#include "ParticleScreenRenderCommon.fxh"

float4x4 WorldView : WORLDVIEW;
float4x4 Projection : PROJECTION;
float4x4 BillboardTransform : BILLBOARDTRANSFORM; // the identity: shapes face the camera

float2 ParticleScale : PARTICLESCALE = float2(1.0, 1.0);
float SizeRandomisation : SIZERANDOMISATION = 0.0;
float PointRotation : POINTROTATION = 0.0;
float RotationRandomness : ROTATIONRANDOMNESS = 0.0;
float ScaleWithFadeAmount : SCALEWITHFADEAMOUNT = 0.0;
uint ScaleWithTimeMode : SCALEWITHTIMEMODE = 0;
uint SortEnabled : SORTENABLED = 0;
uint ScaleAlphaMode : SCALEALPHAMODE = 0;
uint PremultiplyAlphaEnabled : PREMULTIPLYALPHAENABLED = 0;
float Softness : SOFTNESS = 0.0;
float InnerRadius : INNERRADIUS = 0.0;
float AdditiveBlendCoeff : ADDITIVEBLENDCOEFF = 1.0;

StructuredBuffer<uint2> DisplacementBuffer : DISPLACEMENTBUFFER;
StructuredBuffer<uint2> ParticleNormalBuffer : PARTICLENORMALBUFFER;

BlendState CurrentBlendState {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState NoDepthState { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState DefaultRasterState { CullMode = NONE; };

struct ShapeVertex {
    float4 m_viewPosition : TEXCOORD0;
    float4 m_colour : TEXCOORD1;
    float m_size : TEXCOORD2;
    float m_angle : TEXCOORD3;
};

struct ShapePixel {
    float4 m_position : SV_Position;
    float4 m_colour : TEXCOORD0;
    float2 m_quad : TEXCOORD1;
    float m_k : TEXCOORD2;
};

ShapeVertex RenderShapeVS(uint vertexId : SV_VertexID)
{
    ShapeVertex o = (ShapeVertex)0;
    uint i = ScreenParticleIndex(vertexId, SortEnabled != 0u);
    if (i >= NumParticles || !ScreenParticleSlotValid(i))
        return o;
    float4 positionLife = PositionLifeBuffer[i];
    float4 velocityTime = VelocityTimeBuffer[i];
    float3 position = positionLife.xyz;
    uint displacements, stride;
    DisplacementBuffer.GetDimensions(displacements, stride);
    if (i < displacements)
        position += UnpackRGBA16(DisplacementBuffer[i]).xyz;
    o.m_viewPosition = mul(float4(position, 1.0), WorldView);

    float4 colour = ScreenParticleShadedColour(i);
    if (LuminanceRandomness > 0.001)
        colour.rgb *= 1.0 + LuminanceRandomness * ScreenParticleRandom(2u * i + 6531u);
    float a = colour.a;
    float alpha = a;
    float factor = 1.0;
    if (ScaleAlphaMode == 1u) {
        alpha = 1.0;
        factor = a;
    } else if (ScaleAlphaMode >= 2u) {
        factor = a;
    }
    alpha *= ParticleAlpha;
    colour = max(float4(colour.rgb, alpha), 0.0);

    float s = SizeRandomisation > 0.001 ? 1.0 + SizeRandomisation * ScreenParticleRandom(3u * i + 123181u) : factor;
    ParticleMaterial material = ScreenParticleMaterial(i);
    float age = velocityTime.w - positionLife.w;
    if (ScaleWithTimeMode == 0u)
        s += ScaleWithFadeAmount * age;
    else if (ScaleWithTimeMode == 1u) {
        float t = material.m_emitterLife != 0.0 ? saturate(age / material.m_emitterLife) : 1.0;
        s += ScaleWithFadeAmount * t * t;
    } else if (ScaleWithTimeMode == 2u) {
        float t = 1.0 - ScreenParticleLifeFraction(i);
        s += ScaleWithFadeAmount * t * t;
    }
    o.m_size = max(0.0, s * material.m_particleSize * ParticleSize * 0.01);
    o.m_colour = colour;
    if (!ScreenParticleEmitterSelected(i) || !(positionLife.w > 0.0)) {
        o.m_colour.a = 0.0;
        o.m_size = 0.0;
    }
    o.m_angle = PointRotation + RotationRandomness * float(IRand(i)) * 2.8917566e-9;
    return o;
}

[maxvertexcount(4)]
void RenderShapeGS(point ShapeVertex input[1], inout TriangleStream<ShapePixel> stream)
{
    ShapeVertex p = input[0];
    if (!(p.m_colour.a > 1e-7) || !(p.m_size > 1e-5))
        return;
    float2 e = ParticleScale * p.m_size;
    float k = abs(e.x) > 1e-20 ? 0.99 * (1.0 - InnerRadius / e.x) : 0.0;
    float c = cos(p.m_angle);
    float s = sin(p.m_angle);
    const float2 corners[4] = {float2(-1, 1), float2(1, 1), float2(-1, -1), float2(1, -1)};
    [unroll] for (int n = 0; n < 4; ++n) {
        float2 offset = corners[n] * e;
        float2 rotated = float2(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
        float3 view = mul(float3(rotated, 0.0), (float3x3)BillboardTransform);
        ShapePixel v;
        v.m_position = mul(float4(p.m_viewPosition.xyz + view, 1.0), Projection);
        v.m_colour = p.m_colour;
        v.m_quad = corners[n];
        v.m_k = k;
        stream.Append(v);
    }
}

// The signed distances of the shapes: positive inside.
float BoxDistance(float2 q, float k) { return 0.99 - max(abs(q.x), abs(q.y)); }
float CircleDistance(float2 q, float k) { return 0.99 - length(q); }
float RoundedBoxDistance(float2 q, float k)
{
    float c = clamp(k - 0.5, -0.5, 0.5);
    float m = max(c + 0.495, 0.0);
    return 0.5 - length(max(abs(q) - m, 0.0)) - c;
}
float TriangleDistance(float2 q, float k) { return 0.99 - max(1.5 * abs(q.y) + q.x, 0.5 - q.x); }
float ChevronDistance(float2 q, float k)
{
    float t = q.x * (k + 2.0) - 1.0 + 2.0 * abs(q.y);
    return 0.99 - max(abs(t), abs(q.y));
}
float HoleBoxDistance(float2 q, float k)
{
    float m = max(abs(q.x), abs(q.y));
    return min(0.99 - m, m - k);
}
float RingDistance(float2 q, float k)
{
    float r = length(q);
    return min(0.99 - r, r - k);
}
float HoleTriangleDistance(float2 q, float k)
{
    float f = max(2.55 * abs(q.x) + 1.8 * q.y - 0.5, -2.7 * q.y - 0.375);
    return min(0.99 - f, f - k);
}

float4 ShapeColour(ShapePixel input, float d)
{
    float coverage = saturate(d / max(Softness, 0.0001));
    float alpha = coverage * input.m_colour.a;
    float3 rgb = input.m_colour.rgb;
    if (PremultiplyAlphaEnabled != 0u)
        rgb *= alpha;
    return float4(rgb, alpha);
}

#define SHAPE_PIXEL_SHADER(name, distance)                                                                   \
    float4 name(ShapePixel input) : SV_Target { return ShapeColour(input, distance(input.m_quad, input.m_k)); }

SHAPE_PIXEL_SHADER(RenderBoxPS, BoxDistance)
SHAPE_PIXEL_SHADER(RenderCirclePS, CircleDistance)
SHAPE_PIXEL_SHADER(RenderRoundedBoxPS, RoundedBoxDistance)
SHAPE_PIXEL_SHADER(RenderTrianglePS, TriangleDistance)
SHAPE_PIXEL_SHADER(RenderChevronPS, ChevronDistance)
SHAPE_PIXEL_SHADER(RenderHoleBoxPS, HoleBoxDistance)
SHAPE_PIXEL_SHADER(RenderRingPS, RingDistance)
SHAPE_PIXEL_SHADER(RenderHoleTrianglePS, HoleTriangleDistance)

#define SHAPE_TECHNIQUE(name, ps)                                                                            \
    technique11 name                                                                                         \
    {                                                                                                        \
        pass p0                                                                                              \
        {                                                                                                    \
            SetVertexShader(CompileShader(vs_5_0, RenderShapeVS()));                                         \
            SetGeometryShader(CompileShader(gs_5_0, RenderShapeGS()));                                       \
            SetPixelShader(CompileShader(ps_5_0, ps()));                                                     \
            SetBlendState(CurrentBlendState, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);                        \
            SetDepthStencilState(NoDepthState, 0);                                                           \
            SetRasterizerState(DefaultRasterState);                                                          \
        }                                                                                                    \
    }

SHAPE_TECHNIQUE(RenderBox, RenderBoxPS)
SHAPE_TECHNIQUE(RenderCircle, RenderCirclePS)
SHAPE_TECHNIQUE(RenderRoundedBox, RenderRoundedBoxPS)
SHAPE_TECHNIQUE(RenderTriangle, RenderTrianglePS)
SHAPE_TECHNIQUE(RenderChevron, RenderChevronPS)
SHAPE_TECHNIQUE(RenderHoleBox, RenderHoleBoxPS)
SHAPE_TECHNIQUE(RenderRing, RenderRingPS)
SHAPE_TECHNIQUE(RenderHoleTriangle, RenderHoleTrianglePS)

SCREEN_PARTICLE_CAPTURE_TECHNIQUE
