// The distortion deformer, in deformer space: a sine band along Y
// jittered by the first random table moves x; a tear across the band
// comes and goes with the time; a grain per 1/512 cell pushes points
// towards +x and +y. The move back in the owner's coordinates is scaled by
// the weight, the amount, the falloff curve and the blend, and clamped per
// component. The tables are 1024 x 1 floats read linearly with wrap.
#include "DeformerCommon.fxh"

float DisplacementAmount : DISPLACEMENTAMOUNT;
float NoiseScale : NOISESCALE;
float SineScale : SINESCALE;
float DistortYScale : DISTORTYSCALE;
float MaxDisplacement : MAXDISPLACEMENT;
int WorldSpaceDeformer : WORLDSPACEDEFORMER;
Texture2D MaskTexture : MASKTEXTURE;
float MaskTextureAmount : MASKTEXTUREAMOUNT;
Texture2D RandomTable : RANDOMTABLE;
Texture2D RandomTable2 : RANDOMTABLE2;

float Random1(float x) { return RandomTable.SampleLevel(DeformerLinearWrap, float2(x, 0.0), 0).r; }
float Random2(float x) { return RandomTable2.SampleLevel(DeformerLinearWrap, float2(x, 0.0), 0).r; }

float3 DistortDelta(float3 q, float weight)
{
    float tau = AnimationTime;
    float3 p = DeformerSpacePoint(q);
    float b = sin(p.y * DistortYScale + tau) * SineScale;
    float e1 = Random1(b + tau);
    float x1 = p.x + b * (1.0 + e1 * NoiseScale) * DisplacementAmount;
    float2 c = float2(max(abs(sin(0.1 * tau)) - 0.3, 0.0) * p.y, (abs(sin(0.4 * tau)) + 0.2) * p.y);
    float e2 = Random1(c.x * 0.08 + tau);
    float e3 = Random1(c.y * 0.5 + tau);
    float t = (e3 * 0.4 * max(frac(2.0 * tau) - 0.5, 0.0) + e2) * abs(sin(tau)) * 2.0 * max(frac(tau) - 0.05, 0.0);
    float2 g = trunc(float2(x1, p.y) * 512.0);
    float e4 = Random1(g.x * 0.0015625 + g.y * 0.0005859375 + tau);
    float e5 = Random2(g.x * 0.000390625 + g.y * 0.001367187 + tau + 0.5);
    float3 moved = float3(x1 + 2.0 * max(e4 - 0.5, 0.0) + t, p.y + 2.0 * max(e5 - 0.5, 0.0), p.z);
    float m = weight * DisplacementAmount * DeformerFalloffCurve(q) * BlendAmount;
    return clamp(DeformerSpaceDelta(moved, q) * m, -MaxDisplacement, MaxDisplacement);
}

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    DeformerPoint v;
    if (!DeformerMeshPoint(id.x, v)) return;
    DeformerMoveVertex(id.x, v, DistortDelta(v.q, v.weight));
}

[numthreads(64, 1, 1)]
void ApplyParticleDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (!DeformerParticleIndex(i)) return;
    DeformerMoveParticle(i, DistortDelta(DeformerParticlePoint(i), 1.0));
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
DEFORMER_COMPUTE_TECHNIQUE(ApplyParticleDisplacement, ApplyParticleDisplacementCS)
