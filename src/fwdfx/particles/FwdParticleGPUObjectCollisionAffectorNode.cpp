/*
 * Registers the affector's settings as property rows and passes the chosen shader to the run-time
 * node on each apply. The constructor binds the embedded node first and then adds rows that point
 * at its members; the destructor releases the binding.
 */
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
    // Static, so the rows are built once; they hold member pointers, and AddPropertyRows ties them
    // to this object's own node.
    static const ObjectCollisionRow kRows[] = {
            ObjectCollisionRow::Of(kAttributes, Fwd::kParticleGPUObjectCollisionAffectorNodeParameters,
                                   &N::m_particleCollisionRadius),
            ObjectCollisionRow::Of(kAttributes, Fwd::kParticleGPUObjectCollisionAffectorNodeParameters,
                                   &N::m_collisionVelocityScale)
                    .Default("1.0"),
            ObjectCollisionRow{kAttributes, "Dynamic Collision Objects", "1"}
                    .Copies(&N::m_dynamic)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            ShaderRow<ObjectCollisionRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// The embedded node is destroyed before the base class, which must not stay bound to it.
FwdParticleGPUObjectCollisionAffectorNode::~FwdParticleGPUObjectCollisionAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUObjectCollisionAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // The shader is kept on the document side, so it is handed over here.
    FXBase::ApplyTargetOf<Fwd::ParticleGPUObjectCollisionAffectorNode>(target, m_node).m_activeShader = GetShader();
}

} // namespace Tessarine::FwdFX
