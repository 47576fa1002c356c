#pragma once
// "Field Affector": the document side of the field affector: strength and
// randomness through envelopes, "Apply Mode" (velocities or forces) as a
// value, and the shared life curve and shader.

#include "fwd/particles/ParticleGPUFieldAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUFieldAffectorNode = DeclaredNodeType<Fwd::ParticleGPUFieldAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
