#pragma once
// "Curl Noise Affector": the document side of the curl noise affector.
// Speed, amount, noise size, radius and randomness drive the embedded
// run-time affector's envelopes; "Normalise Noise Parameters" (a checkbox)
// is copied; the life curve and shader are the shared ones.

#include "fwd/particles/ParticleGPUCurlNoiseAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUCurlNoiseAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUCurlNoiseAffectorNode, Fwd::ParticleGPUCurlNoiseAffectorNode> {
public:
    using N = Fwd::ParticleGPUCurlNoiseAffectorNode;
    static constexpr const char* kClassId = "49DC3382-956E-421C-8619-B5471ED9A8FE";
    static constexpr const char* kTypeName = "Curl Noise Affector";
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUCurlNoiseAffectorNodeParameters, &N::m_simulationSpeed),
            Row::Of(kAttributes, Fwd::kParticleGPUCurlNoiseAffectorNodeParameters, &N::m_amount).Default("10.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUCurlNoiseAffectorNodeParameters, &N::m_noiseSize).Default("1.0"),
            Row{kAttributes, "Normalise Noise Parameters", "0"}
                    .Copies(&N::m_normaliseNoiseParameters)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row::Of(kAttributes, Fwd::kParticleGPUCurlNoiseAffectorNodeParameters, &N::m_radius).Default("10.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUCurlNoiseAffectorNodeParameters, &N::m_randomness),
            LifeEffectRow<Row>(),
            ShaderRow<Row>(),
    };
};

} // namespace Tessarine::FwdFX
