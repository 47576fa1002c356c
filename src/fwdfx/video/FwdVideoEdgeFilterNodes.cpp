#include "fwdfx/video/FwdVideoEdgeFilterNodes.h"

#include <algorithm>

namespace Tessarine::FwdFX {

int32_t FwdVideoFloodFillNode::ClampArea(int32_t area)
{
    return std::clamp(area, 0, Fwd::VideoFloodFillNode::kMaxArea);
}

void FwdVideoFloodFillNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFloodFillNode& node = ApplyTarget(target);
    node.m_area = ClampArea(m_area);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
