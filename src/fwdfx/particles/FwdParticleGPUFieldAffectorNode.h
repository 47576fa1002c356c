#pragma once
// "Field Affector": the document side of the field affector: strength and
// randomness through envelopes, "Apply Mode" (velocities or forces) as a
// value, and the shared life curve and shader.

#include "fwd/particles/ParticleGPUFieldAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUFieldAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUFieldAffectorNode, Fwd::ParticleGPUFieldAffectorNode> {
public:
    using N = Fwd::ParticleGPUFieldAffectorNode;
    static constexpr const char* kClassId = "1BA6AC71-70D3-4369-8AB3-45CE16CB9799";
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr FXBase::PropertyChoice kApplyModes[] = {{0, "Velocities"}, {1, "Forces"}};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUFieldAffectorNodeParameters, &N::m_velocityAmount)
                    .Named("Velocity Scale")
                    .Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUFieldAffectorNodeParameters, &N::m_randomness),
            LifeEffectRow<Row>(),
            Row{kAttributes, "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
            ShaderRow<Row>(),
    };
};

} // namespace Tessarine::FwdFX
