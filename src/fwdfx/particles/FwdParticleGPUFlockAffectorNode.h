#pragma once
// "Flock Affector": the document side of the flock affector: eighteen
// float properties and "Weight" drive its envelopes; "Grid Resolution"
// (rounded to a listed power of two), "Limit to 2D" and "Particle Goal
// Allocation Mode" are values; the shared life curve and shader.

#include "fwd/particles/ParticleGPUFlockAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUFlockAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUFlockAffectorNode();
    ~FwdParticleGPUFlockAffectorNode() override;

    const char* GetTypeName() const override { return "Flock Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUFlockAffectorNode& GetAffector() { return m_node; }

private:
    int32_t m_gridResolution = 64;
    int32_t m_goalAllocationMode = 0;
    Fwd::ParticleGPUFlockAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
