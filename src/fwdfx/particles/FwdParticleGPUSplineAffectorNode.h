#pragma once
// "Spline Attractor": the document side of the spline attractor. Its
// float "Attributes" drive envelopes ("Velocity Scale" the "Velocity
// Amount"); the life curve is copied every frame and the shader is the
// shared one. The source counts as available while an enabled spline is
// linked.

#include "fwd/particles/ParticleGPUSplineAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

// A class of its own: it answers whether its spline is linked (IsSourceAvailable).
class FwdParticleGPUSplineAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUSplineAffectorNode, Fwd::ParticleGPUSplineAffectorNode> {
public:
    using N = Fwd::ParticleGPUSplineAffectorNode;
    static constexpr const char* kClassId = "7A842358-CCCE-4756-8C99-5BBAC3ED50C0";
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUSplineAffectorNodeParameters, &N::m_velocityAmount)
                    .Named("Velocity Scale"),
            Row::Of(kAttributes, Fwd::kParticleGPUSplineAffectorNodeParameters, &N::m_radius),
            Row::Of(kAttributes, Fwd::kParticleGPUSplineAffectorNodeParameters, &N::m_randomness),
            Row::Of(kAttributes, Fwd::kParticleGPUSplineAffectorNodeParameters, &N::m_splineRate),
            Row::Of(kAttributes, Fwd::kParticleGPUSplineAffectorNodeParameters, &N::m_splineTimeMin),
            Row::Of(kAttributes, Fwd::kParticleGPUSplineAffectorNodeParameters, &N::m_splineTimeMax).Default("5"),
            LifeEffectRow<Row>(),
            ShaderRow<Row>(),
    };

    bool IsSourceAvailable() const override { return m_node.HasActiveSpline(); }
};

} // namespace Tessarine::FwdFX
