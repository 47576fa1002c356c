#pragma once
// Two image-processing node types of the video family: "Find Contour
// Edges" (the contours of a linked edge image drawn as lines) and "Region
// Mask" (the chain's images masked by linked 2D regions).

#include "fwd/video/VideoFindContourEdgesNode.h"
#include "fwd/video/VideoRegionMaskNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoFindContourEdgesNode : public FwdVideoFilterNode<Fwd::VideoFindContourEdgesNode> {
public:
    FwdVideoFindContourEdgesNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoRegionMaskNode : public FwdVideoFilterNode<Fwd::VideoRegionMaskNode> {
public:
    FwdVideoRegionMaskNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    float m_backgroundColour[4] = {0, 0, 0, 0};
    float m_foregroundColour[4] = {1, 1, 1, 1};
};

} // namespace Tessarine::FwdFX
