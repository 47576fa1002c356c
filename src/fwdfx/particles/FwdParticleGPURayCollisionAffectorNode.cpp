/*
 * Connects the ray collision properties to an embedded run-time collision affector. The
 * constructor binds m_node and adds rows that drive its envelopes or copy its checkbox values.
 * ApplyProperties lets the base apply first, then assigns the shader, and the destructor releases
 * the binding.
 */
#include "fwdfx/particles/FwdParticleGPURayCollisionAffectorNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
using RayCollisionRow =
        FXBase::PropertyRow<Fwd::ParticleGPUCollisionAffectorNode, FwdParticleGPURayCollisionAffectorNode>;
} // namespace

FwdParticleGPURayCollisionAffectorNode::FwdParticleGPURayCollisionAffectorNode() : FwdBaseNode("Ray Collision Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUCollisionAffectorNode;
    constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    // One static table serves all nodes of this type; m_node is passed separately below, so the
    // rows hold member pointers and no node's address.
    static const RayCollisionRow kRows[] = {
            RayCollisionRow::Of(kAttributes, Fwd::kParticleGPUCollisionAffectorNodeParameters,
                                &N::m_collisionVelocityScale)
                    .Default("0.5"),
            RayCollisionRow::Of(kAttributes, Fwd::kParticleGPUCollisionAffectorNodeParameters,
                                &N::m_pointCollisionRadius),
            ShaderRow<RayCollisionRow>(),
            RayCollisionRow{kAttributes, "Flip Normals", "0"}.Copies(&N::m_flipNormals).Widget(kCheckBox),
            RayCollisionRow{kAttributes, "Double Sided", "0"}.Copies(&N::m_doubleSided).Widget(kCheckBox),
            RayCollisionRow{kAttributes, "Dynamic Collision Objects", "1"}.Copies(&N::m_dynamic).Widget(kCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// Unbinds before m_node is destroyed, which happens after this body.
FwdParticleGPURayCollisionAffectorNode::~FwdParticleGPURayCollisionAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPURayCollisionAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // Assigned on each apply, so a changed shader property replaces the earlier m_activeShader.
    FXBase::ApplyTargetOf<Fwd::ParticleGPUCollisionAffectorNode>(target, m_node).m_activeShader = GetShader();
}

} // namespace Tessarine::FwdFX
