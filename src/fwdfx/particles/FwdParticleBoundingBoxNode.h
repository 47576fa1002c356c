#pragma once
// "Particle Bounding Box": the document side of the particle bounding box
// node, which places itself (and its children) around the live particles
// of the particle system linked to its "Particle Node" input. One property,
// "Smoothing Amount", weights the previous box.

#include "fwd/particles/ParticleBoundingBoxNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"

namespace Tessarine::FwdFX {

// A particle node type of rows alone that stands in the graph as a
// modifier, declared beside its run-time class.
template <class Self, class Runtime>
class ParticleModifierTypeOf : public NodeTypeOf<Self, FwdBaseModifier, Runtime> {
public:
    Runtime& GetParticleNode() { return this->m_node; }
};

using FwdParticleBoundingBoxNode = DeclaredNodeType<Fwd::ParticleBoundingBoxNodeType, ParticleModifierTypeOf>;

} // namespace Tessarine::FwdFX
