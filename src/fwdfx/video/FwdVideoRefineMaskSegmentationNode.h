#pragma once
// The "Refine Mask By Segmentation" node type: a rough mask refined along
// the colour image's edges, steadied over time by the optical flow.

#include "fwd/video/VideoRefineMaskSegmentationNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoRefineMaskSegmentationNode : public FwdVideoFilterNode<Fwd::VideoRefineMaskSegmentationNode> {
public:
    FwdVideoRefineMaskSegmentationNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_edgeSharpness = 2.0f;
    int32_t m_iterations = 8;
    int32_t m_levels = 4;
    int32_t m_outputMode = 0;
};

} // namespace Tessarine::FwdFX
