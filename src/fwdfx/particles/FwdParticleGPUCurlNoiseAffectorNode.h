#pragma once
// "Curl Noise Affector": the document side of the curl noise affector.
// Speed, amount, noise size, radius and randomness drive the embedded
// run-time affector's envelopes; "Normalise Noise Parameters" (a checkbox)
// is copied; the life curve and shader are the shared ones.

#include "fwd/particles/ParticleGPUCurlNoiseAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUCurlNoiseAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUCurlNoiseAffectorNode();
    ~FwdParticleGPUCurlNoiseAffectorNode() override;

    const char* GetTypeName() const override { return "Curl Noise Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUCurlNoiseAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUCurlNoiseAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
