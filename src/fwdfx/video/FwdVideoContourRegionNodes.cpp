#include "fwdfx/video/FwdVideoContourRegionNodes.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdVideoRegionMaskNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRegionMaskNode& node = ApplyTarget(target);
    std::copy(m_backgroundColour, m_backgroundColour + 4, node.m_backgroundColour);
    std::copy(m_foregroundColour, m_foregroundColour + 4, node.m_foregroundColour);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoFindContourEdgesNode>();
template FXBase::Node* CreateNodeOf<FwdVideoRegionMaskNode>();

} // namespace Tessarine::FwdFX
