#pragma once
// "Velocity Affector": the document side of the velocity affector. Its
// "Attributes" drive the embedded run-time affector: amount, spread,
// radii and randomness through envelopes, "Mode" (directional, repel,
// attract) and "Falloff Shape" (point, line, plane) as values, and the
// shared life curve and shader. Older documents name "Velocity Amount"
// "Velocity Scale".

#include "fwd/particles/ParticleGPUVelocityAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUVelocityAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUVelocityAffectorNode();
    ~FwdParticleGPUVelocityAffectorNode() override;

    const char* GetTypeName() const override { return "Velocity Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUVelocityAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUVelocityAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
