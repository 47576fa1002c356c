#pragma once
// "Scale Affector": the document side of the scale affector: the target
// scale, radii and randomness through envelopes, "Blend Mode" and
// "Falloff Shape" as values, and the shared life curve and shader.

#include "fwd/particles/ParticleGPUScaleAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUScaleAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUScaleAffectorNode, Fwd::ParticleGPUScaleAffectorNode> {
public:
    using N = Fwd::ParticleGPUScaleAffectorNode;
    static constexpr const char* kClassId = "70DED956-BAB1-4B1A-B9EA-9332F326B7C0";
    static constexpr ParticleAffectorShape kShape{
            .m_lifeEveryFrame = true, .m_lifeOnApply = true, .m_sharedAnswers = true};
    static constexpr auto kShaderSlot = &N::m_overrideShader;
    static constexpr FXBase::PropertyChoice kScaleBlendModes[] = {
            {0, "Blend"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUScaleAffectorNodeParameters, &N::m_scaleAmount).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUScaleAffectorNodeParameters, &N::m_radius).Default("10.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUScaleAffectorNodeParameters, &N::m_innerRadius),
            Row::Of(kAttributes, Fwd::kParticleGPUScaleAffectorNodeParameters, &N::m_randomness),
            Row{kAttributes, "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kScaleBlendModes),
            Row{kAttributes, "Falloff Shape", "0"}.Copies(&N::m_falloffShape).NumberedChoices(kFalloffShapes),
            LifeEffectRow<Row>(),
            ShaderRow<Row>(),
    };
};

} // namespace Tessarine::FwdFX
