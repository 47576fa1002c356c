/*
 * Completes the projection's apply step: once the base has applied, the effect taken from the
 * "Shader" resource is set on the target node.
 */
#include "fwdfx/cameras/FwdScreenProjectionNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdScreenProjectionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ScreenProjectionNode& node = FXBase::ApplyTargetOf<Fwd::ScreenProjectionNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
