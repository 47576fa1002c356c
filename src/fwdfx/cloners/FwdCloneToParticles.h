#pragma once
// "Clone To Particles": clones of the children that follow the living
// particles of the particle system (or emitter) linked to "Particle Node".
// Declared beside its run-time class (SourceClonerTypeOf keeps its "Shader").

#include "fwd/cloners/CloneToParticlesNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/cloners/FwdSourceCloner.h"

namespace Tessarine::FwdFX {

using FwdCloneToParticles = DeclaredNodeType<Fwd::CloneToParticlesNodeType, SourceClonerTypeOf>;

} // namespace Tessarine::FwdFX
