#pragma once
// "Curl Noise Affector": the document side of the curl noise affector.
// Speed, amount, noise size, radius and randomness drive the embedded
// run-time affector's envelopes; "Normalise Noise Parameters" (a checkbox)
// is copied; the life curve and shader are the shared ones.

#include "fwd/particles/ParticleGPUCurlNoiseAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUCurlNoiseAffectorNode =
        DeclaredNodeType<Fwd::ParticleGPUCurlNoiseAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
