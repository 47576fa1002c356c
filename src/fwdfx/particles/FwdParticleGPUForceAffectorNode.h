#pragma once
// "Force Affector": the document side of the force affector. "Amount",
// "Radius" and "Randomness" drive envelopes; "Mode" (directional, repel,
// attract) is a value; the life curve and shader are the shared ones.

#include "fwd/particles/ParticleGPUForceAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUForceAffectorNode = DeclaredNodeType<Fwd::ParticleGPUForceAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
