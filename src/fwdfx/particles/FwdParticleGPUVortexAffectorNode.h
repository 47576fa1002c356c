#pragma once
// "Vortex Affector": the document side of the vortex affector. Its
// "Attributes" drive the embedded run-time affector through envelopes
// (speed, axis spread, speed growth with distance, outward blend, radius,
// randomness) plus the shared life curve and shader.

#include "fwd/particles/ParticleGPUVortexAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUVortexAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUVortexAffectorNode, Fwd::ParticleGPUVortexAffectorNode> {
public:
    using N = Fwd::ParticleGPUVortexAffectorNode;
    static constexpr const char* kClassId = "9B3294AA-6FBF-4CD5-A33E-A92D712BE158";
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUVortexAffectorNodeParameters, &N::m_velocityAmount)
                    .Named("Velocity Scale")
                    .Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUVortexAffectorNodeParameters, &N::m_spreadAngle).Default("0"),
            Row::Of(kAttributes, Fwd::kParticleGPUVortexAffectorNodeParameters, &N::m_vortexAngleScale),
            Row::Of(kAttributes, Fwd::kParticleGPUVortexAffectorNodeParameters, &N::m_outwardVelocityBlend)
                    .Named("Outward Velocity Amount / Blend")
                    .Default("1"),
            Row::Of(kAttributes, Fwd::kParticleGPUVortexAffectorNodeParameters, &N::m_radius).Default("10.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUVortexAffectorNodeParameters, &N::m_randomness),
            LifeEffectRow<Row>(),
            ShaderRow<Row>(),
    };
};

} // namespace Tessarine::FwdFX
