#pragma once
// "Primitive Affector": the document side of the primitive affector: the
// shape, the sense (a new node attracts) and the blend mode as values; the
// range, speed, weight and randomness through envelopes; "Use Colours" is
// stored only.

#include "fwd/particles/ParticleGPUPrimitiveAffectorNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

#include <vector>

namespace Tessarine::FwdFX {

// A class of its own: the drop-down answers the field type shares, and a change evaluates every property.
class FwdParticleGPUPrimitiveAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUPrimitiveAffectorNode, Fwd::ParticleGPUPrimitiveAffectorNode> {
public:
    using N = Fwd::ParticleGPUPrimitiveAffectorNode;
    static constexpr const char* kClassId = "0CEE2553-F7AF-474D-B35F-9633F4217906";
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr FXBase::PropertyChoice kPrimitiveTypes[] = {
            {0, "Sphere"},  {1, "Box"},     {2, "Cylinder"}, {3, "Plane"},
            {4, "2D Grid"}, {5, "3D Grid"}, {6, "2D Noise"}, {7, "Wireframe Sphere"}};
    static constexpr FXBase::PropertyChoice kVelocityModes[] = {{0, "Repel"}, {1, "Attract"}};
    static constexpr FXBase::PropertyChoice kPrimitiveBlendModes[] = {{0, "Add"}, {1, "Blend"}, {2, "Max"}};
    // The colour switch is kept but drives nothing.
    static constexpr Row kRows[] = {
            Row{kAttributes, "Primitive Type", "0"}.Copies(&N::m_primitiveType).NumberedChoices(kPrimitiveTypes),
            Row{kAttributes, "Velocity Mode", "1"}.Copies(&N::m_velocityMode).NumberedChoices(kVelocityModes),
            Row{kAttributes, "Use Colours", "1"}.Kind(FXBase::kRowInt).NumberedChoices(kNoYesChoices),
            Row::Of(kAttributes, Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_radius),
            Row::Of(kAttributes, Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_randomness),
            Row::Of(kAttributes, Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_velocityRandomness),
            Row::Of(kAttributes, Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_velocityScale),
            Row::Of(kAttributes, Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_weight),
            Row::Of(kAttributes, Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_colourWeight),
            Row::Of(kAttributes, Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_stickiness),
            LifeEffectRow<Row>(),
            ShaderRow<Row>(),
            Row{"Blending", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kPrimitiveBlendModes),
    };

    // The drop-downs of its own properties (the field type over the same
    // affector answers with them too).
    static const std::vector<PropertyAnswer>& OwnAnswers()
    {
        static const std::vector<PropertyAnswer> answers = DropDownsOf(kRows);
        return answers;
    }
    // Evaluates every property at time 0 first, so that the fields follow.
    int OnPropertyChanged(FXBase::Property* property) override
    {
        EvaluateProperties(0.0f, 0.0f);
        return FwdBaseNode::OnPropertyChanged(property);
    }
};

} // namespace Tessarine::FwdFX
