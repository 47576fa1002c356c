/*
 * Puts a run-time spring affector behind a property-panel node. The constructor binds the embedded
 * m_node and fills the panel from one row table; ApplyProperties hands on the shader once the base
 * class has done its part. The spring values need no copying code here, since their rows name the
 * run-time members directly.
 */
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
            SpringRow::Of(kAttributes, Fwd::kParticleGPUSpringAffectorNodeParameters, &N::m_springLength),
            SpringRow::Of(kAttributes, Fwd::kParticleGPUSpringAffectorNodeParameters, &N::m_springStrength)
                    .Default("1"),
            SpringRow::Of(kAttributes, Fwd::kParticleGPUSpringAffectorNodeParameters, &N::m_springDampening),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// A destructor body runs before members and bases are destroyed, so the binding is dropped while
// m_node still exists.
FwdParticleGPUSpringAffectorNode::~FwdParticleGPUSpringAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUSpringAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::ParticleGPUSpringAffectorNode>(target, m_node).m_currentShader = GetShader();
}

} // namespace Tessarine::FwdFX
