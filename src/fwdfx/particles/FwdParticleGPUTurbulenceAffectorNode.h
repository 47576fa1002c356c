#pragma once
// "Turbulence Affector": the document side of the turbulence affector:
// amount, spread, radii, randomness and the noise's scale and threshold
// through envelopes; "Mode" (a new node is turbulent) and "Falloff Shape"
// as values. Older documents name "Velocity Amount" "Velocity Scale".

#include "fwd/particles/ParticleGPUTurbulenceAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUTurbulenceAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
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
    Fwd::ParticleGPUTurbulenceAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
