#include "fwdfx/video/FwdVideoDepthSourceNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

bool DescribeDepthSource(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Output Depth", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return AnswerFromTable(request, answers);
}

} // namespace

void AddColourOffsetProperties(FXBase::Node& node, float* values)
{
    for (const char* name : {"Colour Image Offset X", "Colour Image Offset Y"})
        if (FXBase::PropertyNumber* number = node.AddFloatProperty(kAttributes, name, "0", values++)) {
            number->SetMinValue(-10.0f);
            number->SetMaxValue(10.0f);
        }
}

FwdVideoColourAndDepthSourceNode::FwdVideoColourAndDepthSourceNode() : FwdVideoFilterNode("Colour And Depth Source")
{
    AddFloatProperty(kAttributes, "Near Clip Plane", "0", &m_values[0]);
    AddFloatProperty(kAttributes, "Far Clip Plane", "1", &m_values[1]);
    AddFloatProperty(kAttributes, "Depth Clip Hardness", "1", &m_values[2]);
    AddColourOffsetProperties(*this, &m_values[3]);
    AddIntProperty(kAttributes, "Output Depth", "0", &m_outputDepth);
}

void FwdVideoColourAndDepthSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoColourAndDepthSourceNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Near Clip Plane", 0, &node.m_nearPlane);
    BindEnvelope(kAttributes, "Far Clip Plane", 0, &node.m_farPlane);
    BindEnvelope(kAttributes, "Depth Clip Hardness", 0, &node.m_depthClipHardness);
    BindEnvelope(kAttributes, "Colour Image Offset X", 0, &node.m_colourOffsetX);
    BindEnvelope(kAttributes, "Colour Image Offset Y", 0, &node.m_colourOffsetY);
    node.m_outputDepth = m_outputDepth;
    node.m_needsProcessing = 1;
}

bool FwdVideoColourAndDepthSourceNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeDepthSource(request) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

FwdVideoGeometryImageSourceNode::FwdVideoGeometryImageSourceNode() : FwdVideoFilterNode("Geometry Image Source")
{
    AddFloatProperty(kAttributes, "Clip Position Min", "-5000", &m_values[0]);
    AddFloatProperty(kAttributes, "Clip Position Max", "5000", &m_values[1]);
}

void FwdVideoGeometryImageSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoGeometryImageSourceNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Clip Position Min", 0, &node.m_clipMin);
    BindEnvelope(kAttributes, "Clip Position Max", 0, &node.m_clipMax);
    node.m_needsProcessing = 1;
}

FwdVideoRealsenseStreamSourceNode::FwdVideoRealsenseStreamSourceNode()
    : FwdVideoFilterNode("Video Realsense Stream Source")
{
    AddFloatProperty(kAttributes, "Near Clip Plane", "0", &m_values[0]);
    AddFloatProperty(kAttributes, "Far Clip Plane", "1", &m_values[1]);
    AddFloatProperty(kAttributes, "Depth Clip Hardness", "1", &m_values[2]);
    AddFloatProperty(kAttributes, "Edge Fade Width", "0.2", &m_values[3]);
    AddFloatProperty(kAttributes, "Depth Scale", "1.0", &m_values[4]);
    AddIntProperty(kAttributes, "Output Depth", "0", &m_outputDepth);
    AddIntProperty(kAttributes, "Realsense Stream Port", "0", &m_streamPort);
    AddIntProperty(kAttributes, "Hole Fill Iterations", "0", &m_holeFillIterations);
}

void FwdVideoRealsenseStreamSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRealsenseStreamSourceNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Near Clip Plane", 0, &node.m_nearPlane);
    BindEnvelope(kAttributes, "Far Clip Plane", 0, &node.m_farPlane);
    BindEnvelope(kAttributes, "Depth Clip Hardness", 0, &node.m_depthClipHardness);
    BindEnvelope(kAttributes, "Depth Scale", 0, &node.m_depthScale);
    node.m_outputDepth = m_outputDepth;
    node.m_streamPort = m_streamPort;
    node.m_holeFillIterations = m_holeFillIterations;
    node.m_needsProcessing = 1;
}

bool FwdVideoRealsenseStreamSourceNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeDepthSource(request) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

bool FwdVideoRealsenseStreamSourceNode::IsSourceAvailable() const
{
    return Fwd::VideoRealsenseStreamSourceNode::IsStreamerConnected();
}

} // namespace Tessarine::FwdFX
