#pragma once
// "Spline Attractor": the document side of the spline attractor. Its
// float "Attributes" drive envelopes ("Velocity Scale" the "Velocity
// Amount"); the life curve is copied every frame and the shader is the
// shared one. The source counts as available while an enabled spline is
// linked.

#include "fwd/particles/ParticleGPUSplineAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUSplineAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUSplineAffectorNode();
    ~FwdParticleGPUSplineAffectorNode() override;

    const char* GetTypeName() const override { return "Spline Attractor"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    bool IsSourceAvailable() const override;

    Fwd::ParticleGPUSplineAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUSplineAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
