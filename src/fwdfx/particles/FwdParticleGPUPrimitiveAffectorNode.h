#pragma once
// "Primitive Affector": the document side of the primitive affector: the
// shape, the sense (a new node attracts) and the blend mode as values; the
// range, speed, weight and randomness through envelopes; "Use Colours" is
// stored only.

#include "fwd/particles/ParticleGPUPrimitiveAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUPrimitiveAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUPrimitiveAffectorNode();
    ~FwdParticleGPUPrimitiveAffectorNode() override;

    const char* GetTypeName() const override { return "Primitive Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The drop-downs of its own properties (the field type over the same
    // affector answers with them too).
    static const std::vector<PropertyAnswer>& OwnAnswers();
    // Evaluates every property at time 0 first, so that the fields follow.
    int OnPropertyChanged(FXBase::Property* property) override;

    Fwd::ParticleGPUPrimitiveAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUPrimitiveAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
