#include "fwdfx/particles/FwdParticleGPUSpringAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
using SpringRow = FXBase::PropertyRow<Fwd::ParticleGPUSpringAffectorNode, FwdParticleGPUSpringAffectorNode>;
} // namespace

FwdParticleGPUSpringAffectorNode::FwdParticleGPUSpringAffectorNode() : FwdBaseNode("Spring Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUSpringAffectorNode;
    static const SpringRow kRows[] = {
            ShaderRow<SpringRow>(),
            SpringRow{kAttributes, "Spring Length", "0"}.Drives(&N::m_springLength),
            SpringRow{kAttributes, "Spring Strength", "1"}.Drives(&N::m_springStrength),
            SpringRow{kAttributes, "Spring Dampening", "0"}.Drives(&N::m_springDampening),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUSpringAffectorNode::~FwdParticleGPUSpringAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUSpringAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::ParticleGPUSpringAffectorNode>(target, m_node).m_currentShader = GetShader();
}

} // namespace Tessarine::FwdFX
