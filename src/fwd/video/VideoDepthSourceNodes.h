#pragma once
// Video chain sources of two images, a colour image and a second image of
// depth or positions: the colour-and-depth source (any two image-producing
// nodes combined into a depth-clipped colour image and a float depth
// image), the geometry-image source (an image of positions passed on as
// the second image, with opaque white colour) and the RealSense stream
// source (a network depth stream, hole-filled, clipped and converted).
// Each holds both images of its last chain run.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "fwd/video/VideoSourceChain.h"

#include <cstdint>

namespace Tessarine::Fwd {

class VideoColourAndDepthSourceNode;
class VideoGeometryImageSourceNode;
class VideoRealsenseStreamSourceNode;
using VideoColourAndDepthProcessingJob = VideoSourceJob<VideoColourAndDepthSourceNode>;
using VideoGeometryImageSourceProcessingJob = VideoSourceJob<VideoGeometryImageSourceNode>;
using VideoRealsenseStreamProcessingJob = VideoSourceJob<VideoRealsenseStreamSourceNode>;

// Hole-filling passes of a raw depth image into borrowed R16_UINT targets
// (iterations limited to 0 to kMax); the last target (null for none) is
// the caller's to return.
D3D11::RenderTarget* FillKinectDepthHoles(VisionProcessingUtils& utils, D3D11::Texture* depth, int32_t iterations,
                                          RenderContext* context);
constexpr int32_t kMaxHoleFillIterations = 20;

class VideoColourAndDepthSourceNode
    : public Scenegraph::WithParameters<VideoColourAndDepthSourceNode, VideoChainSource> {
public:
    static constexpr uint32_t kPrime = 2269;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);

    VideoColourAndDepthSourceNode();
    ~VideoColourAndDepthSourceNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetImageInputs(Scenegraph::NodeList& out) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*& outSecond,
                       D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond) override;
    void UpdateSource(RenderContext* context, RenderManager* manager) override;
    // The chain inside its GPU timer section.
    void RunChain(RenderContext* context) override;
    D3D11::RenderTarget* GetSecondResult() const { return m_result.GetSecond(); }

    ImageNodeInput m_colourSource{"Colour Source", 1000};
    ImageNodeInput m_depthSource{"Depth Source", 1000};
    Scenegraph::Envelope m_nearPlane;
    Scenegraph::Envelope m_farPlane;
    Scenegraph::Envelope m_depthClipHardness;
    Scenegraph::Envelope m_depthScale;
    Scenegraph::Envelope m_colourOffsetX;
    Scenegraph::Envelope m_colourOffsetY;
    int32_t m_outputDepth = 0;

private:
    VideoColourAndDepthProcessingJob* m_job = nullptr; // one reference
};

inline constexpr Scenegraph::Parameter<VideoColourAndDepthSourceNode> kVideoColourAndDepthSourceNodeParameters[] = {
        {&VideoColourAndDepthSourceNode::m_nearPlane, "Near Plane"},
        {&VideoColourAndDepthSourceNode::m_farPlane, "Far Plane", "1"},
        {&VideoColourAndDepthSourceNode::m_depthClipHardness, "Depth Clip Hardness", "1"},
        {&VideoColourAndDepthSourceNode::m_depthScale, "ColourAndDepth Depth Scale", "1"},
        {&VideoColourAndDepthSourceNode::m_colourOffsetX, "Colour Image Offset X"},
        {&VideoColourAndDepthSourceNode::m_colourOffsetY, "Colour Image Offset Y"},
};
constexpr const auto& ParametersOf(const VideoColourAndDepthSourceNode*)
{
    return kVideoColourAndDepthSourceNodeParameters;
}

