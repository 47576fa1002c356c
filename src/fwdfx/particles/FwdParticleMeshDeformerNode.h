#pragma once
// "Particle Mesh Deformer": a particle simulation bends the object, shape
// or text it hangs below. The run-time node is a GPU particle system that
// seeds one particle per vertex, lets the affectors below it move them and
// writes their positions back into the vertices. The node type registers
// the simulation and deformation settings, drives the simulation's time
// from the document's events and pushes the values into the run-time node.

#include "fwd/particles/ParticleMeshDeformerNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/particles/FwdParticleDeformerSettings.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleMeshDeformerNode : public FwdBaseModifier {
public:
    FwdParticleMeshDeformerNode();
    ~FwdParticleMeshDeformerNode() override;

    // The values into the embedded node first, then the base's activation.
    bool Activate() override;
    void OnEvent(FXBase::Event& event) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Particle Mesh Deformer"; }

    Fwd::ParticleMeshDeformerNode& GetDeformerNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_emitterShader = nullptr;
    Fwd::ParticleMeshDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
