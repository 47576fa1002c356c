/*
 * Passes the chosen shader and baked animation data to the run-time node; a null or differently
 * typed animation resource gives null data.
 */
#include "fwdfx/meshing/FwdBakedSurfaceNetNode.h"

#include "fwdfx/resources/ShaderResource.h"

namespace Tessarine::FwdFX {

void FwdBakedSurfaceNetNode::ApplyOwn(N& node)
{
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    const auto* animation = dynamic_cast<const FXBase::BakedMeshingAnimation*>(m_animation);
    node.SetBakedSurfaceNet(animation ? animation->GetData() : nullptr);
}

} // namespace Tessarine::FwdFX
