// What the line, mesh and volume renderers' effects add to the shared
// renderer helpers: the emitter of a particle and the fade of its
// normalised age.

#ifndef PARTICLE_RENDERER_SUPPORT_FXH
#define PARTICLE_RENDERER_SUPPORT_FXH

#include "ShaderSharedStructures.h"
#include "ParticleRenderCommon.fxh"

uint RendererEmitterOf(ParticlePropertiesElement p) { return p.m_materialIndex & PARTICLE_MATERIAL_MASK; }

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

#endif
