#pragma once
// "Particle Bounding Box": the document side of the particle bounding box
// node, which places itself (and its children) around the live particles
// of the particle system linked to its "Particle Node" input. One property,
// "Smoothing Amount", weights the previous box.

#include "fwd/particles/ParticleBoundingBoxNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"

namespace Tessarine::FwdFX {

class FwdParticleBoundingBoxNode
    : public NodeTypeOf<FwdParticleBoundingBoxNode, FwdBaseModifier, Fwd::ParticleBoundingBoxNode> {
public:
    using N = Fwd::ParticleBoundingBoxNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "668A2084-3117-43F3-B66A-063D5B9035DE";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kParticleBoundingBoxNodeParameters, &N::m_smoothingAmount),
    };

    N& GetBoundingBoxNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
