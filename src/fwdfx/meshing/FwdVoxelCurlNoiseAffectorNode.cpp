/*
 * Hands the chosen shader's effect to the run-time affector after the base's apply, and
 * re-evaluates the properties at time 0 on every event before the base handles it.
 */
#include "fwdfx/meshing/FwdVoxelCurlNoiseAffectorNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdVoxelCurlNoiseAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<N>(target, m_node).SetEffect(ShaderResource::GetShaderOf(m_shader));
}

void FwdVoxelCurlNoiseAffectorNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    // The base still receives this event afterwards.
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
