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

private:
    float m_threshold = 0.1f;
    float m_minimumDistance = 5.0f;
};

class FwdVideoRegionMaskNode : public FwdVideoFilterNode<Fwd::VideoRegionMaskNode> {
public:
    FwdVideoRegionMaskNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    int32_t m_maskOnly = 0;
    int32_t m_invert = 0;
    int32_t m_blendMode = 0;
    int32_t m_erosion = 0;
    float m_distanceFromEdge = 0.0f;
    float m_colourDifference = 0.0f;
    float m_backgroundColour[4] = {0, 0, 0, 0};
    float m_foregroundColour[4] = {1, 1, 1, 1};
    float m_hardness = 20.0f;
};

} // namespace Tessarine::FwdFX
