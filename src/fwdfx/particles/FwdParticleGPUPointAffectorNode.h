#pragma once
// "Point Affector": the document side of the point affector. Its float
// "Attributes" drive envelopes ("Velocity Scale" the "Velocity Amount");
// the life curve is copied once when the properties are applied (not at
// every update) and the shader is the shared one. The source counts as
// available while the run-time "Point Source Node" has a link.

#include "fwd/particles/ParticleGPUPointAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUPointAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUPointAffectorNode();
    ~FwdParticleGPUPointAffectorNode() override;

    const char* GetTypeName() const override { return "Point Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    bool IsSourceAvailable() const override;

    Fwd::ParticleGPUPointAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUPointAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
