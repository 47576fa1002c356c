#pragma once
// "Spline Emitter": a GPU particle emitter below a "Particle Root" that
// bears particles along the spline linked to its "Spline Node". Its
// properties drive the embedded run-time emitter: the animatable ones
// through its envelopes, "Respawn Enabled" copied on every change,
// "Shader" as a replacement emission effect.

#include "fwd/particles/ParticleGPUSplineEmitterNode.h"
#include "fwdfx/particles/FwdParticleEmitterTypeOf.h"

namespace Tessarine::FwdFX {

// A class of its own: it answers whether its spline is linked (IsSourceAvailable).
class FwdParticleGPUSplineEmitterNode
    : public ParticleEmitterTypeOf<FwdParticleGPUSplineEmitterNode, Fwd::ParticleGPUSplineEmitterNode> {
public:
    using E = Fwd::ParticleGPUSplineEmitterNode;
    using V = ParticleEmitterValues;
    static constexpr const char* kClassId = "9B440F65-07F0-40de-9AB1-982076157CC5";
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kEmission = "Emission";
    static constexpr const auto& kBase = Fwd::kParticleGPUEmitterNodeParametersOf<E>.m_rows;
    static constexpr const auto& kOwn = Fwd::kParticleGPUSplineEmitterNodeParameters;
    // In the order the property panel lists them; the Material group (the
    // emitters' common one) follows.
    static constexpr Row kEmitterRows[] = {
            Row::Of(kAttributes, kOwn, &E::m_radius).Default("0.2"),
            Row::Of(kAttributes, kOwn, &E::m_radiusRandomness),
            Row::Of(kAttributes, kOwn, &E::m_splineTimeMin),
            Row::Of(kAttributes, kOwn, &E::m_splineTimeMax).Default("5"),
            Row::Of(kAttributes, kOwn, &E::m_initialDirectionVelocity),
            Row::Of(kAttributes, kOwn, &E::m_initialNormalVelocity),
            Row::Of(kAttributes, kOwn, &E::m_followSplineAmount),
            Row::Of(kAttributes, kOwn, &E::m_followSplineRate).Default("1"),
            Row::Of(kEmission, kBase, &E::m_emitterActive).Default("1.0"),
            Row::Of(kEmission, kOwn, &E::m_life).Default("5.0"),
            Row::Of(kEmission, kOwn, &E::m_randomness).Default("0"),
            Row::Of(kEmission, kBase, &E::m_maxParticleCount).Default("30000"),
            EmitterRespawnRow<Row>(kEmission, &V::m_respawnEnabled),
            Row::Of(kEmission, kOwn, &E::m_lifeRandomness),
            Row::Of(kEmission, kOwn, &E::m_emissionRate),
            EmitterShaderRow<Row>(kEmission, &V::m_shader),
    };

    bool IsSourceAvailable() const override { return m_node.HasEnabledSpline(); }
};

} // namespace Tessarine::FwdFX
