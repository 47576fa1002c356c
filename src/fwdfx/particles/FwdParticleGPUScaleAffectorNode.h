#pragma once
// "Scale Affector": the document side of the scale affector: the target
// scale, radii and randomness through envelopes, "Blend Mode" and
// "Falloff Shape" as values, and the shared life curve and shader.

#include "fwd/particles/ParticleGPUScaleAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUScaleAffectorNode = DeclaredNodeType<Fwd::ParticleGPUScaleAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
