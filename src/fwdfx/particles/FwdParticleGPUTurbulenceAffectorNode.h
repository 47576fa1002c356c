#pragma once
// "Turbulence Affector": the document side of the turbulence affector:
// amount, spread, radii, randomness and the noise's scale and threshold
// through envelopes; "Mode" (a new node is turbulent) and "Falloff Shape"
// as values. Older documents name "Velocity Amount" "Velocity Scale".

#include "fwd/particles/ParticleGPUTurbulenceAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

#include <vector>

namespace Tessarine::FwdFX {

// A class of its own: an alias for older documents, and the drop-down answers the field type shares.
class FwdParticleGPUTurbulenceAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUTurbulenceAffectorNode, Fwd::ParticleGPUTurbulenceAffectorNode> {
public:
    using N = Fwd::ParticleGPUTurbulenceAffectorNode;
    static constexpr const char* kClassId = "7B8C7189-897A-41D0-96A8-280B7CF1207A";
    static constexpr const char* kTypeName = "Turbulence Affector";
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr FXBase::PropertyChoice kTurbulenceModes[] = {
            {0, "Directional Velocity"}, {1, "Repel"}, {2, "Attract"}, {3, "Turbulent"}};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_velocityAmount)
                    .Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_spreadAngle).Default("0"),
            Row::Of(kAttributes, Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_radius).Default("10.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_innerRadius),
            Row::Of(kAttributes, Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_randomness),
            Row::Of(kAttributes, Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_noiseScale).Default("1"),
            Row::Of(kAttributes, Fwd::kParticleGPUTurbulenceAffectorNodeParameters, &N::m_noiseThreshold),
            Row{kAttributes, "Mode", "3"}.Copies(&N::m_velocityMode).NumberedChoices(kTurbulenceModes),
            Row{kAttributes, "Falloff Shape", "0"}.Copies(&N::m_falloffShape).NumberedChoices(kFalloffShapes),
            LifeEffectRow<Row>(),
            ShaderRow<Row>(),
    };

    FwdParticleGPUTurbulenceAffectorNode() { AddPropertyAlias(kAttributes, "Velocity Amount", "Velocity Scale"); }

    // The drop-downs of its own properties (the field type over the same
    // affector answers with them too).
    static const std::vector<PropertyAnswer>& OwnAnswers()
    {
        static const std::vector<PropertyAnswer> answers = DropDownsOf(kRows);
        return answers;
    }
};

} // namespace Tessarine::FwdFX
