#pragma once
// "Velocity Affector": the document side of the velocity affector. Its
// "Attributes" drive the embedded run-time affector: amount, spread,
// radii and randomness through envelopes, "Mode" (directional, repel,
// attract) and "Falloff Shape" (point, line, plane) as values, and the
// shared life curve and shader. Older documents name "Velocity Amount"
// "Velocity Scale".

#include "fwd/particles/ParticleGPUVelocityAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUVelocityAffectorNode =
        DeclaredNodeType<Fwd::ParticleGPUVelocityAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
