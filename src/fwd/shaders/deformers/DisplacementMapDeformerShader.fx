// The displacement map: a point reads a scalar from the mapping image (the
// bound texture, noise or fractal; 1 without one) at its mapping
// coordinate, and moves along its direction (normal, spherical from the
// deformer, or the deformer's Z axis) by it times the amount, the weight
// and the falloff, clamped, in the owner's coordinates. The 2D pass offsets
// the texture lookup by the move's x and y (none along the normal).
#include "DeformerCommon.fxh"
#define MAPPING_WORLD_MATRIX World
#include "MappingShaderDefs.h"
#include "MappingSamplerShaderDefs.h"

int WorldSpaceDeformer : WORLDSPACEDEFORMER;
int DisplacementDirectionMode : DISPLACEMENTDIRECTIONMODE;
float DisplacementAmount : DISPLACEMENTAMOUNT;
float MaxDisplacement : MAXDISPLACEMENT;
float4x4 DisplacementDirectionTransform : DISPLACEMENTDIRECTIONTRANSFORM;

float MapAmount(float3 q, float3 n, float2 uv, uint id, float weight)
{
    float s = SampleMappingImage(EvaluateMapping(q, n, uv, id));
    return clamp(s * DisplacementAmount * weight * DeformerFalloff(q), -MaxDisplacement, MaxDisplacement);
}

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    DeformerPoint v;
    if (!DeformerMeshPoint(id.x, v)) return;
    float amount = MapAmount(v.q, v.normal, DeformerVertexUV(id.x), v.seed, v.weight);
    float3 direction = DeformerDirection(DisplacementDirectionMode, v.q, DisplacementDirectionTransform, 2, v.normal);
    DeformerMoveVertex(id.x, v, direction * amount);
}

[numthreads(64, 1, 1)]
void ApplyParticleDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (!DeformerParticleIndex(i)) return;
    float3 q = DeformerParticlePoint(i);
    float3 up = float3(0.0, 1.0, 0.0);
    float amount = MapAmount(q, up, float2(0.0, 0.0), i, 1.0);
    DeformerMoveParticle(i, DeformerDirection(DisplacementDirectionMode, q, DisplacementDirectionTransform, 2, up) * amount);
}

float4 ApplyDisplacement2DPS(DeformerScreenVertex v) : SV_Target
{
    float2 uv = DeformerPixelUV(v);
    float3 c = float3(2.0 * uv - 1.0, 0.0);
    float3 P = mul(float4(c, 1.0), World).xyz;
    float3 normal = DeformerSafeNormalize(World[2].xyz);
    float s = SampleMappingImage(EvaluateMapping(P, normal, uv, DeformerPixelSeed(v)));
    float amount = clamp(s * DisplacementAmount * DeformerFalloff(c), -MaxDisplacement, MaxDisplacement);
    float2 offset = float2(0.0, 0.0);
    if (DisplacementDirectionMode == 1 || DisplacementDirectionMode == 2)
        offset = amount * DeformerDirection(DisplacementDirectionMode, c, DisplacementDirectionTransform, 2, c).xy;
    return DeformerSource(uv + offset);
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
DEFORMER_COMPUTE_TECHNIQUE(ApplyParticleDisplacement, ApplyParticleDisplacementCS)
DEFORMER_2D_TECHNIQUE(ApplyDisplacement2D, ApplyDisplacement2DPS)
