/*
 * Applies the Voronoi settings that need converting on the way: two shader resources become effect
 * overrides, and the skip count is limited.
 */
#include "fwdfx/postfx/FwdVoronoi2DNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdVoronoi2DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::Voronoi2DNode& node = FXBase::ApplyTargetOf<Fwd::Voronoi2DNode>(target, m_node);
    node.SetGeneratorEffectOverride(ShaderResource::GetShaderOf(m_shader));
    node.SetRenderEffectOverride(ShaderResource::GetShaderOf(m_renderShader));
    // A kept value of -5 reaches the run-time node as 0.
    node.m_particlesToSkip = std::max(m_particlesToSkip, 0);
}

} // namespace Tessarine::FwdFX
