// The displacement deformer: points pushed along a direction by the sum of
// a per-point random value, four octaves of animated 4D improved noise, a
// 3D grid pattern and a texture, clamped to MAXDISPLACEMENT and scaled by
// the falloff and the weight map, computed in deformer space. Four forms:
// mesh vertices (along the normal by default), particles (+Y), 2D textures
// and volumes (+Z: the source sampled at the moved coordinate).
#include "DeformerCommon.fxh"
#include "ImprovedNoise4D.h"

int DisplacementDirectionMode : DISPLACEMENTDIRECTIONMODE;
float DisplacementAmount : DISPLACEMENTAMOUNT;
float NoiseAmount : NOISEAMOUNT;
float FractalNoiseAmount : FRACTALNOISEAMOUNT;
float FractalNoiseScale : FRACTALNOISESCALE;
float FractalNoiseThreshold : FRACTALNOISETHRESHOLD;
float MaxDisplacement : MAXDISPLACEMENT;
float4x4 DisplacementDirectionTransform : DISPLACEMENTDIRECTIONTRANSFORM;
float4x4 GridTransform : GRIDTRANSFORM;
float GridWeight : GRIDWEIGHT;
float GridSoftness : GRIDSOFTNESS;
float TextureAmount : TEXTUREAMOUNT;
float4x4 TextureTransform : TEXTURETRANSFORM;
Texture2D DisplacementTexture : DISPLACEMENTTEXTURE;

float FractalNoise(float4 x)
{
    float sum = 0.0, a = 0.5;
    [unroll] for (int octave = 0; octave < 4; ++octave) {
        sum += a * ImprovedNoise4(x);
        x *= 2.0;
        a *= 0.5;
    }
    return max(sum - FractalNoiseThreshold, 0.0);
}

float GridPattern(float3 p)
{
    float3 c = 2.0 * frac(mul(float4(p, 1.0), GridTransform).xyz) - 1.0;
    float3 e = saturate((1.0 - GridSoftness - abs(c)) * 10.0 / GridSoftness);
    return 1.0 - min(e.x, min(e.y, e.z));
}

float TexturePattern(float3 p)
{
    float2 uv = mul(float4(p, 1.0), TextureTransform).xy * 0.5 + 0.5;
    return DisplacementTexture.SampleLevel(DeformerLinearWrap, uv, 0).r;
}

// The move of q (owner's coordinates) with the kernel's default direction
// and the weight-map factor.
float3 Displacement(float3 q, uint seed, float3 fallback, float weight)
{
    float3 p = DeformerSpacePoint(q);
    float r = DeformerHashUnit(seed) * NoiseAmount;
    float f = FractalNoiseAmount != 0.0 ? FractalNoise(float4(p * FractalNoiseScale, AnimationTime)) : 0.0;
    float g = GridWeight != 0.0 ? GridPattern(p) : 0.0;
    float t = TextureAmount != 0.0 ? TexturePattern(p) : 0.0;
    float d = r + f * FractalNoiseAmount + g * GridWeight + t * TextureAmount;
    float3 direction = DeformerDirection(DisplacementDirectionMode, p, DisplacementDirectionTransform, 2, fallback);
    float m = clamp(d * DisplacementAmount * DeformerFalloff(q) * weight, -MaxDisplacement, MaxDisplacement);
    return DeformerSpaceDelta(p + direction * m, q);
}

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    DeformerPoint v;
    if (!DeformerMeshPoint(id.x, v)) return;
    DeformerMoveVertex(id.x, v, Displacement(v.q, v.seed, v.normal, v.weight));
}

[numthreads(64, 1, 1)]
void ApplyParticleDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (!DeformerParticleIndex(i)) return;
    DeformerMoveParticle(i, Displacement(DeformerParticlePoint(i), i, float3(0.0, 1.0, 0.0), 1.0));
}

float4 ApplyDisplacement2DPS(DeformerScreenVertex v) : SV_Target
{
    float2 uv = DeformerPixelUV(v);
    float3 delta = Displacement(float3(2.0 * uv - 1.0, 0.0), DeformerPixelSeed(v), float3(0.0, 0.0, 1.0), 1.0);
    return DeformerSource(uv + delta.xy);
}

float4 ApplyDisplacement3DPS(DeformerSliceVertex v) : SV_Target
{
    float3 uvw = DeformerVoxelUVW(v);
    float3 delta = Displacement(2.0 * uvw - 1.0, DeformerVoxelSeed(v), float3(0.0, 0.0, 1.0), 1.0);
    return DeformerSource3D(uvw + delta);
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
DEFORMER_COMPUTE_TECHNIQUE(ApplyParticleDisplacement, ApplyParticleDisplacementCS)
DEFORMER_2D_TECHNIQUE(ApplyDisplacement2D, ApplyDisplacement2DPS)
DEFORMER_3D_TECHNIQUE(ApplyDisplacement3D, ApplyDisplacement3DPS)
