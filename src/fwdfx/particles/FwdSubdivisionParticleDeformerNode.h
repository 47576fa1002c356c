#pragma once
// "Subdivision Particle Deformer": under a subdivided object, snaps the
// points of a subdivision level onto the live particles of the particle
// system linked to its "Particle Node" input. The node type pushes its
// shader, order, level and distance into its embedded run-time deformer.

#include "fwd/particles/SubdivisionParticleDeformerNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdSubdivisionParticleDeformerNode : public FwdBaseModifier {
public:
    FwdSubdivisionParticleDeformerNode();
    ~FwdSubdivisionParticleDeformerNode() override;

    // Base values, then the settings into the given run-time node when it
    // is a subdivision particle deformer, else into this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Subdivision Particle Deformer"; }

    Fwd::SubdivisionParticleDeformerNode& GetDeformerNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::SubdivisionParticleDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
