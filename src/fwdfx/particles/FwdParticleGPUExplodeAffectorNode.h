#pragma once
// "Explode Affector": the document side of the explode affector. Its float
// "Attributes" drive envelopes; "Explode Mode" and "Explode Shape" are
// values; the shader is the shared one.

#include "fwd/particles/ParticleGPUExplodeAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUExplodeAffectorNode =
        DeclaredNodeType<Fwd::ParticleGPUExplodeAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
