#pragma once
// "Vortex Affector": the document side of the vortex affector. Its
// "Attributes" drive the embedded run-time affector through envelopes
// (speed, axis spread, speed growth with distance, outward blend, radius,
// randomness) plus the shared life curve and shader.

#include "fwd/particles/ParticleGPUVortexAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUVortexAffectorNode =
        DeclaredNodeType<Fwd::ParticleGPUVortexAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
