/*
 * Ties one table of property rows to an embedded run-time primitive affector. The constructor
 * binds m_node and adds the rows, which copy choices into it or drive its envelopes, while
 * OwnAnswers derives the drop-down answers from the same table. A property change evaluates the
 * whole set at time 0, Update brings the life effect up to date, and ApplyProperties assigns the
 * shader as a separate step.
 */
#include "fwdfx/particles/FwdParticleGPUPrimitiveAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using N = Fwd::ParticleGPUPrimitiveAffectorNode;
using PrimitiveRow = FXBase::PropertyRow<N, FwdParticleGPUPrimitiveAffectorNode>;
// The number, not the position, is the value written to m_primitiveType, so renumbering an entry
// changes what stored projects select: a stored 1 means Box, and the row's default "0" gives
// Sphere.
constexpr FXBase::PropertyChoice kPrimitiveTypes[] = {
        {0, "Sphere"},  {1, "Box"},     {2, "Cylinder"}, {3, "Plane"},
        {4, "2D Grid"}, {5, "3D Grid"}, {6, "2D Noise"}, {7, "Wireframe Sphere"}};
constexpr FXBase::PropertyChoice kVelocityModes[] = {{0, "Repel"}, {1, "Attract"}};
constexpr FXBase::PropertyChoice kPrimitiveBlendModes[] = {{0, "Add"}, {1, "Blend"}, {2, "Max"}};

// The colour switch is kept but drives nothing.
const PrimitiveRow kPrimitiveRows[] = {
        PrimitiveRow{"Attributes", "Primitive Type", "0"}.Copies(&N::m_primitiveType).NumberedChoices(kPrimitiveTypes),
        PrimitiveRow{"Attributes", "Velocity Mode", "1"}.Copies(&N::m_velocityMode).NumberedChoices(kVelocityModes),
        PrimitiveRow{"Attributes", "Use Colours", "1"}.Kind(FXBase::kRowInt).NumberedChoices(kNoYesChoices),
        PrimitiveRow::Of("Attributes", Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_radius).Default("10.0"),
        PrimitiveRow::Of("Attributes", Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_randomness)
                .Default("0.0"),
        PrimitiveRow::Of("Attributes", Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_velocityRandomness)
                .Default("0.0"),
        PrimitiveRow::Of("Attributes", Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_velocityScale),
        PrimitiveRow::Of("Attributes", Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_weight),
        PrimitiveRow::Of("Attributes", Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_colourWeight)
                .Default("1"),
        PrimitiveRow::Of("Attributes", Fwd::kParticleGPUPrimitiveAffectorNodeParameters, &N::m_stickiness).Default("1"),
        FwdParticleAffectorSettings::LifeEffectRow<PrimitiveRow>(),
        FwdParticleAffectorSettings::ShaderRow<PrimitiveRow>(),
        PrimitiveRow{"Blending", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kPrimitiveBlendModes),
};

} // namespace

const std::vector<PropertyAnswer>& FwdParticleGPUPrimitiveAffectorNode::OwnAnswers()
{
    // Built from the rows on the first call and then shared by all nodes of this type, so the
    // returned reference stays valid.
    static const std::vector<PropertyAnswer> answers = DropDownsOf(kPrimitiveRows);
    return answers;
}

FwdParticleGPUPrimitiveAffectorNode::FwdParticleGPUPrimitiveAffectorNode() : FwdBaseNode("Primitive Affector")
{
    // Bound before the rows are added, since those rows refer to the same m_node.
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    FXBase::AddPropertyRows(*this, kPrimitiveRows, m_node);
}

// Unbinds while m_node still exists, as members are destroyed only after this body has run.
FwdParticleGPUPrimitiveAffectorNode::~FwdParticleGPUPrimitiveAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUPrimitiveAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Runs on each update after the base's, not just when a property changes.
    CopyLifeEffect(m_node);
}

void FwdParticleGPUPrimitiveAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // The shader goes to the target when it is an affector of this kind, otherwise to m_node.
    FXBase::ApplyTargetOf<N>(target, m_node).m_currentShader = GetShader();
}

bool FwdParticleGPUPrimitiveAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The node's own answers come first; the base is asked only when they leave the request open.
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

int FwdParticleGPUPrimitiveAffectorNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
