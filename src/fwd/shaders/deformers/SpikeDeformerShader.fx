// The 3D plasma deformer: per vertex, in deformer space q,
//   P = 0.4 (u_x + u_y + u_z), u_k = (0.5 sin(q_k N_k + t) + 0.5) ^ s
// with N = NUMSPIKESXYZ, t the animation time and s SPIKINESS; the push
// a = weight x DISPLACEMENTAMOUNT x falloff curve x P, clamped to
// +-MAXDISPLACEMENT, moves q along the direction by a x BLENDAMOUNT:
//   0 the vertex normal (the chunk centre's direction with chunks),
//   1 q in the direction transform's space, normalised,
//   2 the direction transform's Z axis.
#include "DeformerCommon.fxh"

int DisplacementDirectionMode : DISPLACEMENTDIRECTIONMODE;
float DisplacementAmount : DISPLACEMENTAMOUNT;
float3 NumSpikesXYZ : NUMSPIKESXYZ;
float Spikiness : SPIKINESS;
float MaxDisplacement : MAXDISPLACEMENT;
float4x4 DisplacementDirectionTransform : DISPLACEMENTDIRECTIONTRANSFORM;

// One raised sine to the spikiness; a zero base stays 0 for a positive
// power and is 1 otherwise (no pow(0, 0) or division by zero).
float SpikeWave(float x)
{
    float b = 0.5 * sin(x) + 0.5;
    if (b <= 0.0) return Spikiness > 0.0 ? 0.0 : 1.0;
    return exp2(Spikiness * log2(b));
}

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    DeformerPoint p;
    if (!DeformerMeshPoint(id.x, p))
        return;
    float3 q = DeformerSpacePoint(p.q);
    float3 direction = DeformerDirection(DisplacementDirectionMode, q, DisplacementDirectionTransform, 2, p.normal);
    float plasma = 0.4 * (SpikeWave(q.x * NumSpikesXYZ.x + AnimationTime) + SpikeWave(q.y * NumSpikesXYZ.y + AnimationTime) +
                          SpikeWave(q.z * NumSpikesXYZ.z + AnimationTime));
    float a = clamp(p.weight * DisplacementAmount * DeformerFalloffCurve(p.q) * plasma, -MaxDisplacement, MaxDisplacement);
    float3 displaced = q + direction * a * BlendAmount;
    DeformerMoveVertex(id.x, p, DeformerSpaceDelta(displaced, p.q));
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
