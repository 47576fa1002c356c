#pragma once
// "Vortex Affector": the document side of the vortex affector. Its
// "Attributes" drive the embedded run-time affector through envelopes
// (speed, axis spread, speed growth with distance, outward blend, radius,
// randomness) plus the shared life curve and shader.

#include "fwd/particles/ParticleGPUVortexAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUVortexAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUVortexAffectorNode();
    ~FwdParticleGPUVortexAffectorNode() override;

    const char* GetTypeName() const override { return "Vortex Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUVortexAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUVortexAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
