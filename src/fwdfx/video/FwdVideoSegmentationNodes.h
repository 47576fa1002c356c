#pragma once
// The segmentation node types of the video family: "Segmentation", "Fit To
// Colour Bounds" and "Aggregate By Segment".

#include "fwd/video/VideoSegmentationNodes.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoSegmentationNode : public FwdVideoFilterNode<Fwd::VideoSegmentationNode> {
public:
    FwdVideoSegmentationNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    int32_t m_area = 30;
};

class FwdVideoFitToColourBoundsNode : public FwdVideoFilterNode<Fwd::VideoFitToColourBoundsNode> {
public:
    FwdVideoFitToColourBoundsNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    float m_colour[4] = {0, 0, 0, 1};
};

class FwdVideoAggregateBySegmentNode : public FwdVideoFilterNode<Fwd::VideoAggregateBySegmentNode> {
public:
    FwdVideoAggregateBySegmentNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
