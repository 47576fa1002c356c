#pragma once
// "Force Affector": the document side of the force affector. "Amount",
// "Radius" and "Randomness" drive envelopes; "Mode" (directional, repel,
// attract) is a value; the life curve and shader are the shared ones.

#include "fwd/particles/ParticleGPUForceAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUForceAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUForceAffectorNode();
    ~FwdParticleGPUForceAffectorNode() override;

    const char* GetTypeName() const override { return "Force Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUForceAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUForceAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
