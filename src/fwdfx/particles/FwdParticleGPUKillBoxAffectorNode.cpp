/*
 * Registers the kill box properties on an embedded run-time node and, on apply, transfers the two
 * modes and the shader. The kill amount needs no transfer, since its row is tied directly to the
 * run-time member.
 */
#include "fwdfx/particles/FwdParticleGPUKillBoxAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
constexpr FXBase::PropertyChoice kKillModes[] = {{0, "Inside"}, {1, "Outside"}};
// Both mode rows default to "0", so a new node kills particles inside the box.
constexpr FXBase::PropertyChoice kKillOperations[] = {{0, "Kill"}, {1, "Decay"}};
using KillBoxRow = FXBase::PropertyRow<Fwd::ParticleGPUKillBoxAffectorNode, FwdParticleGPUKillBoxAffectorNode>;
} // namespace

FwdParticleGPUKillBoxAffectorNode::FwdParticleGPUKillBoxAffectorNode() : FwdBaseNode("Kill Box Affector")
{
    // Bound before the rows are added, and unbound in the destructor while m_node still exists.
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using T = FwdParticleGPUKillBoxAffectorNode;
    // The run-time modes are unsigned: the type copies them.
    static const KillBoxRow kRows[] = {
            KillBoxRow{kAttributes, "Kill Mode", "0"}.Keeps(&T::m_killMode).NumberedChoices(kKillModes),
            KillBoxRow{kAttributes, "Kill Operation", "0"}.Keeps(&T::m_killOperation).NumberedChoices(kKillOperations),
            KillBoxRow::Of(kAttributes, Fwd::kParticleGPUKillBoxAffectorNodeParameters,
                           &Fwd::ParticleGPUKillBoxAffectorNode::m_particleKillAmount),
            ShaderRow<KillBoxRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUKillBoxAffectorNode::~FwdParticleGPUKillBoxAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUKillBoxAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // Base values are applied first; the writes below then go to the node chosen from target and
    // m_node.
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUKillBoxAffectorNode>(target, m_node);
    node.m_killMode = uint32_t(m_killMode);
    node.m_killOperation = uint32_t(m_killOperation);
    // This class's shader slot is m_activeShader, whereas the force affector fills
    // m_currentShader.
    node.m_activeShader = GetShader();
}

} // namespace Tessarine::FwdFX
