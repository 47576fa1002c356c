#pragma once
// "Turbulence Affector": the document side of the turbulence affector:
// amount, spread, radii, randomness and the noise's scale and threshold
// through envelopes; "Mode" (a new node is turbulent) and "Falloff Shape"
// as values. Older documents name "Velocity Amount" "Velocity Scale".

#include "fwd/particles/ParticleGPUTurbulenceAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUTurbulenceAffectorNode : public FwdBaseNode {
public:
    FwdParticleGPUTurbulenceAffectorNode();
    ~FwdParticleGPUTurbulenceAffectorNode() override;

    const char* GetTypeName() const override { return "Turbulence Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The drop-downs of its own properties (the field type over the same
    // affector answers with them too).
    static const std::vector<PropertyAnswer>& OwnAnswers();

    Fwd::ParticleGPUTurbulenceAffectorNode& GetAffector() { return m_node; }

private:
    float m_velocityAmount = 1.0f;
    float m_spreadAngle = 0.0f;
    float m_radius = 10.0f;
    float m_innerRadius = 0.0f;
    float m_randomness = 0.0f;
    float m_noiseScale = 1.0f;
    float m_noiseThreshold = 0.0f;
    int32_t m_mode = 3;
    int32_t m_falloffShape = 0;
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUTurbulenceAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
