/*
 * Passes the kept shader to the point-based node on apply, and on out-of-range or reset events has
 * the node release its frame resources before the base class sees the event.
 */
#include "fwdfx/raytrace/FwdPointBasedGINode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdPointBasedGINode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        FXBase::ApplyTargetOf<Fwd::PointBasedGINode>(GetSceneNode(), m_node).ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

void FwdPointBasedGINode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::PointBasedGINode& node = FXBase::ApplyTargetOf<Fwd::PointBasedGINode>(target, m_node);
    // Set on each apply, after the base step, so a changed shader property reaches the node at the
    // next apply.
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
