#pragma once
// "Point Affector": the point affector, declared beside its run-time class; the
// life curve is copied once when the properties are applied, and the source
// counts as available while the run-time "Point Source Node" has a link.

#include "fwd/particles/ParticleGPUPointAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUPointAffectorNode = DeclaredNodeType<Fwd::ParticleGPUPointAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
