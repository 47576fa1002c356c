#include "fwdfx/video/FwdVideoEdgeFilterNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& EdgeFilterAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Mode", Request::WIDGET_DROPDOWN, {{0, "Simple"}, {1, "Sobel"}, {2, "Canny"}}, {}},
    };
    return answers;
}

// The three raycast envelopes and the lighting's six, by property name.
const char* const kRaycastFill[3] = {"Max Ray Distance", "Is Interior Threshold", "Ray Density"};
const char* const kRaycastLighting[6] = {"Max Ray Distance", "Absorb",       "Luminance Depth Scale",
                                         "Absorb Red",       "Absorb Green", "Absorb Blue"};

} // namespace

FwdVideoEdgeDetectNode::FwdVideoEdgeDetectNode() : FwdVideoFilterNode("Video Edge Detect")
{
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddFloatProperty(kAttributes, "Threshold", "0.05", &m_threshold);
    AddFloatProperty(kAttributes, "Scale", "10.0", &m_scale);
    AddIntProperty(kAttributes, "Width", "1", &m_width);
}

void FwdVideoEdgeDetectNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoEdgeDetectNode& node = ApplyTarget(target);
    node.m_mode = m_mode;
    node.m_width = m_width;
    BindEnvelope(kAttributes, "Threshold", 0, &node.m_threshold);
    BindEnvelope(kAttributes, "Scale", 0, &node.m_scale);
    node.m_needsProcessing = 1;
}

bool FwdVideoEdgeDetectNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, EdgeFilterAnswers()) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

FwdVideoCalculateEdgeDensityNode::FwdVideoCalculateEdgeDensityNode()
    : FwdVideoFilterNode("Video Calculate Edge Density")
{
    AddFloatProperty(kAttributes, "Threshold", "0.05", &m_values[0]);
    AddFloatProperty(kAttributes, "Scale", "10.0", &m_values[1]);
    AddFloatProperty(kAttributes, "Area Scale", "1.0", &m_values[2]);
}

void FwdVideoCalculateEdgeDensityNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoCalculateEdgeDensityNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Threshold", 0, &node.m_threshold);
    BindEnvelope(kAttributes, "Scale", 0, &node.m_scale);
    BindEnvelope(kAttributes, "Area Scale", 0, &node.m_areaScale);
    node.m_needsProcessing = 1;
}

FwdVideoExtractDetailNode::FwdVideoExtractDetailNode() : FwdVideoFilterNode("Video Extract Detail")
{
    AddIntProperty(kAttributes, "Detail Blur Level", "1", &m_blurLevels);
    AddFloatProperty(kAttributes, "Difference Scale", "1", &m_differenceScale);
}

void FwdVideoExtractDetailNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoExtractDetailNode& node = ApplyTarget(target);
    node.m_blurLevels = m_blurLevels;
    BindEnvelope(kAttributes, "Difference Scale", 0, &node.m_differenceScale);
    node.m_needsProcessing = 1;
}

FwdVideoFloodFillNode::FwdVideoFloodFillNode() : FwdVideoFilterNode("Video Flood Fill")
{
    AddFloatProperty(kAttributes, "Edge Threshold", "0.05", &m_edgeThreshold);
    AddIntProperty(kAttributes, "Area", "30", &m_area);
}

int32_t FwdVideoFloodFillNode::ClampArea(int32_t area)
{
    return std::clamp(area, 0, Fwd::VideoFloodFillNode::kMaxArea);
}

void FwdVideoFloodFillNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFloodFillNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Edge Threshold", 0, &node.m_edgeThreshold);
    node.m_area = ClampArea(m_area);
    node.m_needsProcessing = 1;
}

FwdVideoRaycastFillNode::FwdVideoRaycastFillNode() : FwdVideoFilterNode("Video Raycast Fill")
{
    static const char* const kDefaults[3] = {"0.1", "0.5", "0.5"};
    for (int i = 0; i < 3; ++i) AddFloatProperty(kAttributes, kRaycastFill[i], kDefaults[i], &m_values[i]);
}

void FwdVideoRaycastFillNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRaycastFillNode& node = ApplyTarget(target);
    Scenegraph::Envelope* envelopes[3] = {&node.m_maxRayDistance, &node.m_interiorThreshold, &node.m_rayDensity};
    for (int i = 0; i < 3; ++i) BindEnvelope(kAttributes, kRaycastFill[i], 0, envelopes[i]);
    node.m_needsProcessing = 1;
}

FwdVideoRaycastLightingNode::FwdVideoRaycastLightingNode() : FwdVideoFilterNode("Video Raycast Lighting")
{
    static const char* const kDefaults[6] = {"0.1", "0.5", "0.5", "1", "1", "1"};
    for (int i = 0; i < 6; ++i) AddFloatProperty(kAttributes, kRaycastLighting[i], kDefaults[i], &m_values[i]);
}

void FwdVideoRaycastLightingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRaymarchLightingNode& node = ApplyTarget(target);
    Scenegraph::Envelope* envelopes[6] = {&node.m_maxRayDistance, &node.m_absorbtion,  &node.m_depthScale,
                                          &node.m_absorbRed,      &node.m_absorbGreen, &node.m_absorbBlue};
    for (int i = 0; i < 6; ++i) BindEnvelope(kAttributes, kRaycastLighting[i], 0, envelopes[i]);
    node.m_needsProcessing = 1;
}

FwdVideoGenerateNormalMapNode::FwdVideoGenerateNormalMapNode() : FwdVideoFilterNode("Generate Normal Map")
{
    AddFloatProperty(kAttributes, "Depth Scale", "0.05", &m_depthScale);
}

void FwdVideoGenerateNormalMapNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoGenerateNormalMapNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Depth Scale", 0, &node.m_depthScale);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
