#pragma once
// "Vortex Affector": the document side of the vortex affector. Its
// "Attributes" drive the embedded run-time affector through envelopes
// (speed, axis spread, speed growth with distance, outward blend, radius,
// randomness) plus the shared life curve and shader.

#include "fwd/particles/ParticleGPUVortexAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUVortexAffectorNode : public FwdBaseNode {
public:
    FwdParticleGPUVortexAffectorNode();
    ~FwdParticleGPUVortexAffectorNode() override;

    const char* GetTypeName() const override { return "Vortex Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUVortexAffectorNode& GetAffector() { return m_node; }

private:
    float m_velocityScale = 1.0f;
    float m_spreadAngle = 0.0f;
    float m_vortexAngleScale = 1.0f;
    float m_outwardBlend = 1.0f;
    float m_radius = 10.0f;
    float m_randomness = 0.0f;
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUVortexAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
