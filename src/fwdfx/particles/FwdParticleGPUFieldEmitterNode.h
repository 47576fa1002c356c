#pragma once
// "Field Emitter": a GPU particle emitter below a "Particle Root" that
// gives birth where the density of the field linked to its "Field Source"
// changes, and moves its particles with the field's velocity. Declared
// beside its run-time class (ParticleEmitterTypeOf keeps its respawn switch
// and shader).

#include "fwd/particles/ParticleGPUFieldEmitterNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleEmitterTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUFieldEmitterNode = DeclaredNodeType<Fwd::ParticleGPUFieldEmitterNodeType, ParticleEmitterTypeOf>;

} // namespace Tessarine::FwdFX