class VideoGeometryImageSourceNode : public Scenegraph::WithParameters<VideoGeometryImageSourceNode, VideoChainSource> {
public:
    static constexpr uint32_t kPrime = 2281;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);

    VideoGeometryImageSourceNode();
    ~VideoGeometryImageSourceNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetImageInputs(Scenegraph::NodeList& out) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*& outSecond,
                       D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond) override;
    void UpdateSource(RenderContext* context, RenderManager* manager) override;
    // The chain inside its GPU timer section.
    void RunChain(RenderContext* context) override;
    D3D11::RenderTarget* GetSecondResult() const { return m_result.GetSecond(); }

    // The colour source does not enter the output.
    ImageNodeInput m_colourSource{"Colour Source", 1000};
    ImageNodeInput m_geometryImageSource{"Geometry Image Source", 1000};
    Scenegraph::Envelope m_clipMin;
    Scenegraph::Envelope m_clipMax;

private:
    VideoGeometryImageSourceProcessingJob* m_job = nullptr; // one reference
};

inline constexpr Scenegraph::Parameter<VideoGeometryImageSourceNode> kVideoGeometryImageSourceNodeParameters[] = {
        {&VideoGeometryImageSourceNode::m_clipMin, "Clip Min", "-5000"},
        {&VideoGeometryImageSourceNode::m_clipMax, "Clip Max", "50000"},
};
constexpr const auto& ParametersOf(const VideoGeometryImageSourceNode*)
{
    return kVideoGeometryImageSourceNodeParameters;
}

struct VideoGeometryImageSourceNodeType : Scenegraph::NodeTypeDeclaration<VideoGeometryImageSourceNode> {
    using N = VideoGeometryImageSourceNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"B91F6CAD-828F-4FA6-B87B-C85E2768C5BF",
                                                            "Geometry Image Source",
                                                            "Geometry Image Source",
                                                            "Video Processing::Input Output",
                                                            0xD5CA97,
                                                            "FwdVideoGeometryImageSourceNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVideoGeometryImageSourceNodeParameters, &N::m_clipMin)
                    .Named("Clip Position Min"),
            Row::Of("Attributes", kVideoGeometryImageSourceNodeParameters, &N::m_clipMax)
                    .Named("Clip Position Max")
                    .Default("5000"),
    };
};

class VideoRealsenseStreamSourceNode
    : public Scenegraph::WithParameters<VideoRealsenseStreamSourceNode, VideoChainSource> {
public:
    static constexpr uint32_t kPrime = 2293;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);

    VideoRealsenseStreamSourceNode();
    ~VideoRealsenseStreamSourceNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The held images go back at the next run only.
    void ReleaseFrameResources() override { VideoProcessingBaseNode::ReleaseFrameResources(); }
    void ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*& outSecond,
                       D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond) override;
    // Queues the chain while the streamer is connected.
    void UpdateSource(RenderContext* context, RenderManager* manager) override;
    void RunChain(RenderContext* context) override;
    // The streamer exists and is connected.
    static bool IsStreamerConnected();

    int32_t m_streamPort = 0;
    int32_t m_lastPort = -1;
    Scenegraph::Envelope m_nearPlane;
    Scenegraph::Envelope m_farPlane;
    Scenegraph::Envelope m_depthClipHardness;
    Scenegraph::Envelope m_depthScale;
    int32_t m_holeFillIterations = 1;
    int32_t m_outputDepth = 0;

private:
    VideoRealsenseStreamProcessingJob* m_job = nullptr; // one reference
};

inline constexpr Scenegraph::Parameter<VideoRealsenseStreamSourceNode> kVideoRealsenseStreamSourceNodeParameters[] = {
        {&VideoRealsenseStreamSourceNode::m_nearPlane, "Near Plane"},
        {&VideoRealsenseStreamSourceNode::m_farPlane, "Far Plane", "1"},
        {&VideoRealsenseStreamSourceNode::m_depthClipHardness, "Depth Clip Hardness", "1"},
        {&VideoRealsenseStreamSourceNode::m_depthScale, "Depth Scale", "1.0"},
};
constexpr const auto& ParametersOf(const VideoRealsenseStreamSourceNode*)
{
    return kVideoRealsenseStreamSourceNodeParameters;
}

} // namespace Tessarine::Fwd
