/*
 * Feeds a loaded depth-camera stream to its run-time node, and writes ".kinect" files from two
 * places. The source node hands its open stream over on each apply and can rewrite it through
 * WriteOptimised. The exporter renders its layer step by step, reads back the colour and depth
 * copies its run-time node holds after each step, and appends them to a writer. Both offer the
 * same two actions and ask for the path only once there is something to write.
 */
#include "fwdfx/video/FwdVideoKinectNodes.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "core/system/LogMessage.h"
#include "d3d11/Texture.h"
#include "fwd/video/KinectStream.h"
#include "fwd/video/KinectStreamWriter.h"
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

const char* const kSource = "FwdFX\\FwdVideoKinectNodes";
const char* const kKinectStreamFilter = "Kinect Stream Files (*.kinect)";
const char* const kKinectStreamTitle = "Kinect Stream Files";

// Both node types list these names, and their RunAction compares against the same constants, so a
// renamed action stays in step.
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

FwdVideoKinectSourceNode::FwdVideoKinectSourceNode()
{
    LimitColourOffsets<Fwd::kVideoKinectSourceNodeParameters, N>(*this);
}

Fwd::KinectStream* FwdVideoKinectSourceNode::GetStream() const
{
    // The cast gives null for an unset resource as well as for one of another type, so callers
    // need to test only the returned stream.
    auto* resource = dynamic_cast<FwdKinectStreamResource*>(m_streamResource);
    Fwd::KinectStream* stream = resource ? resource->GetStream() : nullptr;
    return stream && stream->IsOpen() ? stream : nullptr;
}

void FwdVideoKinectSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoKinectSourceNode& node = ApplyTarget(target);
    // Assigned on each apply, null included, so the run-time node does not keep a stream that is
    // no longer open or selected.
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
    // The stream is tested first, so no dialog opens when there is nothing to rewrite.
    if (!stream || !AskKinectStreamPath(ownerWindow, path)) return;
    stream->WriteOptimised(path, m_nearClip, m_farClip, m_streamStart, m_streamEnd, name == kOptimise ? 30 : 15);
}

// ---- Kinect Stream Exporter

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
    // The property itself has no limit in its row, so the value is clamped here: 0 becomes 1 and
    // 120 becomes 60. This also keeps the divisions by rate below valid.
    const int32_t rate = std::clamp(m_framerate, kMinFramerate, kMaxFramerate);
    const uint32_t colourWidth = node.GetColourCopy()->GetWidth(), colourHeight = node.GetColourCopy()->GetHeight();
    const uint32_t depthWidth = node.GetDepthCopy()->GetWidth(), depthHeight = node.GetDepthCopy()->GetHeight();
    Fwd::KinectStreamWriter writer;
    if (!writer.Create(path, colourWidth, colourHeight, depthWidth, depthHeight)) return false;

    // Sized once for the whole recording at four bytes a colour pixel and one float a depth pixel;
    // 640 x 480 colour takes 1,228,800 bytes. The size check in the loop keeps later frames within
    // these buffers.
    std::vector<uint8_t> colour(size_t(colourWidth) * colourHeight * 4);
    std::vector<float> depth(size_t(depthWidth) * depthHeight);
    std::vector<uint16_t> samples(depth.size());
    const double start = GetTime().GetStart();
    const double end = std::min(GetTime().GetEnd(), layer->GetTime().GetLength() - GetTime().GetStart());
    // Layer times are in hundredths of a second, while the frame duration passed to the renderer
    // is in seconds. At 25 frames a second the step is 4 and the duration 0.04, so a span from 0
    // to 1000 gives 250 frames.
    const double step = 100.0 / rate;
    bool complete = true;
    for (double t = start; t < end && !writer.HasFailed(); t += step) {
        RenderLayerFrameAt(*this, t, 1.0 / rate);
        // Fetched again after each rendered frame, because rendering may replace the copies or
        // leave none.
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
        // Takes both images, so colour is read back even when it is not exported; the 16-bit
        // samples appended next come from this call.
        Fwd::ClipKinectFrameToColour(colour.data(), colourWidth, colourHeight, depth.data(), depthWidth, depthHeight,
                                     samples.data());
        // A null colour pointer leaves the colour out of the frame.
        writer.AppendFrame(m_exportColour ? colour.data() : nullptr, samples.data());
    }
    // Finish stands first so that it runs even after an early stop; with the operands swapped, a
    // false complete would skip it. A recording cut short is therefore still finished, but
    // reported as false.
    return writer.Finish() && complete;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoKinectSourceNode>();
template FXBase::Node* CreateNodeOf<FwdVideoKinectSaverNode>();
template FXBase::Node* CreateNodeOf<FwdVideoKinectColourKeyNode>();
template FXBase::Node* CreateNodeOf<FwdVideoKinectLuminanceDepthNode>();
template FXBase::Node* CreateNodeOf<FwdVideoKinectSurfaceMaskNode>();

} // namespace Tessarine::FwdFX
