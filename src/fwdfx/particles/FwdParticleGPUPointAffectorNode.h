#pragma once
// "Point Affector": the document side of the point affector. Its float
// "Attributes" drive envelopes ("Velocity Scale" the "Velocity Amount");
// the life curve is copied once when the properties are applied (not at
// every update) and the shader is the shared one. The source counts as
// available while the run-time "Point Source Node" has a link.

#include "fwd/particles/ParticleGPUPointAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

// A class of its own: it answers whether its source system is linked (IsSourceAvailable).
class FwdParticleGPUPointAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUPointAffectorNode, Fwd::ParticleGPUPointAffectorNode> {
public:
    using N = Fwd::ParticleGPUPointAffectorNode;
    static constexpr const char* kClassId = "2E7E6BAE-3547-4211-916C-ABBDB4177A45";
    static constexpr const char* kTypeName = "Point Affector";
    static constexpr ParticleAffectorShape kShape{.m_lifeOnApply = true, .m_sharedAnswers = true};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUPointAffectorNodeParameters, &N::m_velocityAmount)
                    .Named("Velocity Scale"),
            Row::Of(kAttributes, Fwd::kParticleGPUPointAffectorNodeParameters, &N::m_pointFalloffDistance),
            Row::Of(kAttributes, Fwd::kParticleGPUPointAffectorNodeParameters, &N::m_pointFalloffPower),
            Row::Of(kAttributes, Fwd::kParticleGPUPointAffectorNodeParameters, &N::m_radius),
            Row::Of(kAttributes, Fwd::kParticleGPUPointAffectorNodeParameters, &N::m_randomness),
            LifeEffectRow<Row>(),
            ShaderRow<Row>(),
    };

    bool IsSourceAvailable() const override { return m_node.HasSource(); }
};

} // namespace Tessarine::FwdFX
