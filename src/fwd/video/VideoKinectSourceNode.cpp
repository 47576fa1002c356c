/*
 * Turns one frame of a recorded stream, or of the first running depth camera, into a colour target
 * and a 32-bit float depth target. UpdateSource stores the frame's time and queues the job;
 * ProcessImages then works from that stored time, picks the frame's textures, fills holes in the
 * depth and copies into two borrowed targets. IsActive and the live path share one camera choice,
 * so the test for queueing matches the one that fetches textures. A set stream takes priority over
 * the cameras.
 */
#include "fwd/video/VideoKinectSourceNode.h"

#include "core/math/Keyframe.h"
#include "core/system/DepthCameraManagers.h"
#include "core/system/Realsense2Streamer.h"
#include "d3d11/Kinect2Handler.h"
#include "d3d11/KinectHandler.h"
#include "d3d11/Realsense2Handler.h"
#include "d3d11/Realsense2StreamerHandler.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/video/KinectStream.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/video/VideoDepthSourceNodes.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>
#include <vector>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoKinectSourceNodeListed =
        Scenegraph::ListParameterTable("VideoKinectSourceNode", kVideoKinectSourceNodeParameters);

} // namespace

namespace Gpu = Platform::Gpu;

namespace {

// The textures of one frame of a depth camera or a recording.
struct KinectFrameTextures {
    D3D11::Texture* colour = nullptr;
    D3D11::Texture* depth = nullptr;
    D3D11::Texture* map = nullptr;
    bool secondGeneration = false;
};

// The depth cameras in the order of preference. A camera runs when its
// handler exists and its runtime reports a device at the index (what the
// handler's update needs to fill its textures).
enum class KinectLiveCamera { SecondGeneration, Realsense, RealsenseStream, FirstGeneration, None };

// Only the first-generation branch uses cameraIndex; the others look at device 0. The reference
// lets the clamp reach the node's own m_cameraIndex, so even IsActive can change that field.
KinectLiveCamera RunningKinectCamera(int32_t& cameraIndex)
{
    if (D3D11::Kinect2Handler::GetInstance() && Core::Kinect2Manager::m_instance &&
        Core::Kinect2Manager::m_instance->GetDeviceCount() > 0 && Core::Kinect2Manager::m_instance->GetDevice(0))
        return KinectLiveCamera::SecondGeneration;
    if (D3D11::Realsense2Handler::GetInstance() && Core::Realsense2Manager::m_instance &&
        Core::Realsense2Manager::m_instance->GetInstance(0))
        return KinectLiveCamera::Realsense;
    if (D3D11::Realsense2StreamerHandler::GetInstance() && Core::Realsense2Streamer::m_instance &&
        Core::Realsense2Streamer::m_instance->GetStreamCount() > 0 && Core::Realsense2Streamer::m_instance->GetStream(0))
        return KinectLiveCamera::RealsenseStream;
    if (D3D11::KinectHandler::GetInstance() && Core::KinectManager::m_instance) {
        // A first-generation index outside the handler's range is stored back.
        cameraIndex = std::clamp(cameraIndex, 0, VideoKinectSourceNode::kMaxFirstGenerationCamera);
        // The clamp bounds the index by the handler's range, not by the devices present: 9 becomes
        // 7, and with two devices connected this test fails and None is returned. The lower bound
        // of 0 also keeps the unsigned cast from wrapping.
        if (uint32_t(cameraIndex) < Core::KinectManager::m_instance->GetDeviceCount() &&
            Core::KinectManager::m_instance->GetDevice(uint32_t(cameraIndex)))
            return KinectLiveCamera::FirstGeneration;
    }
    return KinectLiveCamera::None;
}

// The running camera's textures after its handler's update; false when
// none runs.
bool KinectLiveCameraFrame(int32_t& cameraIndex, KinectFrameTextures& out)
{
    switch (RunningKinectCamera(cameraIndex)) {
    case KinectLiveCamera::SecondGeneration: {
        D3D11::Kinect2Handler* kinect2 = D3D11::Kinect2Handler::GetInstance();
        kinect2->Update(0);
        out = {kinect2->GetColourTexture(0), kinect2->GetDepthTexture(0), kinect2->GetMappingTexture(0), true};
        return true;
    }
    case KinectLiveCamera::Realsense: {
        D3D11::Realsense2Handler* realsense = D3D11::Realsense2Handler::GetInstance();
        realsense->Update(0);
        out = {realsense->GetColourTexture(0), realsense->GetDepthTexture(0), nullptr, true};
        return true;
    }
    case KinectLiveCamera::RealsenseStream: {
        D3D11::Realsense2StreamerHandler* streamer = D3D11::Realsense2StreamerHandler::GetInstance();
        streamer->Update(0);
        // The network stream brings depth alone, so ProcessImages sizes the colour output from the
        // depth image.
        out = {nullptr, streamer->GetDepthTexture(0), nullptr, true};
        return true;
    }
    case KinectLiveCamera::FirstGeneration: {
        D3D11::KinectHandler* kinect = D3D11::KinectHandler::GetInstance();
        const uint32_t index = uint32_t(cameraIndex);
        kinect->Update(index);
        out = {kinect->GetColourTexture(index), kinect->GetDepthTexture(index), nullptr, false};
        return true;
    }
    case KinectLiveCamera::None:
        break;
    }
    return false;
}

} // namespace

VideoKinectSourceNode::VideoKinectSourceNode() : m_job(new VideoKinectProcessingJob(this))
{
    m_result.SetKeepSecond(true);
    Scenegraph::DeclareParameters(*this, kVideoKinectSourceNodeParameters);
}

