/*
 * Ties the document properties of the force affector to an embedded run-time node. The rows added
 * in the constructor drive its envelopes and mode, each update copies the life effect into it, and
 * apply hands over the shader.
 */
#include "fwdfx/particles/FwdParticleGPUForceAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
// The number is what the row copies into m_forceMode, so a stored 2 shows as "Attract";
// renumbering would change existing documents.
constexpr FXBase::PropertyChoice kForceModes[] = {{0, "Directional Force"}, {1, "Repel"}, {2, "Attract"}};
using ForceRow = FXBase::PropertyRow<Fwd::ParticleGPUForceAffectorNode, FwdParticleGPUForceAffectorNode>;
} // namespace

FwdParticleGPUForceAffectorNode::FwdParticleGPUForceAffectorNode() : FwdBaseNode("Force Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUForceAffectorNode;
    static const ForceRow kRows[] = {
            ForceRow::Of(kAttributes, Fwd::kParticleGPUForceAffectorNodeParameters, &N::m_amount).Default("1.0"),
            ForceRow::Of(kAttributes, Fwd::kParticleGPUForceAffectorNodeParameters, &N::m_radius).Default("10.0"),
            ForceRow::Of(kAttributes, Fwd::kParticleGPUForceAffectorNodeParameters, &N::m_randomness).Default("0.0"),
            LifeEffectRow<ForceRow>(),
            ForceRow{kAttributes, "Mode", "0"}.Copies(&N::m_forceMode).NumberedChoices(kForceModes),
            ShaderRow<ForceRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// The destructor body runs before members and bases are destroyed, so the binding is cleared while
// m_node still exists.
FwdParticleGPUForceAffectorNode::~FwdParticleGPUForceAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUForceAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    CopyLifeEffect(m_node);
}

void FwdParticleGPUForceAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::ParticleGPUForceAffectorNode>(target, m_node).m_currentShader = GetShader();
}

bool FwdParticleGPUForceAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The base class is asked only when the affector's own Describe returns false.
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
