#pragma once
// "Shockwave Affector": the document side of the shockwave affector: its
// clock's speed, the wave's size, delay, travel speed and offset and the
// radius through envelopes, plus the shared life curve and shader.

#include "fwd/particles/ParticleGPUShockwaveAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUShockwaveAffectorNode : public FwdBaseNode {
public:
    FwdParticleGPUShockwaveAffectorNode();
    ~FwdParticleGPUShockwaveAffectorNode() override;

    const char* GetTypeName() const override { return "Shockwave Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUShockwaveAffectorNode& GetAffector() { return m_node; }

private:
    float m_simulationSpeed = 1.0f;
    float m_waveSize = 1.0f;
    float m_waveDelay = 2.0f;
    float m_travelSpeed = 1.0f;
    float m_waveOffset = 1.0f;
    float m_radius = 10.0f;
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUShockwaveAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
