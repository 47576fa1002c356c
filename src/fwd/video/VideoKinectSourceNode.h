#pragma once
// The run-time side of "Kinect Source": a video chain source of two images
// from a depth camera, a colour image clipped by depth (or the depth shown
// as grey with "Output Depth") and the depth image as 32-bit floats. The
// frames come from a recorded stream when one is set, else from the first
// depth camera that runs (second-generation Kinect, RealSense 2, RealSense
// network stream, first-generation Kinect); without either the chain does
// not run. The chain runs every frame while the node is active.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/Parameter.h"
#include "fwd/video/VideoSourceChain.h"

#include <cstdint>

namespace Tessarine::Fwd {

class KinectStream;
class VideoKinectSourceNode;
using VideoKinectProcessingJob = VideoSourceJob<VideoKinectSourceNode>;

class VideoKinectSourceNode : public Scenegraph::WithParameters<VideoKinectSourceNode, VideoChainSource> {
public:
    static constexpr uint32_t kPrime = 1571;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);
    // Canvas sides above this replace the output size.
    static constexpr int32_t kMinCanvasSide = 16;
    static constexpr int32_t kMaxFirstGenerationCamera = 7;

    VideoKinectSourceNode();
    ~VideoKinectSourceNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*& outSecond,
                       D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond) override;
    // Queues the chain when a stream is set or a camera runs, with the
    // frame's time.
    void UpdateSource(RenderContext* context, RenderManager* manager) override;
    // The chain inside the GPU timer section "KinectVideoProcessingChain".
    void RunChain(RenderContext* context) override;
    // A stream is set or a depth camera runs.
    bool IsActive();
    // The stream position for a time in seconds ("Stream Framerate" and its
    // keys).
    int32_t FramesAt(float seconds) const;
    // The images of the last chain run.
    D3D11::RenderTarget* GetColourResult() const { return m_result.Get(); }
    D3D11::RenderTarget* GetSecondResult() const { return m_result.GetSecond(); }

    KinectStream* m_stream = nullptr; // the resource's; not owned
    int32_t m_cameraIndex = 0;
    Scenegraph::Envelope m_nearPlane;
    Scenegraph::Envelope m_farPlane;
    Scenegraph::Envelope m_edgeFadeWidth;
    Scenegraph::Envelope m_depthClipHardness;
    Scenegraph::Envelope m_depthScale;
    Scenegraph::Envelope m_colourOffsetX;
    Scenegraph::Envelope m_colourOffsetY;
    int32_t m_outputDepth = 0;
    int32_t m_canvasWidth = 0;
    int32_t m_canvasHeight = 0;
    int32_t m_autoOffset = 0;
    int32_t m_alignColourAndDepth = 1;
    int32_t m_streamStartFrame = 0;
    int32_t m_streamEndFrame = 10000;
    Scenegraph::Envelope m_streamFramerate;
    float m_time = 0.0f;
    int32_t m_holeFillIterations = 1;

private:
    VideoKinectProcessingJob* m_job = nullptr; // one reference
};

inline constexpr Scenegraph::Parameter<VideoKinectSourceNode> kVideoKinectSourceNodeParameters[] = {
        {&VideoKinectSourceNode::m_nearPlane, "Near Plane"},
        {&VideoKinectSourceNode::m_farPlane, "Far Plane", "1"},
        {&VideoKinectSourceNode::m_edgeFadeWidth, "Edge Fade Width", "0.1"},
        {&VideoKinectSourceNode::m_streamFramerate, "Stream Framerate", "30"},
        {&VideoKinectSourceNode::m_depthClipHardness, "Depth Clip Hardness", "1"},
        {&VideoKinectSourceNode::m_depthScale, "Kinect Depth Scale", "1.0"},
        {&VideoKinectSourceNode::m_colourOffsetX, "Colour Image Offset X"},
        {&VideoKinectSourceNode::m_colourOffsetY, "Colour Image Offset Y"},
};
constexpr const auto& ParametersOf(const VideoKinectSourceNode*) { return kVideoKinectSourceNodeParameters; }

} // namespace Tessarine::Fwd
