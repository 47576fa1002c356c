#pragma once
// "Scale Affector": the document side of the scale affector: the target
// scale, radii and randomness through envelopes, "Blend Mode" and
// "Falloff Shape" as values, and the shared life curve and shader.

#include "fwd/particles/ParticleGPUScaleAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUScaleAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUScaleAffectorNode();
    ~FwdParticleGPUScaleAffectorNode() override;

    const char* GetTypeName() const override { return "Scale Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUScaleAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUScaleAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
