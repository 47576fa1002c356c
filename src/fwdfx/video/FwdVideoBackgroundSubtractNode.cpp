#include "fwdfx/video/FwdVideoBackgroundSubtractNode.h"

namespace Tessarine::FwdFX {

void FwdVideoBackgroundSubtractNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoBackgroundSubtractNode& node = ApplyTarget(target);
    node.SetEffectOverride(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
