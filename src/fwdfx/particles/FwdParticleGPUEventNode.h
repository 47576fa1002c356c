#pragma once
// "Particle Event": the document side of the particle event node. "Cause
// Type" and "Event Type" pick what triggers the event and what it does;
// the five float "Attributes" drive the run-time node's envelopes, and
// "Shader" replaces its effect (handed over as the affectors' is).

#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUEventNode = DeclaredNodeType<Fwd::ParticleGPUEventNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
