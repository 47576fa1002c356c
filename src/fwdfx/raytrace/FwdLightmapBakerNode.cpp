/*
 * Passes the two kept shaders to the lightmap baker at apply time, and releases the embedded
 * baker's frame resources when the node goes out of range or its state is reset.
 */
#include "fwdfx/raytrace/FwdLightmapBakerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdLightmapBakerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::LightmapBaker& node = FXBase::ApplyTargetOf<Fwd::LightmapBaker>(target, m_node);
    // The remaining rows name fields of the baker directly, so only the two shader resources need
    // converting here.
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetOctreeShader(ShaderResource::GetShaderOf(m_octreeShader));
}

void FwdLightmapBakerNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    // Runs for every event, including the two handled above, which the base sees after the
    // release.
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
