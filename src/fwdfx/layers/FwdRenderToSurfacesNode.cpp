/*
 * Passes the size, background colour, G-buffer mode and shader kept by the document node to its
 * run-time node, after the base class has applied its own properties.
 */
#include "fwdfx/layers/FwdRenderToSurfacesNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdRenderToSurfacesNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::RenderToSurfacesNode* node = &FXBase::ApplyTargetOf<Fwd::RenderToSurfacesNode>(target, m_node);
    // Zero and negative sizes become 1 before the unsigned cast; without this, -5 would turn into
    // 4294967291.
    node->m_width = uint32_t(std::max(m_width, 1));
    node->m_height = uint32_t(std::max(m_height, 1));
    std::copy(m_backgroundColour, m_backgroundColour + 4, node->m_backgroundColour);
    node->m_gBufferMode = m_gBufferMode;
    node->m_overrideEffect = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
