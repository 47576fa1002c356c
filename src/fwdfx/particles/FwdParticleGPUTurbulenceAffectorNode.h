#pragma once
// "Turbulence Affector": the document side of the turbulence affector:
// amount, spread, radii, randomness and the noise's scale and threshold
// through envelopes; "Mode" (a new node is turbulent) and "Falloff Shape"
// as values. Older documents name "Velocity Amount" "Velocity Scale".

#include "fwd/particles/ParticleGPUTurbulenceAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

#include <vector>

namespace Tessarine::FwdFX {

using FwdParticleGPUTurbulenceAffectorNode =
        DeclaredNodeType<Fwd::ParticleGPUTurbulenceAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
