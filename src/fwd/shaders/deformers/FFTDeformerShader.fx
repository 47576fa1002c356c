// The FFT deformer: each point looks its push up in the spectrum lookup
// (16 bands across, 32 moments down, the newest first) at its
// deformer-space (x, z), or at its distance from the deformer's Y axis with
// RADIAL, scaled by FFTLOOKUPSCALE and wrapped; damped by four octaves of
// lattice turbulence, times the displacement amount, falloff, weight map
// and blend, clamped to the maximum, it moves the point along the
// deformer's Y axis.

#include "DeformerCommon.fxh"
#include "LatticeValueNoise.h"

float DisplacementAmount : DISPLACEMENTAMOUNT;
float MaxDisplacement : MAXDISPLACEMENT;
float FFTLookupScale : FFTLOOKUPSCALE;
int Radial : RADIAL;
Texture2D<float> FFTLookupTexture : FFTLOOKUPTEXTURE;

// The move of point q (owner coordinates) weighted by mask.
float3 FFTDisplacement(float3 q, float mask)
{
    float3 p = DeformerSpacePoint(q);
    float2 uv = Radial != 0 ? length(p.xz).xx * FFTLookupScale : p.xz * FFTLookupScale;
    float f = FFTLookupTexture.SampleLevel(DeformerLinearWrap, uv, 0);
    float turbulence = LatticeTurbulence4(p * FFTLookupScale);
    float d = clamp((1.0 - 0.3 * turbulence) * f * DisplacementAmount * DeformerFalloff(q) * mask, -MaxDisplacement,
                    MaxDisplacement);
    return DeformerSpaceDelta(p + float3(0.0, d, 0.0), q);
}

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    DeformerPoint v;
    if (!DeformerMeshPoint(id.x, v)) return;
    DeformerMoveVertex(id.x, v, FFTDisplacement(v.q, v.weight));
}

[numthreads(64, 1, 1)]
void ApplyParticleDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (!DeformerParticleIndex(i)) return;
    DeformerMoveParticle(i, FFTDisplacement(DeformerParticlePoint(i), 1.0));
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
DEFORMER_COMPUTE_TECHNIQUE(ApplyParticleDisplacement, ApplyParticleDisplacementCS)
