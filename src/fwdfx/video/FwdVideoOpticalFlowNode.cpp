/*
 * Hands the optical flow settings that need converting, and the chosen shader's effect, to the
 * run-time node, then marks it for processing.
 */
#include "fwdfx/video/FwdVideoOpticalFlowNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwd/familybase/VisionProcessingUtils.h"
#include "fwdfx/resources/ShaderResource.h"

namespace Tessarine::FwdFX {

void FwdVideoOpticalFlowNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    N& node = ApplyTarget(target);
    // Only the node's copy is clamped; m_levels keeps the number as it was entered.
    node.m_levels = N::ClampLevels(m_levels);
    node.GetVisionUtils().SetMainEffectInUse(ShaderResource::GetShaderOf(m_shader));
    node.m_outputMagnitudes = uint32_t(m_outputMagnitudes);
    node.m_outputAngleMagnitude = uint32_t(m_outputAngleMagnitude);
    node.m_needsProcessing = 1;
}

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoOpticalFlowNode>();

} // namespace Tessarine::FwdFX
