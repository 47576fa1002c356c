#include "fwdfx/video/FwdVideoBlobTrackerNode.h"

namespace Tessarine::FwdFX {

void FwdVideoBlobTrackerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoBlobTrackerNode& node = ApplyTarget(target);
    node.m_needsProcessing = 1;
    node.SetEffectOverride(ShaderResource::GetShaderOf(m_shaderResource));
}

} // namespace Tessarine::FwdFX
