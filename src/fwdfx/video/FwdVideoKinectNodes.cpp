#include "fwdfx/video/FwdVideoKinectNodes.h"

#include "core/system/LogMessage.h"
#include "d3d11/Texture.h"
#include "fwd/input/KinectStream.h"
#include "fwd/input/KinectStreamWriter.h"
#include "fwdfx/base/RenderLayerFrame.h"
#include "fwdfx/resources/SensorRecordingResources.h"
#include "fwdfx/video/FwdVideoDepthSourceNodes.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/PropertyRows.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::FwdFX {

namespace {

using KinectRequest = FXBase::PropertyRequest;

const char* const kSource = "FwdFX\\FwdVideoKinectNodes";
constexpr const char* kAttributes = "Attributes";
constexpr const char* kStreamAttributes = "Stream Attributes";
const char* const kKinectStreamFilter = "Kinect Stream Files (*.kinect)";
const char* const kKinectStreamTitle = "Kinect Stream Files";

constexpr int32_t kCheckBox = KinectRequest::WIDGET_CHECKBOX;

const char* const* KinectStreamTypes()
{
    static const char* const kinds[] = {FwdKinectStreamResource::kTypeId, nullptr};
    return kinds;
}

// The depth range and falloff of the depth-assisted keys.
template <class N, const auto& kTable>
constexpr FXBase::PropertyRow<N> kDepthKeyRows[3] = {
        FXBase::PropertyRow<N>::Of(kAttributes, kTable, &N::m_nearPlane),
        FXBase::PropertyRow<N>::Of(kAttributes, kTable, &N::m_farPlane),
        FXBase::PropertyRow<N>::Of(kAttributes, kTable, &N::m_falloff),
};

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
    using N = Fwd::VideoKinectSourceNode;
    using T = FwdVideoKinectSourceNode;
    using Row = FXBase::PropertyRow<N, T>;
    // The clip planes and the stream's frame span are kept for the optimise
    // actions too.
    static const Row kRows[] = {
            Row::Of(kAttributes, Fwd::kVideoKinectSourceNodeParameters, &N::m_nearPlane)
                    .Named("Near Clip Plane")
                    .Keeps(&T::m_nearClip),
            Row::Of(kAttributes, Fwd::kVideoKinectSourceNodeParameters, &N::m_farPlane)
                    .Named("Far Clip Plane")
                    .Keeps(&T::m_farClip),
            Row::Of(kAttributes, Fwd::kVideoKinectSourceNodeParameters, &N::m_depthClipHardness),
            Row::Of(kAttributes, Fwd::kVideoKinectSourceNodeParameters, &N::m_edgeFadeWidth).Default("0.2"),
            Row::Of(kAttributes, Fwd::kVideoKinectSourceNodeParameters, &N::m_depthScale).Default("1.0"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
    AddColourOffsetRows<Fwd::kVideoKinectSourceNodeParameters>(*this, m_node, kVideoProcessingTypeId);
    static const Row kStreamRows[] = {
            Row{kAttributes, "Output Depth", "0"}.Copies(&N::m_outputDepth).Widget(kCheckBox),
            Row{kAttributes, "Kinect Camera Index", "0"}.Copies(&N::m_cameraIndex),
            Row{kAttributes, "Kinect Stream", "0"}.Keeps(&T::m_streamResource).Accepts(KinectStreamTypes()),
            Row{kAttributes, "Align Colour And Depth", "1"}.Copies(&N::m_alignColourAndDepth).Widget(kCheckBox),
            Row{kAttributes, "Canvas Width", "0"}.Copies(&N::m_canvasWidth),
            Row{kAttributes, "Canvas Height", "0"}.Copies(&N::m_canvasHeight),
            Row{kAttributes, "Auto Offset", "0"}.Copies(&N::m_autoOffset).Widget(kCheckBox),
            Row{kAttributes, "Hole Fill Iterations", "0"}.Copies(&N::m_holeFillIterations),
            Row{kStreamAttributes, "Stream Start Frame", "0"}.Keeps(&T::m_streamStart).Copies(&N::m_streamStartFrame),
            Row{kStreamAttributes, "Stream End Frame", "1000"}.Keeps(&T::m_streamEnd).Copies(&N::m_streamEndFrame),
            Row::Of(kStreamAttributes, Fwd::kVideoKinectSourceNodeParameters, &N::m_streamFramerate)
                    .Named("Stream Frame Rate"),
    };
    FXBase::AddPropertyRows(*this, kStreamRows, m_node, kVideoProcessingTypeId);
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
    node.m_stream = GetStream();
    node.m_needsProcessing = 1;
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
    stream->WriteOptimised(path, m_nearClip, m_farClip, m_streamStart, m_streamEnd, name == kOptimise ? 30 : 15);
}

// ---- Kinect Stream Exporter

FwdVideoKinectSaverNode::FwdVideoKinectSaverNode() : FwdVideoFilterNode("Kinect Stream Exporter")
{
    using T = FwdVideoKinectSaverNode;
    using Row = FXBase::PropertyRow<Fwd::VideoKinectSaverNode, T>;
    // Read by the export.
    static const Row kRows[] = {
            Row{kAttributes, "Export Colour Stream", "0"}.Keeps(&T::m_exportColour).Widget(kCheckBox),
            Row{kAttributes, "Framerate", "30"}.Keeps(&T::m_framerate),
    };
    FXBase::AddPropertyRows(*this, kRows);
}

void FwdVideoKinectSaverNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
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
    using N = Fwd::VideoKinectColourKeyNode;
    FXBase::AddPropertyRows(*this, kDepthKeyRows<N, Fwd::kVideoKinectColourKeyNodeParameters>, m_node,
                            kVideoProcessingTypeId);
    static const FXBase::PropertyRow<N> kRows[] = {
            FXBase::PropertyRow<N>{kAttributes, "Output Mask Only", "0"}.Copies(&N::m_maskOnly).Widget(kCheckBox),
            FXBase::PropertyRow<N>{kAttributes, "Clamp Depth Channel", "0"}.Copies(&N::m_clampDepth).Widget(kCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoKinectColourKeyNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

FwdVideoKinectLuminanceDepthNode::FwdVideoKinectLuminanceDepthNode()
    : FwdVideoFilterNode("Video Luminance From Depth")
{
    using N = Fwd::VideoKinectLuminanceDepthNode;
    FXBase::AddPropertyRows(*this, kDepthKeyRows<N, Fwd::kVideoKinectLuminanceDepthNodeParameters>, m_node,
                            kVideoProcessingTypeId);
    static const FXBase::PropertyRow<N> kRows[] = {
            FXBase::PropertyRow<N>{kAttributes, "Invert", "0"}.Copies(&N::m_invert).Widget(kCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoKinectLuminanceDepthNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

FwdVideoKinectSurfaceMaskNode::FwdVideoKinectSurfaceMaskNode() : FwdVideoFilterNode("Kinect Surface Mask")
{
    using N = Fwd::VideoKinectSurfaceMaskNode;
    static const FXBase::PropertyRow<N> kRows[] = {
            FXBase::PropertyRow<N>::Of(kAttributes, Fwd::kVideoKinectSurfaceMaskNodeParameters, &N::m_surfaceHeading),
            FXBase::PropertyRow<N>::Of(kAttributes, Fwd::kVideoKinectSurfaceMaskNodeParameters, &N::m_surfacePitch)
                    .Default("1"),
            FXBase::PropertyRow<N>::Of(kAttributes, Fwd::kVideoKinectSurfaceMaskNodeParameters, &N::m_falloff)
                    .Default("10"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoKinectSurfaceMaskNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
