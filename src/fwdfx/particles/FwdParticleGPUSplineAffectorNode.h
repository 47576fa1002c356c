#pragma once
// "Spline Attractor": the spline attractor, declared beside its run-time class; its
// source counts as available while an enabled spline is linked.

#include "fwd/particles/ParticleGPUSplineAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUSplineAffectorNode = DeclaredNodeType<Fwd::ParticleGPUSplineAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
