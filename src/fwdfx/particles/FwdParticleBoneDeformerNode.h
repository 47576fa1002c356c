#pragma once
// "Particle Bone Deformer": a particle simulation drives the bones (or the
// rigid chunks) of the object it hangs below, one particle per bone, and
// moves the vertices rigidly with them. The node type registers the
// simulation and deformation settings, drives the simulation's time from
// the document's events and pushes the values into the run-time node.

#include "fwd/particles/ParticleBoneDeformerNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/particles/FwdParticleDeformerSettings.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleBoneDeformerNode : public FwdBaseModifier {
public:
    FwdParticleBoneDeformerNode();
    ~FwdParticleBoneDeformerNode() override;

    // The values into the embedded node first, then the base's activation.
    bool Activate() override;
    void OnEvent(FXBase::Event& event) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Particle Bone Deformer"; }

    Fwd::ParticleBoneDeformerNode& GetDeformerNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleBoneDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
