/*
 * Applies the ripple affector's solver effect and grid size after the base step.
 */
#include "fwdfx/deformers/FwdWaterRippleAffectorNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdWaterRippleAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    N& node = FXBase::ApplyTargetOf<N>(target, m_node, kApplyTypeId);
    node.GetSolver().SetShader(ShaderResource::GetShaderOf(m_shader));
    // Limits the size on the way to the node and leaves the kept value as entered: 10000 becomes
    // 8192, and -5 becomes 0.
    node.m_widthOverride = N::ClampSizeOverride(m_width);
    node.m_heightOverride = N::ClampSizeOverride(m_height);
}

} // namespace Tessarine::FwdFX
