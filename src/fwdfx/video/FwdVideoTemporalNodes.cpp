#include "fwdfx/video/FwdVideoTemporalNodes.h"
#include "fwdfx/base/NodeTypeRegistry.h"

namespace Tessarine::FwdFX {

void FwdVideoFrameDifferenceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFrameDifferenceNode& node = ApplyTarget(target);
    node.m_absolute = m_useAbsoluteDifference != 0 ? 1 : 0;
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoFrameDifferenceNode>();
template FXBase::Node* CreateNodeOf<FwdVideoTemporalFilterNode>();
template FXBase::Node* CreateNodeOf<FwdVideoRetimeNode>();
template FXBase::Node* CreateNodeOf<FwdVideoMotionBlurNode>();

} // namespace Tessarine::FwdFX
