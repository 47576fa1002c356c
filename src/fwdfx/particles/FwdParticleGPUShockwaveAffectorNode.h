#pragma once
// "Shockwave Affector": the document side of the shockwave affector: its
// clock's speed, the wave's size, delay, travel speed and offset and the
// radius through envelopes, plus the shared life curve and shader.

#include "fwd/particles/ParticleGPUShockwaveAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUShockwaveAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUShockwaveAffectorNode, Fwd::ParticleGPUShockwaveAffectorNode> {
public:
    using N = Fwd::ParticleGPUShockwaveAffectorNode;
    static constexpr const char* kClassId = "4FDE6A7D-6680-4AA7-BA72-AB7DDE52F94C";
    static constexpr const char* kTypeName = "Shockwave Affector";
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr auto kShaderSlot = &N::m_activeShader;
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUShockwaveAffectorNodeParameters, &N::m_simulationSpeed),
            Row::Of(kAttributes, Fwd::kParticleGPUShockwaveAffectorNodeParameters, &N::m_waveSize).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUShockwaveAffectorNodeParameters, &N::m_waveDelay).Default("2.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUShockwaveAffectorNodeParameters, &N::m_travelSpeed).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUShockwaveAffectorNodeParameters, &N::m_waveOffset).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUShockwaveAffectorNodeParameters, &N::m_radius).Default("10.0"),
            LifeEffectRow<Row>(),
            ShaderRow<Row>(),
    };
};

} // namespace Tessarine::FwdFX
