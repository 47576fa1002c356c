// The sine deformer: s = sin(p.z major + p.x minor + time) in deformer
// space; the point moves along its direction (normal, spherical from the
// deformer, or the deformer's Y axis) by s times the amount, the falloff
// curve and the weight, clamped, times the blend. The 2D pass works in the
// deformer's world space: the texture's plane placed by WORLD, a linear
// falloff over FALLOFFRANGE, the wave across x and y moving the point up.
#include "DeformerCommon.fxh"

int DisplacementDirectionMode : DISPLACEMENTDIRECTIONMODE;
float DisplacementAmount : DISPLACEMENTAMOUNT;
float NoiseAmount : NOISEAMOUNT;
float MaxDisplacement : MAXDISPLACEMENT;
float4x4 DisplacementDirectionTransform : DISPLACEMENTDIRECTIONTRANSFORM;
float SineScaleMajorAxis : SINESCALEMAJORAXIS;
float SineScaleMinorAxis : SINESCALEMINORAXIS;

float3 SineDelta(float3 q, float3 fallback, float weight)
{
    float3 p = DeformerSpacePoint(q);
    float s = sin(p.z * SineScaleMajorAxis + p.x * SineScaleMinorAxis + AnimationTime);
    float amount = clamp(s * DisplacementAmount * DeformerFalloffCurve(q) * weight, -MaxDisplacement, MaxDisplacement);
    float3 direction = DeformerDirection(DisplacementDirectionMode, p, DisplacementDirectionTransform, 1, fallback);
    return DeformerSpaceDelta(p + direction * amount * BlendAmount, q);
}

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    DeformerPoint v;
    if (!DeformerMeshPoint(id.x, v)) return;
    // With chunks the amount comes from the chunk, each vertex keeping its own normal.
    DeformerMoveVertex(id.x, v, SineDelta(v.q, v.vertexNormal, v.weight));
}

[numthreads(64, 1, 1)]
void ApplyParticleDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (!DeformerParticleIndex(i)) return;
    DeformerMoveParticle(i, SineDelta(DeformerParticlePoint(i), float3(0.0, 1.0, 0.0), 1.0));
}

float4 ApplyDisplacement2DPS(DeformerScreenVertex v) : SV_Target
{
    float2 uv = DeformerPixelUV(v);
    float2 c = 2.0 * uv - 1.0;
    float4 P = mul(float4(c, 0.0, 1.0), World);
    float range = abs(FalloffRange);
    float f = range > 0.0 ? max(1.0 - length(mul(P, FalloffTransform).xyz) / range, 0.0) : 0.0;
    if (FalloffRange < 0.0) f = 1.0 - f;
    float s = sin(P.x * SineScaleMajorAxis + P.y * SineScaleMinorAxis + AnimationTime);
    P.y += clamp(s * DisplacementAmount * f, -MaxDisplacement, MaxDisplacement);
    float2 offset = mul(P, WorldInverse).xy - c;
    float4 here = DeformerSource(uv);
    return here + BlendAmount * (DeformerSource(uv + offset) - here);
}

float4 ApplyDisplacement3DPS(DeformerSliceVertex v) : SV_Target
{
    float3 uvw = DeformerVoxelUVW(v);
    return DeformerSource3D(uvw + SineDelta(2.0 * uvw - 1.0, float3(0.0, 0.0, 1.0), 1.0));
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
DEFORMER_COMPUTE_TECHNIQUE(ApplyParticleDisplacement, ApplyParticleDisplacementCS)
DEFORMER_2D_TECHNIQUE(ApplyDisplacement2D, ApplyDisplacement2DPS)
DEFORMER_3D_TECHNIQUE(ApplyDisplacement3D, ApplyDisplacement3DPS)
