#include "fwdfx/lights/FwdTiledVolumetricLightingNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdTiledVolumetricLightingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::TiledVolumetricLightingNode& node = FXBase::ApplyTargetOf<Fwd::TiledVolumetricLightingNode>(target, m_node);
    // Negative counts become the least; the node clamps the rest each frame.
    node.m_numDepthSlices = uint32_t(std::max(m_numDepthSlices, 0));
    node.GetRenderer().SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
