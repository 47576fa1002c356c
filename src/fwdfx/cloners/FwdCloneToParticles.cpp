#include "fwdfx/cloners/FwdCloneToParticles.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using CloneToParticlesR = FXBase::PropertyRequest;

constexpr PropertyChoice kCloneToParticlesRotationModes[] = {{0, "Face Motion Direction"}, {1, "Spin"}};

using ParticlesRow = FXBase::PropertyRow<Fwd::CloneToParticlesNode, FwdCloneToParticles>;

} // namespace

FwdCloneToParticles::FwdCloneToParticles() : FwdSourceCloner("Clone To Particles")
{
    BindSceneNode(&m_node);
    using N = Fwd::CloneToParticlesNode;
    static const ParticlesRow kRows[] = {
            SpawnModeRow<ParticlesRow>("1"),
            ParticlesRow{kAttributes, "Num Clones", "5"}.Drives(&N::m_numClones),
            ParticlesRow{kAttributes, "Rotation Affects Clones", "1"}
                    .Copies(&N::m_rotationAffectsClones)
                    .Widget(CloneToParticlesR::WIDGET_CHECKBOX),
            ParticlesRow{kAttributes, "Scale Affects Clones", "1"}
                    .Copies(&N::m_scaleAffectsClones)
                    .Widget(CloneToParticlesR::WIDGET_CHECKBOX),
            ColourClonesRow<ParticlesRow>("0"),
            ParticlesRow{kAttributes, "Clone Scale", "1"}.Drives(&N::m_cloneScale),
            ParticlesRow{kAttributes, "Size Randomness", "0"}.Drives(&N::m_sizeRandomness),
            ParticlesRow{kAttributes, "Luminance Randomness", "0"}.Drives(&N::m_luminanceRandomness),
            ParticlesRow{kAttributes, "Rotation Stiffness", "0.1"}.Drives(&N::m_rotationStiffness),
            ParticlesRow{kAttributes, "Rotation Mode", "0"}.Copies(&N::m_rotationMode).NumberedChoices(kCloneToParticlesRotationModes),
            ParticlesRow{kAttributes, "Rotation Rate", "1.0"}.Drives(&N::m_rotationRate),
            ParticlesRow{kAttributes, "Rotation Rate Randomness", "0.3"}.Drives(&N::m_rotationRateRandomness),
            ParticlesRow{kAttributes, "Scale Stiffness", "0.1"}.Drives(&N::m_scaleStiffness),
            ParticlesRow{kAttributes, "Particle Min Age", "0"}.Drives(&N::m_minParticleAge),
            ParticlesRow{kAttributes, "Particle Max Age", "1"}.Drives(&N::m_maxParticleAge),
            ShaderRow<ParticlesRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Clone To Particles");
}

FwdCloneToParticles::~FwdCloneToParticles()
{
    BindSceneNode(nullptr);
}

void FwdCloneToParticles::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdSourceCloner::ApplyProperties(target);
    // Only a clone-to-particles node takes these values (its kind has a
    // factor of its own).
    Fwd::CloneToParticlesNode& node = FXBase::ApplyTargetOf<Fwd::CloneToParticlesNode>(target, m_node);
    ApplyShader(node);
}

} // namespace Tessarine::FwdFX
