/*
 * Ties the property panel of a particle bone deformer to the run-time node embedded in it. The
 * constructor binds that node and declares the rows, and applying them fills the node, with the
 * shader handed over last. An event first has the properties evaluated, then moves the
 * simulation's time, then reaches the base class.
 */
#include "fwdfx/particles/FwdParticleBoneDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kDeformer = "Deformer";
// The number is what is copied into the node's m_sourceMode, so the row's default "0" selects
// "Mesh Bones".
constexpr FXBase::PropertyChoice kSourceModes[] = {{0, "Mesh Bones"}, {1, "Mesh Chunks"}};
using BoneRow = FXBase::PropertyRow<Fwd::ParticleBoneDeformerNode, FwdParticleBoneDeformerNode>;

} // namespace

FwdParticleBoneDeformerNode::FwdParticleBoneDeformerNode() : FwdBaseModifier("Particle Bone Deformer")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleDeformerSettings::kConstructorColour);
    using N = Fwd::ParticleBoneDeformerNode;
    // The shader comes first in "Attributes", the simulation rows after it.
    static const BoneRow kRows[] = {
            BoneRow{"Attributes", "Shader", "0"}
                    .Keeps(&FwdParticleBoneDeformerNode::m_shader)
                    .Accepts(kShaderResourceTypes),
            BoneRow::Of(kDeformer, Fwd::kParticleBoneDeformerNodeParameters, &N::m_deformerAmount).Default("1"),
            BoneRow::Of(kDeformer, Fwd::kParticleBoneDeformerNodeParameters, &N::m_deformerVelocityAmount),
            BoneRow::Of(kDeformer, Fwd::kParticleBoneDeformerNodeParameters, &N::m_rotationVelocityAmount),
            BoneRow::Of(kDeformer, Fwd::kParticleBoneDeformerNodeParameters, &N::m_rotationRandomness)
                    .Named("Rotation Randomness"),
            BoneRow::Of(kDeformer, Fwd::kParticleBoneDeformerNodeParameters, &N::m_subBoneSeparationStart),
            BoneRow::Of(kDeformer, Fwd::kParticleBoneDeformerNodeParameters, &N::m_subBoneSeparationRandomness),
            BoneRow{kDeformer, "Source Mode", "0"}.Copies(&N::m_sourceMode).NumberedChoices(kSourceModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    // These rows are typed on the particle system base, so the type id is passed along to say
    // which run-time class may take the values.
    FwdParticleDeformerSettings::AddSimulationRows(*this, m_node, N::kTypeId);
    SetName("Particle Bone Deformer");
}

// m_node is destroyed before the base classes are, so the binding is cleared first and leaves them
// no pointer to a dead member.
FwdParticleBoneDeformerNode::~FwdParticleBoneDeformerNode() { BindSceneNode(nullptr); }

bool FwdParticleBoneDeformerNode::Activate()
{
    ApplyProperties(GetSceneNode());
    return FwdBaseModifier::Activate();
}

void FwdParticleBoneDeformerNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    FwdParticleDeformerSettings::DriveTime(m_node, event);
    FwdBaseModifier::OnEvent(event);
}

void FwdParticleBoneDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // The shader is kept as a resource in m_shader rather than in the node, so the rows alone
    // don't deliver it; it is looked up again on each apply.
    FXBase::ApplyTargetOf<Fwd::ParticleBoneDeformerNode>(target, m_node)
            .SetActiveShader(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
