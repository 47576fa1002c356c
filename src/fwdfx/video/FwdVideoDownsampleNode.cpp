#include "fwdfx/video/FwdVideoDownsampleNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

namespace Tessarine::FwdFX {

void FwdVideoDownsampleNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdVideoIteratedFilter::ApplyProperties(target);
    m_node.m_mode = m_mode;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoDownsampleNode>();

} // namespace Tessarine::FwdFX
