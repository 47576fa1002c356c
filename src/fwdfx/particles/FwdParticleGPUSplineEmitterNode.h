#pragma once
// "Spline Emitter": a GPU particle emitter below a "Particle Root" that
// bears particles along the spline linked to its "Spline Node". Declared
// beside its run-time class: the animatable properties drive its envelopes,
// "Respawn Enabled" and "Shader" are kept by ParticleEmitterTypeOf, and the
// source counts as available while an enabled spline is linked.

#include "fwd/particles/ParticleGPUSplineEmitterNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleEmitterTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUSplineEmitterNode = DeclaredNodeType<Fwd::ParticleGPUSplineEmitterNodeType, ParticleEmitterTypeOf>;

} // namespace Tessarine::FwdFX
