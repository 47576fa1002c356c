/*
 * Brings the kept area and bounds colour into the form their run-time nodes hold, marks those
 * nodes for processing, and instantiates the three factories.
 */
#include "fwdfx/video/FwdVideoSegmentationNodes.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdVideoSegmentationNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoSegmentationNode& node = ApplyTarget(target);
    // An area of -5 gives 0 iterations, and one above kMaxIterations gives kMaxIterations; m_area
    // itself stays unchanged.
    node.m_iterations = std::clamp(m_area, 0, Fwd::VideoSegmentationNode::kMaxIterations);
    node.m_needsProcessing = 1;
}

void FwdVideoFitToColourBoundsNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFitToColourBoundsNode& node = ApplyTarget(target);
    // Copies all four floats, the fourth included.
    std::copy(m_boundsColour, m_boundsColour + 4, node.m_boundsColour);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoSegmentationNode>();
template FXBase::Node* CreateNodeOf<FwdVideoFitToColourBoundsNode>();
template FXBase::Node* CreateNodeOf<FwdVideoAggregateBySegmentNode>();

} // namespace Tessarine::FwdFX
