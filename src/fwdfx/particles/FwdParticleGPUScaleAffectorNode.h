#pragma once
// "Scale Affector": the document side of the scale affector: the target
// scale, radii and randomness through envelopes, "Blend Mode" and
// "Falloff Shape" as values, and the shared life curve and shader.

#include "fwd/particles/ParticleGPUScaleAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUScaleAffectorNode : public FwdBaseNode {
public:
    FwdParticleGPUScaleAffectorNode();
    ~FwdParticleGPUScaleAffectorNode() override;

    const char* GetTypeName() const override { return "Scale Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUScaleAffectorNode& GetAffector() { return m_node; }

private:
    float m_scaleAmount = 1.0f;
    float m_radius = 10.0f;
    float m_innerRadius = 0.0f;
    float m_randomness = 0.0f;
    int32_t m_blendMode = 0;
    int32_t m_falloffShape = 0;
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUScaleAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
