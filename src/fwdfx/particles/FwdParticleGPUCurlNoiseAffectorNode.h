#pragma once
// "Curl Noise Affector": the document side of the curl noise affector.
// Speed, amount, noise size, radius and randomness drive the embedded
// run-time affector's envelopes; "Normalise Noise Parameters" (a checkbox)
// is copied; the life curve and shader are the shared ones.

#include "fwd/particles/ParticleGPUCurlNoiseAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUCurlNoiseAffectorNode : public FwdBaseNode {
public:
    FwdParticleGPUCurlNoiseAffectorNode();
    ~FwdParticleGPUCurlNoiseAffectorNode() override;

    const char* GetTypeName() const override { return "Curl Noise Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUCurlNoiseAffectorNode& GetAffector() { return m_node; }

private:
    float m_simulationSpeed = 1.0f;
    float m_amount = 10.0f;
    float m_noiseSize = 1.0f;
    int32_t m_normalise = 0;
    float m_radius = 10.0f;
    float m_randomness = 0.0f;
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUCurlNoiseAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
