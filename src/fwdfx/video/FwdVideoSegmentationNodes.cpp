#include "fwdfx/video/FwdVideoSegmentationNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kSegmentationAttributes = "Attributes";

} // namespace

FwdVideoSegmentationNode::FwdVideoSegmentationNode() : FwdVideoFilterNode("Video Segmentation")
{
    AddFloatProperty(kSegmentationAttributes, "Edge Threshold", "0.05", &m_edgeThreshold);
    AddIntProperty(kSegmentationAttributes, "Area", "30", &m_area);
}

void FwdVideoSegmentationNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoSegmentationNode& node = ApplyTarget(target);
    BindEnvelope(kSegmentationAttributes, "Edge Threshold", 0, &node.m_edgeThreshold);
    node.m_iterations = std::clamp(m_area, 0, Fwd::VideoSegmentationNode::kMaxIterations);
    node.m_needsProcessing = 1;
}

FwdVideoFitToColourBoundsNode::FwdVideoFitToColourBoundsNode() : FwdVideoFilterNode("Video Fit To Colour Bounds")
{
    AddFloatProperty(kSegmentationAttributes, "Colour", "0,0,0,1", m_colour);
    AddFloatProperty(kSegmentationAttributes, "Threshold", "0.05", &m_threshold);
}

void FwdVideoFitToColourBoundsNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFitToColourBoundsNode& node = ApplyTarget(target);
    std::copy(m_colour, m_colour + 4, node.m_boundsColour);
    BindEnvelope(kSegmentationAttributes, "Threshold", 0, &node.m_threshold);
    node.m_needsProcessing = 1;
}

bool FwdVideoFitToColourBoundsNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {{"Colour", FXBase::PropertyRequest::WIDGET_COLOUR, {}, {}}};
    return AnswerFromTable(request, answers) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

FwdVideoAggregateBySegmentNode::FwdVideoAggregateBySegmentNode() : FwdVideoFilterNode("Video Aggregate By Segment")
{
    AddIntProperty(kSegmentationAttributes, "Ignore 0-Alpha Pixels", "0", &m_ignoreZeroAlpha);
}

void FwdVideoAggregateBySegmentNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoAggregateBySegmentNode& node = ApplyTarget(target);
    node.m_ignoreZeroAlpha = m_ignoreZeroAlpha;
    node.m_needsProcessing = 1;
}

bool FwdVideoAggregateBySegmentNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Ignore 0-Alpha Pixels", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}}};
    return AnswerFromTable(request, answers) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
