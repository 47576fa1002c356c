#pragma once
// "Force Affector": the document side of the force affector. "Amount",
// "Radius" and "Randomness" drive envelopes; "Mode" (directional, repel,
// attract) is a value; the life curve and shader are the shared ones.

#include "fwd/particles/ParticleGPUForceAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUForceAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUForceAffectorNode, Fwd::ParticleGPUForceAffectorNode> {
public:
    using N = Fwd::ParticleGPUForceAffectorNode;
    static constexpr const char* kClassId = "443A6A3A-EE29-45a6-85F2-3F1720F1B573";
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr FXBase::PropertyChoice kForceModes[] = {{0, "Directional Force"}, {1, "Repel"}, {2, "Attract"}};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUForceAffectorNodeParameters, &N::m_amount).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUForceAffectorNodeParameters, &N::m_radius).Default("10.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUForceAffectorNodeParameters, &N::m_randomness).Default("0.0"),
            LifeEffectRow<Row>(),
            Row{kAttributes, "Mode", "0"}.Copies(&N::m_forceMode).NumberedChoices(kForceModes),
            ShaderRow<Row>(),
    };
};

} // namespace Tessarine::FwdFX
