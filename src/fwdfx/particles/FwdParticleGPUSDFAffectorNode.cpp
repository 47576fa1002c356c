/*
 * Builds the property table of the distance field affector and carries its values to the run-time
 * node. The constructor binds the embedded m_node and registers the rows. Mode and the checkboxes
 * name members of the run-time node directly, while the three volume sides are kept in the
 * document node and reach the volume through SetVolumeSize in the apply step. The life curve is
 * copied both on update and on apply.
 */
#include "fwdfx/particles/FwdParticleGPUSDFAffectorNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

// The numbers are not list positions: 3 is absent, so the fourth entry is stored as 4. Code that
// indexes this array by the stored mode would read past its end.
constexpr FXBase::PropertyChoice kSDFModes[] = {
        {0, "Attractor"}, {1, "Repel"}, {2, "Collision"}, {4, "Follow Contours"}};
constexpr FXBase::PropertyChoice kSDFSizes[] = {{16, "16"}, {32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}};
using SDFAffectorRow = FXBase::PropertyRow<Fwd::ParticleGPUSDFAffectorNode, FwdParticleGPUSDFAffectorNode>;

} // namespace

FwdParticleGPUSDFAffectorNode::FwdParticleGPUSDFAffectorNode() : FwdBaseNode("Object Distance Field Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUSDFAffectorNode;
    using T = FwdParticleGPUSDFAffectorNode;
    using Row = SDFAffectorRow;
    constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    // Static, so the table is built once, when the first node is constructed, and serves every
    // later one. The rows can be shared because they hold member pointers, not addresses inside
    // one particular node.
    static const Row kRows[] = {
            Row{kAttributes, "Mode", "1"}.Copies(&N::m_mode).NumberedChoices(kSDFModes),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_velocityScale),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_radius).Default("10.0"),
            LifeEffectRow<Row>(),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_colourWeight).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_collisionVelocityScale)
                    .Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_isInsideThreshold),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_surfaceDistanceTarget),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_onSurfaceVelocityScale),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_collisionEventLikeliness),
            ShaderRow<Row>(),
            Row{kAttributes, "Use Colours", "1"}
                    .Copies(&N::m_useColours)
                    .Widget(kCheckBox)
                    .NumberedChoices(kNoYesChoices),
            Row{kAttributes, "Invert Space", "0"}.Copies(&N::m_invert).Widget(kCheckBox).NumberedChoices(kNoYesChoices),
            Row{kAttributes, "Allow Animation", "0"}
                    .Copies(&N::m_allowAnimation)
                    .Widget(kCheckBox)
                    .NumberedChoices(kNoYesChoices),
            Row{kAttributes, "SDF Width", "64"}.Keeps(&T::m_sdfWidth).NumberedChoices(kSDFSizes),
            Row{kAttributes, "SDF Height", "64"}.Keeps(&T::m_sdfHeight).NumberedChoices(kSDFSizes),
            Row{kAttributes, "SDF Depth", "64"}.Keeps(&T::m_sdfDepth).NumberedChoices(kSDFSizes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// The destructor body runs before members and bases are destroyed, so the binding is cleared while
// m_node still exists.
FwdParticleGPUSDFAffectorNode::~FwdParticleGPUSDFAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUSDFAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // There is no target here, so the per-frame copy goes to the embedded node; the apply step
    // makes its own copy for the node it resolves.
    CopyLifeEffect(m_node);
}

void FwdParticleGPUSDFAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUSDFAffectorNode>(target, m_node);
    node.m_activeShader = GetShader();
    node.SetVolumeSize(m_sdfWidth, m_sdfHeight, m_sdfDepth);
    CopyLifeEffect(node);
}

bool FwdParticleGPUSDFAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The base class is asked only when Describe returns false, so an answer given by Describe
    // takes precedence.
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
