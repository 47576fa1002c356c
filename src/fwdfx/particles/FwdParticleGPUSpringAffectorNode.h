#pragma once
// "Spring Affector": the document side of the spring affector. "Spring Length",
// "Spring Strength" and "Spring Dampening" drive envelopes; the shader is
// the shared one.

#include "fwd/particles/ParticleGPUSpringAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUSpringAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUSpringAffectorNode();
    ~FwdParticleGPUSpringAffectorNode() override;

    const char* GetTypeName() const override { return "Spring Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUSpringAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUSpringAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
