#include "fwdfx/particles/FwdParticleGPUObjectCollisionAffectorNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
using ObjectCollisionRow =
        FXBase::PropertyRow<Fwd::ParticleGPUObjectCollisionAffectorNode, FwdParticleGPUObjectCollisionAffectorNode>;
} // namespace

FwdParticleGPUObjectCollisionAffectorNode::FwdParticleGPUObjectCollisionAffectorNode()
    : FwdBaseNode("Object Collision Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUObjectCollisionAffectorNode;
    static const ObjectCollisionRow kRows[] = {
            ObjectCollisionRow{kAttributes, "Particle Collision Radius", "0.01"}.Drives(&N::m_particleCollisionRadius),
            ObjectCollisionRow{kAttributes, "Collision Velocity Scale", "1.0"}.Drives(&N::m_collisionVelocityScale),
            ObjectCollisionRow{kAttributes, "Dynamic Collision Objects", "1"}
                    .Copies(&N::m_dynamic)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            ShaderRow<ObjectCollisionRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUObjectCollisionAffectorNode::~FwdParticleGPUObjectCollisionAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUObjectCollisionAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::ParticleGPUObjectCollisionAffectorNode>(target, m_node).m_activeShader = GetShader();
}

} // namespace Tessarine::FwdFX
