// The ocean wave deformer: the ocean spectrum's displacement (red) and
// choppiness textures sampled (linear, wrapping) over the deformer's local
// XZ plane, one texture repeat per unit.
//   ApplyDisplacement          vertices: H = D(u, v) + 0.3 D(2u, 2v) +
//                              0.1 D(4u, 4v); the vertex moves by
//                              BLENDAMOUNT x (d x H x amount x falloff curve x
//                              weight + tangent x cx + bitangent x cy) with
//                              (cx, cy) the choppiness x falloff curve x
//                              amount x choppy amount; d the normal (mode 0),
//                              the direction from the deformer (1) or its Y
//                              axis (2, the tangent its X axis);
//   ApplyParticleDisplacement  particles: (cx, h, cy) with a linear falloff;
//   ApplyDisplacement2D        images: the source read at uv + choppiness x
//                              the choppy amount, plus height x amount.
#include "DeformerCommon.fxh"

int DisplacementDirectionMode : DISPLACEMENTDIRECTIONMODE;
float DisplacementAmount : DISPLACEMENTAMOUNT;
float ChoppyDisplacementAmount : CHOPPYDISPLACEMENTAMOUNT;
float4x4 DisplacementDirectionTransform : DISPLACEMENTDIRECTIONTRANSFORM;
Texture2D<float> DisplacementTexture : DISPLACEMENTTEXTURE;
Texture2D<float2> ChoppyTexture : CHOPPYTEXTURE;

float OceanHeight(float2 uv) { return DisplacementTexture.SampleLevel(DeformerLinearWrap, uv, 0); }
float2 OceanChop(float2 uv) { return ChoppyTexture.SampleLevel(DeformerLinearWrap, uv, 0); }

float3 OceanTangent(float3 v)
{
    float3 up = abs(v.y) > 0.99 ? float3(0, 0, 1) : float3(0, 1, 0);
    return DeformerSafeNormalize(cross(up, v));
}

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount || i >= Length_RWVertexBuffer())
        return;
    float4 vertex = RWVertexBuffer[i].v;
    float3 q = vertex.xyz;
    float2 uv = mul(float4(q, 1.0), WorldInverse).xz;
    float h = OceanHeight(uv) + 0.3 * OceanHeight(uv * 2.0) + 0.1 * OceanHeight(uv * 4.0);
    float a = DeformerFalloffCurve(q);
    float amount = h * DisplacementAmount * a * DeformerWeightFactor(i);
    if (abs(amount) <= 0.00000001)
        return;
    float3 d, tangent;
    if (DisplacementDirectionMode == 1) {
        d = DeformerSafeNormalize(mul(float4(q, 1.0), DisplacementDirectionTransform).xyz);
        tangent = OceanTangent(d);
    } else if (DisplacementDirectionMode == 2) {
        d = DeformerSafeNormalize(DisplacementDirectionTransform[1].xyz);
        tangent = DeformerSafeNormalize(DisplacementDirectionTransform[0].xyz);
    } else {
        d = i < Length_NormalBuffer() ? DeformerSafeNormalize(NormalBuffer[i].v.xyz) : float3(0, 0, 0);
        tangent = OceanTangent(d);
    }
    float3 bitangent = DeformerSafeNormalize(cross(tangent, d));
    float2 chop = OceanChop(uv) * a * DisplacementAmount * ChoppyDisplacementAmount;
    RWVertexBuffer[i].v = float4(q + BlendAmount * (d * amount + tangent * chop.x + bitangent * chop.y), vertex.w);
}

[numthreads(64, 1, 1)]
void ApplyParticleDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (!DeformerParticleIndex(i))
        return;
    float3 q = DeformerParticlePoint(i);
    float2 uv = mul(float4(q, 1.0), WorldInverse).xz;
    float h = OceanHeight(uv) + 0.3 * OceanHeight(uv * 2.0) + 0.1 * OceanHeight(uv * 4.0);
    // The range is kept away from 0: no division by zero.
    float f = max(1.0 - length(mul(float4(q, 1.0), FalloffTransform).xyz) / max(abs(FalloffRange), 0.001), 0.0);
    if (FalloffRange < 0.0)
        f = 1.0 - f;
    float height = f * h * DisplacementAmount;
    if (abs(height) <= 0.00000001)
        return;
    float2 chop = OceanChop(uv) * f * DisplacementAmount * ChoppyDisplacementAmount;
    DeformerMoveParticle(i, float3(chop.x, height, chop.y));
}

float4 ApplyDisplacement2DPS(DeformerScreenVertex v) : SV_Target
{
    float2 uv = DeformerPixelUV(v);
    float2 st = mul(float4(2.0 * uv - 1.0, 0.0, 1.0), WorldInverse).xy * 0.5 + 0.5;
    float h = OceanHeight(st);
    float2 chop = OceanChop(st);
    float4 source = DeformerSource(uv);
    float3 moved = DeformerSource(uv + chop * ChoppyDisplacementAmount).rgb;
    return float4(moved + h * DisplacementAmount, source.a);
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
DEFORMER_COMPUTE_TECHNIQUE(ApplyParticleDisplacement, ApplyParticleDisplacementCS)
DEFORMER_2D_TECHNIQUE(ApplyDisplacement2D, ApplyDisplacement2DPS)
