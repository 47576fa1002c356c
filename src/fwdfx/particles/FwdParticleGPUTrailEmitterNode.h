#pragma once
// "Trail Emitter": a GPU particle emitter below a "Particle Root" that
// leaves trails behind the particles of the emitter or system linked to its
// "Source Particle Node". Its properties drive the embedded run-time
// emitter: the animatable ones through its envelopes, the switches copied
// on every change, "Shader" as a replacement emission effect.

#include "fwd/particles/ParticleGPUTrailEmitterNode.h"
#include "fwdfx/particles/FwdParticleEmitterTypeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

struct TrailEmitterValues : ParticleEmitterValues {
    int32_t m_useParentParticleCount = 0;
    float m_lifeCoeffs[4] = {1, 1, 1, 1};
};

// A class of its own: the values it keeps, its own update and apply steps.
class FwdParticleGPUTrailEmitterNode
    : public ParticleEmitterTypeOf<FwdParticleGPUTrailEmitterNode, Fwd::ParticleGPUTrailEmitterNode,
                                   TrailEmitterValues> {
public:
    using E = Fwd::ParticleGPUTrailEmitterNode;
    using V = TrailEmitterValues;
    static constexpr const char* kClassId = "0B45525A-7807-4899-8586-F060D31D741C";
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kEmission = "Emission";
    static constexpr const auto& kBase = Fwd::kParticleGPUEmitterNodeParametersOf<E>.m_rows;
    static constexpr const auto& kOwn = Fwd::kParticleGPUTrailEmitterNodeParameters;
    // In the order the property panel lists them.
    static constexpr Row kEmitterRows[] = {
            Row::Of(kAttributes, kOwn, &E::m_maxParticlesPerSourceParticle).Default("50"),
            Row{kAttributes, "Use Parent Particle Count", "0"}
                    .Keeps(&V::m_useParentParticleCount)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row::Of(kAttributes, kOwn, &E::m_initialVelocityAmount),
            Row::Of(kAttributes, kOwn, &E::m_initialVelocityTangentAmount),
            Row::Of(kAttributes, kBase, &E::m_parentTransformWeight),
            Row{kAttributes, "Parent Transform Weight Life Coeffs", "1,1,1,1"}.Keeps(&V::m_lifeCoeffs),
            Row::Of(kAttributes, kOwn, &E::m_parentTransformRandomness).Named("Parent Transform Randomness"),
            Row::Of(kEmission, kBase, &E::m_emitterActive).Default("1.0"),
            Row::Of(kEmission, kOwn, &E::m_life).Default("5.0"),
            Row::Of(kEmission, kOwn, &E::m_randomness).Default("0.0"),
            Row::Of(kEmission, kBase, &E::m_maxParticleCount).Default("30000"),
            EmitterRespawnRow<Row>(kEmission, &V::m_respawnEnabled),
            Row::Of(kEmission, kOwn, &E::m_lifeRandomness).Default("0.0"),
            Row::Of(kEmission, kOwn, &E::m_emissionRate),
            EmitterShaderRow<Row>(kEmission, &V::m_shader),
    };

    // The shared values, the parent count switch and the life curve.
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        E& node = ApplyEmitter(target);
        node.m_useParentParticleCount = m_useParentParticleCount != 0 ? 1 : 0;
        std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, node.m_parentTransformLifeCoeffs);
    }
    // The life curve into the own emitter every frame (so that its keyframes act).
    void Update(FXBase::UpdateContext& context) override
    {
        FwdBaseNode::Update(context);
        std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, m_node.m_parentTransformLifeCoeffs);
    }
};

} // namespace Tessarine::FwdFX
