#pragma once
// "Spring Affector": the document side of the spring affector. "Spring Length",
// "Spring Strength" and "Spring Dampening" drive envelopes; the shader is
// the shared one.

#include "fwd/particles/ParticleGPUSpringAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUSpringAffectorNode : public FwdBaseNode {
public:
    FwdParticleGPUSpringAffectorNode();
    ~FwdParticleGPUSpringAffectorNode() override;

    const char* GetTypeName() const override { return "Spring Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUSpringAffectorNode& GetAffector() { return m_node; }

private:
    float m_springLength = 0.0f;
    float m_springStrength = 1.0f;
    float m_springDampening = 0.0f;
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUSpringAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
