#include "fwdfx/video/FwdVideoBackgroundSubtractNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

namespace Tessarine::FwdFX {

void FwdVideoBackgroundSubtractNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoBackgroundSubtractNode& node = ApplyTarget(target);
    node.SetEffectOverride(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoBackgroundSubtractNode>();

} // namespace Tessarine::FwdFX
