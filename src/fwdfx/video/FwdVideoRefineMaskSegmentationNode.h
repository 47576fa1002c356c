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

private:
};

} // namespace Tessarine::FwdFX
