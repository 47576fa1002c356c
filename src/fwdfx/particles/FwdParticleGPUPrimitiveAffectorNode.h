#pragma once
// "Primitive Affector": the document side of the primitive affector: the
// shape, the sense (a new node attracts) and the blend mode as values; the
// range, speed, weight and randomness through envelopes; "Use Colours" is
// stored only.

#include "fwd/particles/ParticleGPUPrimitiveAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUPrimitiveAffectorNode : public FwdBaseNode {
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
    int32_t m_primitiveType = 0;
    int32_t m_velocityMode = 1;
    int32_t m_useColours = 1;
    float m_radius = 10.0f;
    float m_randomness = 0.0f;
    float m_velocityRandomness = 0.0f;
    float m_velocityScale = 1.0f;
    float m_weight = 1.0f;
    float m_colourWeight = 1.0f;
    float m_stickiness = 1.0f;
    int32_t m_blendMode = 0;
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUPrimitiveAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
