// What the particle renderers' effects share: the packed colour halves, the
// emitter of a particle, its material record (bounded) and the fade of its
// normalised age.
//
// Colours are four half floats in two words: red in the low and blue in the
// high half of the first word, green in the low and alpha in the high half
// of the second.

#ifndef PARTICLE_RENDERER_SUPPORT_FXH
#define PARTICLE_RENDERER_SUPPORT_FXH

#include "ShaderSharedStructures.h"

float4 RendererUnpackHalves(uint2 w)
{
    return float4(f16tof32(w.x & 0xFFFF), f16tof32(w.y & 0xFFFF), f16tof32(w.x >> 16), f16tof32(w.y >> 16));
}

uint RendererEmitterOf(ParticlePropertiesElement p) { return p.m_materialIndex & 255u; }

// Normalised age: 0 at birth, 1 when the life is spent.
float RendererAge(float4 positionLife, float4 velocityTime)
{
    return 1.0 - saturate(velocityTime.w != 0.0 ? positionLife.w / velocityTime.w : 0.0);
}

// Ramps in over the material's fade-in fraction of the age and out over
// what follows its fade-out fraction, smoothed.
float RendererFade(float age, float fadeIn, float fadeOut)
{
    float f = 1.0;
    if (age < fadeIn)
        f = age / fadeIn;
    else if (age > fadeOut && fadeOut < 1.0)
        f = 1.0 - (age - fadeOut) / (1.0 - fadeOut);
    f = saturate(f);
    return f * f * (3.0 - 2.0 * f);
}

// The integer hash of the particle kernels and its [0, 1] form.
uint RendererIRand(uint s)
{
    uint n = s ^ (s << 13);
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}
float RendererNormalisedRand(uint s) { return float(RendererIRand(s)) / 2147483647.0; }

#endif
