#pragma once
// "Cloth Affector": the document side of the cloth affector. "Stiffness" and
// "Dampening" drive envelopes; the shader is the shared one.

#include "fwd/particles/ParticleGPUClothAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUClothAffectorNode = DeclaredNodeType<Fwd::ParticleGPUClothAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
