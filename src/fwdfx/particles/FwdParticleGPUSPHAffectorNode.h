#pragma once
// "SPH Affector": the document side of the SPH affector: ten float
// properties drive its envelopes; "Mode", "Dimension" and "Grid
// Resolution" (rounded to a listed power of two) are values; the shared
// life curve and shader.

#include "fwd/particles/ParticleGPUSPHAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUSPHAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUSPHAffectorNode();
    ~FwdParticleGPUSPHAffectorNode() override;

    const char* GetTypeName() const override { return "SPH Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUSPHAffectorNode& GetAffector() { return m_node; }

private:
    int32_t m_gridResolution = 64;
    Fwd::ParticleGPUSPHAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