VideoKinectSourceNode::~VideoKinectSourceNode() { ReleaseVideoSourceJob(m_job); }

bool VideoKinectSourceNode::IsActive()
{
    return m_stream || RunningKinectCamera(m_cameraIndex) != KinectLiveCamera::None;
}

void VideoKinectSourceNode::UpdateSource(RenderContext* context, RenderManager* manager)
{
    SetRootSource(this);
    // A null context leaves the previous time in place.
    if (context) m_time = context->m_time;
    if (IsActive() && manager) QueueVideoSourceJob(manager, m_job);
    else SetProcessedFlag(0);
}

void VideoKinectSourceNode::RunChain(RenderContext* context)
{
    GpuMarker marker("KinectVideoProcessingChain");
    VideoChainSource::RunChain(context);
}

int32_t VideoKinectSourceNode::FramesAt(float seconds) const
{
    std::vector<KinectStream::RateKey> keys;
    // Keys are passed on only from two upwards; with fewer, the envelope's current value is the
    // whole input for the rate. A key read on a channel outside the key's values counts as rate 0.
    if (const Core::Keyframe* track = m_streamFramerate.GetTrack(); track && track->GetNumKeys() >= 2) {
        const int32_t channel = m_streamFramerate.GetChannel();
        for (uint32_t k = 0; k < track->GetNumKeys(); ++k)
            if (const Core::KeyframeKey* key = track->GetKey(k))
                keys.push_back({key->GetFTime(),
                                channel >= 0 && channel < int32_t(Core::KeyframeKey::kMaxValues) ? key->m_values[channel]
                                                                                                 : 0.0f});
    }
    return KinectStream::FramesAt(seconds, m_streamFramerate.GetValue(), keys);
}

void VideoKinectSourceNode::ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour,
                                          D3D11::RenderTarget*& outSecond, D3D11::RenderTarget*,
                                          D3D11::RenderTarget*)
{
    // The context takes the time stored when the job was queued, so the rest of the run sees the
    // same time as the stream lookup below.
    if (context) context->m_time = m_time;
    KinectFrameTextures frame;
    if (m_stream) {
        const int32_t n = m_stream->FrameInRange(FramesAt(m_time), m_streamStartFrame, m_streamEndFrame);
        KinectStreamCacheFrame* slot = m_stream->PlayFrame(n);
        if (!slot) return;
        frame.colour = slot->GetColourTexture();
        frame.depth = slot->GetDepthTexture();
        // For a recording the generation is inferred from the depth height, where the live cameras
        // state it outright.
        frame.secondGeneration =
                frame.depth && frame.depth->GetHeight() == KinectStream::kSecondGenerationDepthHeight;
    } else if (!KinectLiveCameraFrame(m_cameraIndex, frame)) {
        return;
    }
    // Colour is optional but depth is not: without it both outputs are left as they came.
    if (!frame.depth) return;
    VisionProcessingUtils& utils = GetVisionUtils();
    const uint32_t depthWidth = frame.depth->GetWidth(), depthHeight = frame.depth->GetHeight();
    uint32_t colourWidth = frame.colour ? frame.colour->GetWidth() : depthWidth;
    uint32_t colourHeight = frame.colour ? frame.colour->GetHeight() : depthHeight;

    // Hole filling ping-pongs between borrowed targets.
    D3D11::RenderTarget* filled = FillKinectDepthHoles(utils, frame.depth, m_holeFillIterations, context);
    // No filled target means the raw depth is used as it is.
    D3D11::Texture* depth = filled ? filled->GetTexture() : frame.depth;

    uint32_t outputWidth = depthWidth, outputHeight = depthHeight;
    // Each side is replaced on its own, for both outputs. With a 512 by 424 depth image, a canvas
    // of 1920 by 0 gives 1920 by 424 for the depth output; a side of exactly 16 is ignored.
    if (m_canvasWidth > kMinCanvasSide) colourWidth = outputWidth = uint32_t(m_canvasWidth);
    if (m_canvasHeight > kMinCanvasSide) colourHeight = outputHeight = uint32_t(m_canvasHeight);
    // Offsets are given in depth pixels and become fractions of the image: 8 on a 512-wide depth
    // image is 0.015625.
    const float offset[2] = {m_colourOffsetX.GetValue() / float(depthWidth),
                             m_colourOffsetY.GetValue() / float(depthHeight)};
    // Only the second-generation Kinect's live branch supplies a map, so elsewhere the alignment
    // setting changes nothing.
    D3D11::Texture* map = m_alignColourAndDepth ? frame.map : nullptr;
    const float depthScale = m_depthScale.GetValue();

    // The grey view and the second output come from the same depth copy and differ in format
    // alone.
    if (m_outputDepth) {
        outColour = BorrowVideoTarget(outputWidth, outputHeight, Gpu::FORMAT_R8G8B8A8_UNORM);
        utils.CopyKinectDepth(outColour, depth, frame.secondGeneration, depthScale, context);
    } else {
        outColour = BorrowVideoTarget(colourWidth, colourHeight, Gpu::FORMAT_R8G8B8A8_UNORM);
        utils.CopyKinect(outColour, frame.colour, depth, m_nearPlane.GetValue(), m_farPlane.GetValue(),
                         frame.secondGeneration, m_depthClipHardness.GetValue(), depthScale, offset, map, context);
    }
    outSecond = BorrowVideoTarget(outputWidth, outputHeight, Gpu::FORMAT_R32_FLOAT);
    utils.CopyKinectDepth(outSecond, depth, frame.secondGeneration, depthScale, context);
    // depth may point into the filled target's texture, so the target goes back only after the
    // last copy has read it.
    ReturnVideoTarget(filled);
}

} // namespace Tessarine::Fwd
