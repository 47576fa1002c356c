// The ripple deformer: a main wave and three echoes (starting 0.25, 0.5 and
// 0.75 time units later, each lower in frequency and peak) as functions of
// the distance d from the falloff centre. One wave:
//   cos((t S^2 + d) K f) (1 - |sin(3.141 (t S - d) / (S R))|)^e
// with S the speed, K the scale, R the repeat rate (S R kept at least 1e-4
// in magnitude: RIPPLEPERIOD). Vertices move in the mesh's own coordinates
// by the clamped sum times the amount, falloff curve, weight and blend;
// particles by the clamped sum times the amount, whichever its sign.
#include "DeformerCommon.fxh"

int DisplacementDirectionMode : DISPLACEMENTDIRECTIONMODE;
float DisplacementAmount : DISPLACEMENTAMOUNT;
float MaxDisplacement : MAXDISPLACEMENT;
float RippleSpeed : RIPPLESPEED;
float RipplePeakPower : RIPPLEPEAKPOWER;
float RippleScale : RIPPLESCALE;
float RippleRepeatRate : RIPPLEREPEATRATE;
float RipplePeriod : RIPPLEPERIOD;
float4x4 DisplacementDirectionTransform : DISPLACEMENTDIRECTIONTRANSFORM;

float RipplePower(float x, float e) { return x > 0.0 ? exp2(e * log2(x)) : 0.0; }

float RippleWave(float t, float d, float f, float e)
{
    float S = RippleSpeed;
    float front = 1.0 - abs(sin(3.141 * (t * S - d) / RipplePeriod));
    return cos((t * S * S + d) * RippleScale * f) * RipplePower(front, e);
}

float RippleSum(float d)
{
    float tau = AnimationTime, P = RipplePeakPower;
    return RippleWave(max(tau, 0.0), d, 24.92, P) + RippleWave(max(tau - 0.25, 0.0), d, 12.46, 0.9 * P) +
           RippleWave(max(tau - 0.5, 0.0), d, 6.23, 0.8 * P) + RippleWave(max(tau - 0.75, 0.0), d, 3.115, 0.6 * P);
}

float RippleDistance(float3 q) { return length(mul(float4(q, 1.0), FalloffTransform).xyz); }

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    DeformerPoint v;
    if (!DeformerMeshPoint(id.x, v)) return;
    float amount = clamp(RippleSum(RippleDistance(v.q)) * DisplacementAmount * DeformerFalloffCurve(v.q) * v.weight,
                         -MaxDisplacement, MaxDisplacement);
    if (abs(amount) <= 0.00000001) return;
    float3 direction = DeformerDirection(DisplacementDirectionMode, v.q, DisplacementDirectionTransform, 2, v.normal);
    DeformerMoveVertex(id.x, v, direction * amount * BlendAmount);
}

[numthreads(64, 1, 1)]
void ApplyParticleDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (!DeformerParticleIndex(i)) return;
    float3 q = DeformerParticlePoint(i);
    float amount = clamp(RippleSum(RippleDistance(q)) * DisplacementAmount, -MaxDisplacement, MaxDisplacement);
    if (abs(amount) <= DEFORMER_PARTICLE_EPSILON) return;
    float3 direction = DeformerDirection(DisplacementDirectionMode, q, DisplacementDirectionTransform, 2,
                                         float3(0.0, 1.0, 0.0));
    DeformerMoveParticle(i, direction * amount);
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
DEFORMER_COMPUTE_TECHNIQUE(ApplyParticleDisplacement, ApplyParticleDisplacementCS)
