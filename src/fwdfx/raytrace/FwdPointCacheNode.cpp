/*
 * Gives the point cache node its shader on each apply and makes it drop its frame resources when
 * the document leaves range or resets, with the base class still receiving every event.
 */
#include "fwdfx/raytrace/FwdPointCacheNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdPointCacheNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        FXBase::ApplyTargetOf<Fwd::PointCacheNode>(GetSceneNode(), m_node).ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

void FwdPointCacheNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::PointCacheNode& node = FXBase::ApplyTargetOf<Fwd::PointCacheNode>(target, m_node);
    // The shader is the only value set by hand here; the other rows copy to or drive the node
    // directly.
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
