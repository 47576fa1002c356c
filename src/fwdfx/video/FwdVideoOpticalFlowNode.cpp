#include "fwdfx/video/FwdVideoOpticalFlowNode.h"

#include "fwd/video/VisionProcessingUtils.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kFlowAttributes = "Attributes";
using FlowRequest = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& OpticalFlowAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Optical Flow Mode",
             FlowRequest::WIDGET_DROPDOWN,
             {{0, "High Quality"}, {2, "Motion Vector Estimate"}, {1, "High Speed"}},
             {}},
            {"Output Velocity Magnitudes", FlowRequest::WIDGET_CHECKBOX, {}, {}},
            {"Output Velocity Angle And Magnitude", FlowRequest::WIDGET_CHECKBOX, {}, {}},
            {"Shader", 0, {}, {ShaderResource::kTypeId}},
    };
    return table;
}

} // namespace

FwdVideoOpticalFlowNode::FwdVideoOpticalFlowNode() : FwdBaseVideoProcessingNode("Video Optical Flow", true, true, true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kFlowAttributes, "Previous Frame Blend", "0", &m_previousFrameBlend);
    AddFloatProperty(kFlowAttributes, "Previous Frame Directional Dependence", "1", &m_directionalDependence);
    AddIntProperty(kFlowAttributes, "Num Levels", "3", &m_levels);
    AddIntProperty(kFlowAttributes, "Optical Flow Mode", "0", &m_mode);
    AddIntProperty(kFlowAttributes, "Output Velocity Magnitudes", "0", &m_outputMagnitudes);
    AddIntProperty(kFlowAttributes, "Output Velocity Angle And Magnitude", "0", &m_outputAngleMagnitude);
    AddFloatProperty(kFlowAttributes, "Optical Flow Scale", "1", &m_flowScale);
    AddIntProperty(kFlowAttributes, "Num Dilate Passes", "8", &m_dilatePasses);
    AddResourceProperty(kFlowAttributes, "Shader", "0", &m_shader);
    SetName(GetTypeName());
}

FwdVideoOpticalFlowNode::~FwdVideoOpticalFlowNode() { BindSceneNode(nullptr); }

void FwdVideoOpticalFlowNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    Fwd::VideoOpticalFlowNode& node = FXBase::ApplyTargetOf(target, m_node);
    BindEnvelope(kFlowAttributes, "Previous Frame Blend", 0, &node.m_previousFrameBlend);
    BindEnvelope(kFlowAttributes, "Previous Frame Directional Dependence", 0, &node.m_directionalDependence);
    BindEnvelope(kFlowAttributes, "Optical Flow Scale", 0, &node.m_flowScale);
    node.m_levels = Fwd::VideoOpticalFlowNode::ClampLevels(m_levels);
    node.GetVisionUtils().SetMainEffectInUse(ShaderResource::GetShaderOf(m_shader));
    node.m_mode = m_mode;
    node.m_outputMagnitudes = uint32_t(m_outputMagnitudes);
    node.m_dilatePasses = m_dilatePasses;
    node.m_outputAngleMagnitude = uint32_t(m_outputAngleMagnitude);
    node.m_needsProcessing = 1;
}

bool FwdVideoOpticalFlowNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, OpticalFlowAnswers()) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
