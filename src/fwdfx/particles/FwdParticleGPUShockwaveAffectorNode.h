#pragma once
// "Shockwave Affector": the document side of the shockwave affector: its
// clock's speed, the wave's size, delay, travel speed and offset and the
// radius through envelopes, plus the shared life curve and shader.

#include "fwd/particles/ParticleGPUShockwaveAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUShockwaveAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUShockwaveAffectorNode();
    ~FwdParticleGPUShockwaveAffectorNode() override;

    const char* GetTypeName() const override { return "Shockwave Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUShockwaveAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUShockwaveAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
