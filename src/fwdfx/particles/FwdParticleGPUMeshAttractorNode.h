#pragma once
// "Mesh Attractor": the mesh attractor, declared beside its run-time class; the
// source counts as available while "Object Nodes" has links.

#include "fwd/particles/ParticleGPUMeshAttractorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUMeshAttractorNode = DeclaredNodeType<Fwd::ParticleGPUMeshAttractorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
