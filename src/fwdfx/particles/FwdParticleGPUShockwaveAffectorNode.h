#pragma once
// "Shockwave Affector": the document side of the shockwave affector: its
// clock's speed, the wave's size, delay, travel speed and offset and the
// radius through envelopes, plus the shared life curve and shader.

#include "fwd/particles/ParticleGPUShockwaveAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUShockwaveAffectorNode =
        DeclaredNodeType<Fwd::ParticleGPUShockwaveAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
