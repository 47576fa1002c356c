#pragma once
// "Spring Affector": the document side of the spring affector. "Spring Length",
// "Spring Strength" and "Spring Dampening" drive envelopes; the shader is
// the shared one.

#include "fwd/particles/ParticleGPUSpringAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUSpringAffectorNode =
        DeclaredNodeType<Fwd::ParticleGPUSpringAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
