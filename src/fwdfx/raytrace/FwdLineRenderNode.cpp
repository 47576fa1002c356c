/*
 * Hands the kept shader and line colour to the run-time line renderer, after the base node has
 * applied its own properties.
 */
#include "fwdfx/raytrace/FwdLineRenderNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdLineRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::LineRenderNode& node = FXBase::ApplyTargetOf<Fwd::LineRenderNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    // Copies exactly four floats, so m_lineColourValue and the node's m_lineColour must both keep
    // room for four.
    std::copy(m_lineColourValue, m_lineColourValue + 4, node.m_lineColour);
}

} // namespace Tessarine::FwdFX
