#include "fwdfx/video/FwdVideoRefineMaskSegmentationNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kRefineMaskAttributes = "Attributes";

} // namespace

FwdVideoRefineMaskSegmentationNode::FwdVideoRefineMaskSegmentationNode()
    : FwdVideoFilterNode("Video Refine Mask By Segmentation")
{
    AddFloatProperty(kRefineMaskAttributes, "Edge Sharpness", "2", &m_edgeSharpness);
    AddIntProperty(kRefineMaskAttributes, "Num Iterations", "8", &m_iterations);
    AddIntProperty(kRefineMaskAttributes, "Num Downsample Levels", "4", &m_levels);
    AddIntProperty(kRefineMaskAttributes, "Output Mode", "0", &m_outputMode);
}

void FwdVideoRefineMaskSegmentationNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRefineMaskSegmentationNode& node = ApplyTarget(target);
    BindEnvelope(kRefineMaskAttributes, "Edge Sharpness", 0, &node.m_edgeSharpness);
    node.m_needsProcessing = 1;
    node.m_levels = m_levels;
    node.m_iterations = m_iterations;
    node.m_outputMode = m_outputMode;
}

bool FwdVideoRefineMaskSegmentationNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Output Mode",
             FXBase::PropertyRequest::WIDGET_DROPDOWN,
             {{0, "Mask"}, {1, "Colour RGB / Mask Alpha"}, {2, "Velocity"}},
             {}},
    };
    return AnswerFromTable(request, answers) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
