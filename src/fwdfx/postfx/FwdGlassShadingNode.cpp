/*
 * Hands the kept octree shader and environment image to the run-time glass node.
 */
#include "fwdfx/postfx/FwdGlassShadingNode.h"

#include "fwdfx/resources/Image.h"

namespace Tessarine::FwdFX {

void FwdGlassShadingNode::ApplyOwn(Fwd::GlassShadingNode& node) const
{
    node.SetOctreeEffect(ShaderResource::GetShaderOf(m_octreeShader));
    // An empty slot or another resource type fails the cast and clears the texture.
    const auto* image = dynamic_cast<const Image*>(m_envmapImage);
    node.m_environmentTexture = image ? image->GetDeviceTexture() : nullptr;
}

} // namespace Tessarine::FwdFX
