#include "fwdfx/video/FwdVideoKinectNodes.h"

#include "core/system/LogMessage.h"
#include "d3d11/Texture.h"
#include "fwd/input/KinectStream.h"
#include "fwd/input/KinectStreamWriter.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/base/RenderLayerFrame.h"
#include "fwdfx/resources/SensorRecordingResources.h"
#include "fwdfx/video/FwdVideoDepthSourceNodes.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kSource = "FwdFX\\FwdVideoKinectNodes";
const char* const kAttributes = "Attributes";
const char* const kStreamAttributes = "Stream Attributes";
const char* const kKinectStreamFilter = "Kinect Stream Files (*.kinect)";
const char* const kKinectStreamTitle = "Kinect Stream Files";

const std::vector<PropertyAnswer>& KinectNodeAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Output Depth", Request::WIDGET_CHECKBOX, {}, {}},
            {"Auto Offset", Request::WIDGET_CHECKBOX, {}, {}},
            {"Align Colour And Depth", Request::WIDGET_CHECKBOX, {}, {}},
            {"Kinect Stream", Request::WIDGET_NONE, {}, {FwdKinectStreamResource::kTypeId}},
            {"Export Colour Stream", Request::WIDGET_CHECKBOX, {}, {}},
            {"Output Mask Only", Request::WIDGET_CHECKBOX, {}, {}},
            {"Clamp Depth Channel", Request::WIDGET_CHECKBOX, {}, {}},
            {"Invert", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

bool DescribeKinectNode(FXBase::PropertyRequest& request) { return AnswerFromTable(request, KinectNodeAnswers()); }

void ListOptimiseActions(std::vector<FXBase::NodeAction>& actions)
{
    for (const char* name : {FwdVideoKinectSourceNode::kOptimise, FwdVideoKinectSourceNode::kOptimiseHalfRate}) {
        FXBase::NodeAction action;
        action.m_name = name;
        actions.push_back(action);
    }
}

// The ".kinect" path chosen in the save dialog; false when cancelled.
bool AskKinectStreamPath(void* ownerWindow, std::string& path)
{
    return FXBase::FileDialog::Get().ShowSave(ownerWindow, kKinectStreamFilter, kKinectStreamTitle, ".kinect", path);
}

} // namespace

// ---- Kinect Source

FwdVideoKinectSourceNode::FwdVideoKinectSourceNode() : FwdVideoFilterNode("Video Kinect Source")
{
    AddFloatProperty(kAttributes, "Near Clip Plane", "0", &m_values[0]);
    AddFloatProperty(kAttributes, "Far Clip Plane", "1", &m_values[1]);
    AddFloatProperty(kAttributes, "Depth Clip Hardness", "1", &m_values[2]);
    AddFloatProperty(kAttributes, "Edge Fade Width", "0.2", &m_values[3]);
    AddFloatProperty(kAttributes, "Kinect Depth Scale", "1.0", &m_values[4]);
    AddColourOffsetProperties(*this, &m_values[5]);
    AddIntProperty(kAttributes, "Output Depth", "0", &m_outputDepth);
    AddIntProperty(kAttributes, "Kinect Camera Index", "0", &m_cameraIndex);
    AddResourceProperty(kAttributes, "Kinect Stream", "0", &m_streamResource);
    AddIntProperty(kAttributes, "Align Colour And Depth", "1", &m_align);
    AddIntProperty(kAttributes, "Canvas Width", "0", &m_canvasWidth);
    AddIntProperty(kAttributes, "Canvas Height", "0", &m_canvasHeight);
    AddIntProperty(kAttributes, "Auto Offset", "0", &m_autoOffset);
    AddIntProperty(kAttributes, "Hole Fill Iterations", "0", &m_holeFillIterations);
    AddIntProperty(kStreamAttributes, "Stream Start Frame", "0", &m_streamStart);
    AddIntProperty(kStreamAttributes, "Stream End Frame", "1000", &m_streamEnd);
    AddFloatProperty(kStreamAttributes, "Stream Frame Rate", "30", &m_values[7]);
}

Fwd::KinectStream* FwdVideoKinectSourceNode::GetStream() const
{
    auto* resource = dynamic_cast<FwdKinectStreamResource*>(m_streamResource);
    Fwd::KinectStream* stream = resource ? resource->GetStream() : nullptr;
    return stream && stream->IsOpen() ? stream : nullptr;
}

void FwdVideoKinectSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoKinectSourceNode& node = ApplyTarget(target);
    node.m_outputDepth = m_outputDepth;
    node.m_cameraIndex = m_cameraIndex;
    node.m_stream = GetStream();
    node.m_alignColourAndDepth = m_align;
    node.m_canvasWidth = m_canvasWidth;
    node.m_canvasHeight = m_canvasHeight;
    node.m_autoOffset = m_autoOffset;
    node.m_holeFillIterations = m_holeFillIterations;
    node.m_streamStartFrame = m_streamStart;
    node.m_streamEndFrame = m_streamEnd;
    BindEnvelope(kAttributes, "Near Clip Plane", 0, &node.m_nearPlane);
    BindEnvelope(kAttributes, "Far Clip Plane", 0, &node.m_farPlane);
    BindEnvelope(kAttributes, "Depth Clip Hardness", 0, &node.m_depthClipHardness);
    BindEnvelope(kAttributes, "Edge Fade Width", 0, &node.m_edgeFadeWidth);
    BindEnvelope(kAttributes, "Kinect Depth Scale", 0, &node.m_depthScale);
    BindEnvelope(kAttributes, "Colour Image Offset X", 0, &node.m_colourOffsetX);
    BindEnvelope(kAttributes, "Colour Image Offset Y", 0, &node.m_colourOffsetY);
    BindEnvelope(kStreamAttributes, "Stream Frame Rate", 0, &node.m_streamFramerate);
    node.m_needsProcessing = 1;
}

bool FwdVideoKinectSourceNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeKinectNode(request) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

void FwdVideoKinectSourceNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    ListOptimiseActions(actions);
}

void FwdVideoKinectSourceNode::RunAction(const std::string& name, void* ownerWindow)
{
    if (name != kOptimise && name != kOptimiseHalfRate) return;
    Fwd::KinectStream* stream = GetStream();
    std::string path;
    if (!stream || !AskKinectStreamPath(ownerWindow, path)) return;
    stream->WriteOptimised(path, m_values[0], m_values[1], m_streamStart, m_streamEnd, name == kOptimise ? 30 : 15);
}

// ---- Kinect Stream Exporter

FwdVideoKinectSaverNode::FwdVideoKinectSaverNode() : FwdVideoFilterNode("Kinect Stream Exporter")
{
    AddIntProperty(kAttributes, "Export Colour Stream", "0", &m_exportColour);
    AddIntProperty(kAttributes, "Framerate", "30", &m_framerate);
}

void FwdVideoKinectSaverNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

bool FwdVideoKinectSaverNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeKinectNode(request) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

void FwdVideoKinectSaverNode::ListActions(std::vector<FXBase::NodeAction>& actions) { ListOptimiseActions(actions); }

void FwdVideoKinectSaverNode::RunAction(const std::string& name, void* ownerWindow)
{
    if (name != FwdVideoKinectSourceNode::kOptimise && name != FwdVideoKinectSourceNode::kOptimiseHalfRate) return;
    Fwd::VideoKinectSaverNode& node = GetRuntimeNode();
    std::string path;
    if (!node.GetColourCopy() || !node.GetDepthCopy() || !AskKinectStreamPath(ownerWindow, path)) return;
    ExportStream(path);
}

