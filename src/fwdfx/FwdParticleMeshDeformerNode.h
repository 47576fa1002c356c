#pragma once
// "Particle Mesh Deformer": a particle simulation bends the object, shape
// or text it hangs below. The run-time node is a GPU particle system that
// seeds one particle per vertex, lets the affectors below it move them and
// writes their positions back into the vertices. The node type registers
// the simulation and deformation settings, drives the simulation's time
// from the document's events and pushes the values into the run-time node.

#include "fwd/ParticleMeshDeformerNode.h"
#include "fwdfx/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Event;
class Resource;
} // namespace Tessarine::FXBase

namespace Tessarine::FwdFX {

// The document's events drive an embedded particle system: a time event
// restarts it at the start of the time line and otherwise restarts it when
// the time jumped far from its simulation; leaving the range clears it
// (without a fresh start); a state reset restarts it.
void DriveParticleSystemTime(Tessarine::Fwd::ParticleGPUNode& system, const FXBase::Event& event);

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
    float m_velocityDampening = 0.0f;
    int32_t m_fixedUpdateEnabled = 0;
    float m_fixedUpdateFramerate = 10.0f;
    float m_terminalVelocity = 1000000.0f;
    float m_motionSmoothing = 0.4f;
    float m_deformerAmount = 1.0f;
    float m_deformerVelocityAmount = 0.0f;
    int32_t m_applyAfterSubdivision = 0;
    int32_t m_subdivisionLevel = 100;
    int32_t m_weightMap = 0;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_emitterShader = nullptr;
    Fwd::ParticleMeshDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
