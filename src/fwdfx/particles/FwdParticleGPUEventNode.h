#pragma once
// "Particle Event": the document side of the particle event node. "Cause
// Type" and "Event Type" pick what triggers the event and what it does;
// the five float "Attributes" drive the run-time node's envelopes, and
// "Shader" replaces its effect.

#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUEventNode : public FwdBaseNode {
public:
    FwdParticleGPUEventNode();
    ~FwdParticleGPUEventNode() override;

    const char* GetTypeName() const override { return "Particle Event"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUEventNode& GetEventNode() { return m_node; }

private:
    int32_t m_causeType = 0;
    int32_t m_eventType = 1;
    float m_particleUseAmount = 1.0f;
    float m_timeValue = 1.0f;
    float m_particleLifeValue = 0.5f;
    float m_numNewParticles = 1.0f;
    float m_triggerValue = 0.0f;
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUEventNode m_node;
};

} // namespace Tessarine::FwdFX