bool FwdVideoKinectSaverNode::ExportStream(const std::string& path)
{
    Fwd::VideoKinectSaverNode& node = GetRuntimeNode();
    FXBase::Layer* layer = GetLayer();
    if (!layer || !node.GetColourCopy() || !node.GetDepthCopy()) return false;
    // Depth is recorded from float images: another format would be read as
    // something it is not.
    TESS_GUARD_FALSE(node.GetDepthCopy()->GetFormat() == Platform::Gpu::FORMAT_R32_FLOAT, Warning, kSource, "",
                     "Kinect Stream Exporter records depth images of 32-bit floats only; the chain's second image "
                     "has format " << int32_t(node.GetDepthCopy()->GetFormat()) << ": nothing is written");
    const int32_t rate = std::clamp(m_framerate, kMinFramerate, kMaxFramerate);
    const uint32_t colourWidth = node.GetColourCopy()->GetWidth(), colourHeight = node.GetColourCopy()->GetHeight();
    const uint32_t depthWidth = node.GetDepthCopy()->GetWidth(), depthHeight = node.GetDepthCopy()->GetHeight();
    Fwd::KinectStreamWriter writer;
    if (!writer.Create(path, colourWidth, colourHeight, depthWidth, depthHeight)) return false;

    std::vector<uint8_t> colour(size_t(colourWidth) * colourHeight * 4);
    std::vector<float> depth(size_t(depthWidth) * depthHeight);
    std::vector<uint16_t> samples(depth.size());
    const double start = GetTime().GetStart();
    const double end = std::min(GetTime().GetEnd(), layer->GetTime().GetLength() - GetTime().GetStart());
    const double step = 100.0 / rate;
    bool complete = true;
    for (double t = start; t < end && !writer.HasFailed(); t += step) {
        RenderLayerFrameAt(*this, t, 1.0 / rate);
        D3D11::Texture* colourCopy = node.GetColourCopy();
        D3D11::Texture* depthCopy = node.GetDepthCopy();
        // The copies must still be those the file was begun with.
        if (!colourCopy || !depthCopy || colourCopy->GetWidth() != colourWidth ||
            colourCopy->GetHeight() != colourHeight || depthCopy->GetWidth() != depthWidth ||
            depthCopy->GetHeight() != depthHeight || depthCopy->GetFormat() != Platform::Gpu::FORMAT_R32_FLOAT) {
            TESS_LOG(Core::LogLevel::Warning, kSource, "")
                    << "Kinect Stream Exporter: the chain's images changed at " << t * 0.01
                    << " s; the recording stops there: " << path;
            complete = false;
            break;
        }
        if (!Fwd::ReadPackedRows(colourCopy, 4, colour.data()) || !Fwd::ReadPackedRows(depthCopy, 4, depth.data())) {
            TESS_LOG(Core::LogLevel::Warning, kSource, "")
                    << "Kinect Stream Exporter: the images at " << t * 0.01 << " s cannot be read: " << path;
            complete = false;
            break;
        }
        Fwd::ClipKinectFrameToColour(colour.data(), colourWidth, colourHeight, depth.data(), depthWidth, depthHeight,
                                     samples.data());
        writer.AppendFrame(m_exportColour ? colour.data() : nullptr, samples.data());
    }
    return writer.Finish() && complete;
}

// ---- depth-assisted keys

FwdVideoKinectColourKeyNode::FwdVideoKinectColourKeyNode() : FwdVideoFilterNode("Video Kinect Colour Key")
{
    AddFloatProperty(kAttributes, "Near Plane", "0", &m_values[0]);
    AddFloatProperty(kAttributes, "Far Plane", "1", &m_values[1]);
    AddFloatProperty(kAttributes, "Falloff", "10", &m_values[2]);
    AddIntProperty(kAttributes, "Output Mask Only", "0", &m_maskOnly);
    AddIntProperty(kAttributes, "Clamp Depth Channel", "0", &m_clampDepth);
}

void FwdVideoKinectColourKeyNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoKinectColourKeyNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Near Plane", 0, &node.m_nearPlane);
    BindEnvelope(kAttributes, "Far Plane", 0, &node.m_farPlane);
    BindEnvelope(kAttributes, "Falloff", 0, &node.m_falloff);
    node.m_maskOnly = m_maskOnly;
    node.m_clampDepth = m_clampDepth;
    node.m_needsProcessing = 1;
}

bool FwdVideoKinectColourKeyNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeKinectNode(request) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

FwdVideoKinectLuminanceDepthNode::FwdVideoKinectLuminanceDepthNode()
    : FwdVideoFilterNode("Video Luminance From Depth")
{
    AddFloatProperty(kAttributes, "Near Plane", "0", &m_values[0]);
    AddFloatProperty(kAttributes, "Far Plane", "1", &m_values[1]);
    AddFloatProperty(kAttributes, "Falloff", "10", &m_values[2]);
    AddIntProperty(kAttributes, "Invert", "0", &m_invert);
}

void FwdVideoKinectLuminanceDepthNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoKinectLuminanceDepthNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Near Plane", 0, &node.m_nearPlane);
    BindEnvelope(kAttributes, "Far Plane", 0, &node.m_farPlane);
    BindEnvelope(kAttributes, "Falloff", 0, &node.m_falloff);
    node.m_invert = m_invert;
    node.m_needsProcessing = 1;
}

bool FwdVideoKinectLuminanceDepthNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeKinectNode(request) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

FwdVideoKinectSurfaceMaskNode::FwdVideoKinectSurfaceMaskNode() : FwdVideoFilterNode("Kinect Surface Mask")
{
    AddFloatProperty(kAttributes, "Surface Heading", "0", &m_values[0]);
    AddFloatProperty(kAttributes, "Surface Pitch", "1", &m_values[1]);
    AddFloatProperty(kAttributes, "Falloff", "10", &m_values[2]);
}

void FwdVideoKinectSurfaceMaskNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoKinectSurfaceMaskNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Surface Heading", 0, &node.m_surfaceHeading);
    BindEnvelope(kAttributes, "Surface Pitch", 0, &node.m_surfacePitch);
    BindEnvelope(kAttributes, "Falloff", 0, &node.m_falloff);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
