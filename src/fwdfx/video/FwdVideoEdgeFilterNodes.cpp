/*
 * Holds flood fill's area to the run-time node's range: the document keeps the value as entered,
 * and the clamp happens on its way to the node.
 */
#include "fwdfx/video/FwdVideoEdgeFilterNodes.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include <algorithm>

namespace Tessarine::FwdFX {

int32_t FwdVideoFloodFillNode::ClampArea(int32_t area)
{
    // With the upper limit at 200, -5 becomes 0, 30 stays 30 and 500 becomes 200.
    return std::clamp(area, 0, Fwd::VideoFloodFillNode::kMaxArea);
}

void FwdVideoFloodFillNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFloodFillNode& node = ApplyTarget(target);
    // The "Area" row fills only the document's own m_area, so the node's copy has to be written
    // here.
    node.m_area = ClampArea(m_area);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoEdgeDetectNode>();
template FXBase::Node* CreateNodeOf<FwdVideoCalculateEdgeDensityNode>();
template FXBase::Node* CreateNodeOf<FwdVideoExtractDetailNode>();
template FXBase::Node* CreateNodeOf<FwdVideoFloodFillNode>();
template FXBase::Node* CreateNodeOf<FwdVideoRaycastFillNode>();
template FXBase::Node* CreateNodeOf<FwdVideoRaycastLightingNode>();
template FXBase::Node* CreateNodeOf<FwdVideoGenerateNormalMapNode>();

} // namespace Tessarine::FwdFX
