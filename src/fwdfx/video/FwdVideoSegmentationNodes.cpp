#include "fwdfx/video/FwdVideoSegmentationNodes.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdVideoSegmentationNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoSegmentationNode& node = ApplyTarget(target);
    node.m_iterations = std::clamp(m_area, 0, Fwd::VideoSegmentationNode::kMaxIterations);
    node.m_needsProcessing = 1;
}

void FwdVideoFitToColourBoundsNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFitToColourBoundsNode& node = ApplyTarget(target);
    std::copy(m_boundsColour, m_boundsColour + 4, node.m_boundsColour);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
