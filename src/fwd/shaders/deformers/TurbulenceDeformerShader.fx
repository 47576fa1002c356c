// The turbulence deformer: in deformer space a point moves by
// 24.5 x (three 4D simplex noise sums at offset points) of (p x NOISESCALE,
// time), times the amount, the falloff curve and the weight, clamped, times
// the blend. The 2D form draws two channels of four-octave improved noise
// (GenerateNoise2D, half size) and offsets each pixel by them, weakened by
// the mask and near the borders, mixed by the blend.
#include "DeformerCommon.fxh"
#include "PerlinShader.h"
#include "SimplexNoise4D.fxh"

float DisplacementAmount : DISPLACEMENTAMOUNT;
float NoiseScale : NOISESCALE;
float Lacunarity : LACUNARITY;
float Gain : GAIN;
float MaxDisplacement : MAXDISPLACEMENT;
float NoiseAspect : NOISEASPECT;
float EdgeFadeDistance : EDGEFADEDISTANCE;
int WorldSpaceDeformer : WORLDSPACEDEFORMER;
Texture2D Noise2DTexture : NOISE2DTEXTURE;
Texture2D MaskTexture : MASKTEXTURE;
float MaskTextureAmount : MASKTEXTUREAMOUNT;

float3 TurbulenceDelta(float3 q, float weight)
{
    float3 p = DeformerSpacePoint(q);
    float4 x = float4(p * NoiseScale, AnimationTime);
    float3 n = 24.5 * float3(SimplexSum4D(x), SimplexSum4D(x + float4(0.3, 0.7, 0.5, 0.2)),
                             SimplexSum4D(x + float4(0.7, 0.3, 0.8, 0.6)));
    float m = DisplacementAmount * DeformerFalloffCurve(q) * weight;
    float3 v = clamp(n * m, -MaxDisplacement, MaxDisplacement);
    return DeformerSpaceDelta(p + v * BlendAmount, q);
}

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    DeformerPoint v;
    if (!DeformerMeshPoint(id.x, v)) return;
    DeformerMoveVertex(id.x, v, TurbulenceDelta(v.q, v.weight));
}

[numthreads(64, 1, 1)]
void ApplyParticleDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (!DeformerParticleIndex(i)) return;
    DeformerMoveParticle(i, TurbulenceDelta(DeformerParticlePoint(i), 1.0));
}

float TurbulenceFbm(float3 x)
{
    float sum = 0.0, frequency = 1.0, amplitude = 0.5;
    [unroll] for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * PerlinNoise(x * frequency);
        frequency *= Lacunarity;
        amplitude *= Gain;
    }
    return sum;
}

float4 GenerateNoise2DPS(DeformerScreenVertex v) : SV_Target
{
    float3 x = float3(v.uv.x * NoiseScale * NoiseAspect, v.uv.y * NoiseScale, AnimationTime);
    return float4(TurbulenceFbm(x), TurbulenceFbm(x + float3(1.2, 1.2, 0.3)), 0.0, 1.0);
}

float4 ApplyDisplacement2DPS(DeformerScreenVertex v) : SV_Target
{
    float2 uv = DeformerPixelUV(v);
    float edge = min(min(uv.x, uv.y), min(1.0 - uv.x, 1.0 - uv.y));
    float k = 1.0 + MaskTextureAmount * (MaskTexture.SampleLevel(DeformerLinearWrap, uv, 0).r - 1.0);
    float f = EdgeFadeDistance > 0.0 ? saturate(edge / EdgeFadeDistance) * k : k;
    float2 n = Noise2DTexture.SampleLevel(DeformerLinearWrap, uv, 0).xy * DisplacementAmount * f;
    float aspect = NoiseAspect > 0.0 ? NoiseAspect : 1.0;
    float2 moved = saturate(uv + float2(n.x / aspect, n.y));
    float4 here = DeformerSource(uv);
    return here + BlendAmount * (DeformerSource(moved) - here);
}

float4 ApplyDisplacement3DPS(DeformerSliceVertex v) : SV_Target
{
    float3 uvw = DeformerVoxelUVW(v);
    return DeformerSource3D(uvw + TurbulenceDelta(2.0 * uvw - 1.0, 1.0));
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
DEFORMER_COMPUTE_TECHNIQUE(ApplyParticleDisplacement, ApplyParticleDisplacementCS)
DEFORMER_2D_TECHNIQUE(GenerateNoise2D, GenerateNoise2DPS)
DEFORMER_2D_TECHNIQUE(ApplyDisplacement2D, ApplyDisplacement2DPS)
DEFORMER_3D_TECHNIQUE(ApplyDisplacement3D, ApplyDisplacement3DPS)
