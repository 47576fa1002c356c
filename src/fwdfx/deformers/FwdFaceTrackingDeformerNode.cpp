/*
 * Binds an embedded run-time node for the lifetime of this object and, after the base has applied
 * its settings, sets the shader's effect on the apply target.
 */
#include "fwdfx/deformers/FwdFaceTrackingDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdFaceTrackingDeformerNode::FwdFaceTrackingDeformerNode() : FwdBaseObjectDeformerNode("Face Tracking Deformer", true)
{
    BindSceneNode(&m_node);
}

FwdFaceTrackingDeformerNode::~FwdFaceTrackingDeformerNode()
{
    // Clears the pointer given to the base in the constructor before m_node goes away.
    BindSceneNode(nullptr);
}

void FwdFaceTrackingDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::FacialTrackingDeformerNode& node = FXBase::ApplyTargetOf<Fwd::FacialTrackingDeformerNode>(
        target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
