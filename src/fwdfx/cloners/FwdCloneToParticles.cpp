/*
 * Sets up a cloner that places its children on particles and feeds its property values to a
 * run-time node. The constructor attaches the embedded m_node as the scene node and ties a table
 * of property rows to that node's members; the destructor detaches it again. When values are
 * applied, the base goes first, then the shader goes to the given target if its type fits,
 * otherwise to m_node.
 */
#include "fwdfx/cloners/FwdCloneToParticles.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using CloneToParticlesR = FXBase::PropertyRequest;

// The number is what lands in m_rotationMode and the text is its label: picking Spin stores 1, and
// the row's default of 0 means Face Motion Direction.
constexpr PropertyChoice kCloneToParticlesRotationModes[] = {{0, "Face Motion Direction"}, {1, "Spin"}};

using ParticlesRow = FXBase::PropertyRow<Fwd::CloneToParticlesNode, FwdCloneToParticles>;

} // namespace

FwdCloneToParticles::FwdCloneToParticles() : FwdSourceCloner("Clone To Particles")
{
    BindSceneNode(&m_node);
    using N = Fwd::CloneToParticlesNode;
    // Built once, on first construction, and shared by later instances, so the rows hold member
    // pointers rather than addresses inside one node; AddPropertyRows supplies the instance and
    // its own m_node.
    static const ParticlesRow kRows[] = {
            SpawnModeRow<ParticlesRow>("1"),
            ParticlesRow::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_numClones).Default("5"),
            ParticlesRow{kAttributes, "Rotation Affects Clones", "1"}
                    .Copies(&N::m_rotationAffectsClones)
                    .Widget(CloneToParticlesR::WIDGET_CHECKBOX),
            ParticlesRow{kAttributes, "Scale Affects Clones", "1"}
                    .Copies(&N::m_scaleAffectsClones)
                    .Widget(CloneToParticlesR::WIDGET_CHECKBOX),
            ColourClonesRow<ParticlesRow>("0"),
            ParticlesRow::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_cloneScale),
            ParticlesRow::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_sizeRandomness),
            ParticlesRow::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_luminanceRandomness),
            ParticlesRow::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_rotationStiffness).Default("0.1"),
            ParticlesRow{kAttributes, "Rotation Mode", "0"}
                    .Copies(&N::m_rotationMode)
                    .NumberedChoices(kCloneToParticlesRotationModes),
            ParticlesRow::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_rotationRate).Default("1.0"),
            ParticlesRow::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_rotationRateRandomness)
                    .Default("0.3"),
            ParticlesRow::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_scaleStiffness).Default("0.1"),
            ParticlesRow::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_minParticleAge)
                    .Named("Particle Min Age"),
            ParticlesRow::Of(kAttributes, Fwd::kCloneToParticlesNodeParameters, &N::m_maxParticleAge)
                    .Named("Particle Max Age"),
            ShaderRow<ParticlesRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Clone To Particles");
}

// m_node is destroyed only after this body has run, so the binding is cleared while the node is
// still alive and no later destructor meets a dangling pointer.
FwdCloneToParticles::~FwdCloneToParticles() { BindSceneNode(nullptr); }

void FwdCloneToParticles::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdSourceCloner::ApplyProperties(target);
    // Only a clone-to-particles node takes these values (its kind has a
    // factor of its own).
    Fwd::CloneToParticlesNode& node = FXBase::ApplyTargetOf<Fwd::CloneToParticlesNode>(target, m_node);
    ApplyShader(node);
}

} // namespace Tessarine::FwdFX
