#pragma once
// "Particle Bounding Box": the document side of the particle bounding box
// node, which places itself (and its children) around the live particles
// of the particle system linked to its "Particle Node" input. One property,
// "Smoothing Amount", weights the previous box.

#include "fwd/particles/ParticleBoundingBoxNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FwdFX {

class FwdParticleBoundingBoxNode : public FwdBaseModifier {
public:
    FwdParticleBoundingBoxNode();
    ~FwdParticleBoundingBoxNode() override;

    const char* GetTypeName() const override { return "Particle Bounding Box"; }

    Fwd::ParticleBoundingBoxNode& GetBoundingBoxNode() { return m_node; }

private:
    Fwd::ParticleBoundingBoxNode m_node;
};

} // namespace Tessarine::FwdFX
