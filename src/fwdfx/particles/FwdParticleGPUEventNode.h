#pragma once
// "Particle Event": the document side of the particle event node. "Cause
// Type" and "Event Type" pick what triggers the event and what it does;
// the five float "Attributes" drive the run-time node's envelopes, and
// "Shader" replaces its effect.

#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUEventNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUEventNode();
    ~FwdParticleGPUEventNode() override;

    const char* GetTypeName() const override { return "Particle Event"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUEventNode& GetEventNode() { return m_node; }

private:
    Fwd::ParticleGPUEventNode m_node;
};

} // namespace Tessarine::FwdFX
