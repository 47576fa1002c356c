#pragma once
// "Clone To Particles": clones of the children that follow the living
// particles of the particle system (or emitter) linked to "Particle Node".
// Declared by its catalogue row and rows (SourceClonerTypeOf); only a
// clone-to-particles node takes its values (its kind has a factor of its
// own).

#include "fwd/cloners/CloneToParticlesNode.h"
#include "fwdfx/cloners/FwdSourceCloner.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own.
class FwdCloneToParticles : public SourceClonerTypeOf<FwdCloneToParticles, Fwd::CloneToParticlesNode> {
public:
    using N = Fwd::CloneToParticlesNode;
    static constexpr const char* kClassId = "C5917DAB-C3F6-4FFB-A442-A3A853FB888D";
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr PropertyChoice kRotationModes[] = {{0, "Face Motion Direction"}, {1, "Spin"}};
    static constexpr Row kRows[] = {
            SpawnModeRow<Row>("1"),
            Row::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_numClones),
            Row{kAttributes, "Rotation Affects Clones", "1"}.Copies(&N::m_rotationAffectsClones).Widget(kCheckBox),
            Row{kAttributes, "Scale Affects Clones", "1"}.Copies(&N::m_scaleAffectsClones).Widget(kCheckBox),
            ColourClonesRow<Row>("0"),
            Row::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_cloneScale),
            Row::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_sizeRandomness),
            Row::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_luminanceRandomness),
            Row::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_rotationStiffness),
            Row{kAttributes, "Rotation Mode", "0"}.Copies(&N::m_rotationMode).NumberedChoices(kRotationModes),
            Row::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_rotationRate),
            Row::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_rotationRateRandomness),
            Row::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_scaleStiffness),
            Row::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_minParticleAge).Named("Particle Min Age"),
            Row::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_maxParticleAge).Named("Particle Max Age"),
            ShaderRow<Row>(),
    };
};

} // namespace Tessarine::FwdFX
