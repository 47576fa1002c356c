#pragma once
// "Field Affector": the document side of the field affector: strength and
// randomness through envelopes, "Apply Mode" (velocities or forces) as a
// value, and the shared life curve and shader.

#include "fwd/particles/ParticleGPUFieldAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUFieldAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUFieldAffectorNode();
    ~FwdParticleGPUFieldAffectorNode() override;

    const char* GetTypeName() const override { return "Field Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUFieldAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUFieldAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
