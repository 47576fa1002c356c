#pragma once
// "Velocity Affector": the document side of the velocity affector. Its
// "Attributes" drive the embedded run-time affector: amount, spread,
// radii and randomness through envelopes, "Mode" (directional, repel,
// attract) and "Falloff Shape" (point, line, plane) as values, and the
// shared life curve and shader. Older documents name "Velocity Amount"
// "Velocity Scale".

#include "fwd/particles/ParticleGPUVelocityAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

// A class of its own: older documents name "Velocity Amount" "Velocity Scale" (an alias it adds).
class FwdParticleGPUVelocityAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUVelocityAffectorNode, Fwd::ParticleGPUVelocityAffectorNode> {
public:
    using N = Fwd::ParticleGPUVelocityAffectorNode;
    static constexpr const char* kClassId = "959E701E-C589-49E9-A339-920E46F0B14C";
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr FXBase::PropertyChoice kVelocityModes[] = {
            {0, "Directional Velocity"}, {1, "Repel"}, {2, "Attract"}};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUVelocityAffectorNodeParameters, &N::m_velocityAmount).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUVelocityAffectorNodeParameters, &N::m_spreadAngle).Default("0"),
            Row::Of(kAttributes, Fwd::kParticleGPUVelocityAffectorNodeParameters, &N::m_radius).Default("10.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUVelocityAffectorNodeParameters, &N::m_innerRadius),
            Row::Of(kAttributes, Fwd::kParticleGPUVelocityAffectorNodeParameters, &N::m_randomness),
            Row{kAttributes, "Mode", "0"}.Copies(&N::m_velocityMode).NumberedChoices(kVelocityModes),
            Row{kAttributes, "Falloff Shape", "0"}.Copies(&N::m_falloffShape).NumberedChoices(kFalloffShapes),
            LifeEffectRow<Row>(),
            ShaderRow<Row>(),
    };

    FwdParticleGPUVelocityAffectorNode() { AddPropertyAlias(kAttributes, "Velocity Amount", "Velocity Scale"); }
};

} // namespace Tessarine::FwdFX
