#include "fwdfx/video/FwdVideoContourRegionNodes.h"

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
