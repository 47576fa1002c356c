#pragma once
// "Explode Affector": the document side of the explode affector. Its float
// "Attributes" drive envelopes; "Explode Mode" and "Explode Shape" are
// values; the shader is the shared one.

#include "fwd/particles/ParticleGPUExplodeAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUExplodeAffectorNode : public FwdBaseNode {
public:
    FwdParticleGPUExplodeAffectorNode();
    ~FwdParticleGPUExplodeAffectorNode() override;

    const char* GetTypeName() const override { return "Explode Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUExplodeAffectorNode& GetAffector() { return m_node; }

private:
    float m_velocityScale = 1.0f;
    float m_spreadAngle = 1.0f;
    float m_randomness = 0.0f;
    float m_affectedRadius = 10.0f;
    int32_t m_explodeModeValue = 0;
    int32_t m_explodeShapeValue = 0;
    float m_affectedParticleAmount = 1.0f;
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUExplodeAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
