#include "fwdfx/video/FwdVideoBlobTrackerNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

namespace Tessarine::FwdFX {

void FwdVideoBlobTrackerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoBlobTrackerNode& node = ApplyTarget(target);
    node.m_needsProcessing = 1;
    node.SetEffectOverride(ShaderResource::GetShaderOf(m_shaderResource));
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoBlobTrackerNode>();

} // namespace Tessarine::FwdFX
