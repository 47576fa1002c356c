#include "fwdfx/video/FwdVideoContourRegionNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kContourRegionAttributes = "Attributes";
const char* const kRegionMaskErosion = "Mask Erosion";

} // namespace

FwdVideoFindContourEdgesNode::FwdVideoFindContourEdgesNode() : FwdVideoFilterNode("Video Find Contour Edges")
{
    AddFloatProperty(kContourRegionAttributes, "Threshold", "0.1", &m_threshold);
    AddFloatProperty(kContourRegionAttributes, "Feature Minimum Distance", "5", &m_minimumDistance);
}

void FwdVideoFindContourEdgesNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFindContourEdgesNode& node = ApplyTarget(target);
    BindEnvelope(kContourRegionAttributes, "Threshold", 0, &node.m_threshold);
    BindEnvelope(kContourRegionAttributes, "Feature Minimum Distance", 0, &node.m_minimumDistance);
    node.m_needsProcessing = 1;
}

FwdVideoRegionMaskNode::FwdVideoRegionMaskNode() : FwdVideoFilterNode("Video Region Mask")
{
    AddIntProperty(kContourRegionAttributes, "Output Mask Only", "0", &m_maskOnly);
    AddIntProperty(kContourRegionAttributes, "Invert Mask", "0", &m_invert);
    AddIntProperty(kContourRegionAttributes, "Blend Mode", "0", &m_blendMode);
    AddIntProperty(kRegionMaskErosion, "Erosion Active", "0", &m_erosion);
    AddFloatProperty(kRegionMaskErosion, "Distance From Mask Edge", "0", &m_distanceFromEdge);
    AddFloatProperty(kRegionMaskErosion, "Colour Difference", "0", &m_colourDifference);
    AddFloatProperty(kRegionMaskErosion, "Background Colour", "0,0,0,0", m_backgroundColour);
    AddFloatProperty(kRegionMaskErosion, "Foreground Colour", "1,1,1,1", m_foregroundColour);
    AddFloatProperty(kRegionMaskErosion, "Hardness", "20", &m_hardness);
}

void FwdVideoRegionMaskNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRegionMaskNode& node = ApplyTarget(target);
    node.m_maskOnly = m_maskOnly;
    node.m_invert = m_invert;
    node.m_blendMode = m_blendMode;
    node.m_erosion = m_erosion;
    BindEnvelope(kRegionMaskErosion, "Distance From Mask Edge", 0, &node.m_distanceFromEdge);
    BindEnvelope(kRegionMaskErosion, "Colour Difference", 0, &node.m_colourDifference);
    BindEnvelope(kRegionMaskErosion, "Hardness", 0, &node.m_hardness);
    std::copy(m_backgroundColour, m_backgroundColour + 4, node.m_backgroundColour);
    std::copy(m_foregroundColour, m_foregroundColour + 4, node.m_foregroundColour);
    node.m_needsProcessing = 1;
}

bool FwdVideoRegionMaskNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Output Mask Only", Request::WIDGET_CHECKBOX, {}, {}},
            {"Invert Mask", Request::WIDGET_CHECKBOX, {}, {}},
            {"Blend Mode",
             Request::WIDGET_DROPDOWN,
             {{0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}},
             {}},
            {"Erosion Active", Request::WIDGET_CHECKBOX, {}, {}},
            {"Background Colour", Request::WIDGET_COLOUR, {}, {}},
            {"Foreground Colour", Request::WIDGET_COLOUR, {}, {}},
    };
    return AnswerFromTable(request, answers) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
