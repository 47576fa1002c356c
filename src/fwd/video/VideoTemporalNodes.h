#pragma once
// The video nodes that work across time. Their images from earlier frames
// are render targets borrowed from the cache and kept across frames.
//
// VideoFrameDifferenceNode: the difference of the image with each of the
// last 1 to 4 images, the older ones weighted 0.6, 0.42, 0.294 and added.
// VideoTemporalFilterNode: minimum, maximum or mean of the image and the
// last four. Both restart their history whenever the node was disabled or
// out of its time range (ReleaseFrameResources).
// VideoRetimeNode: holds a frame and the linked node's flow field at a
// lower frame rate and, between captures, carries the held frame along the
// held flow by "Motion Blur Amount" x the seconds since the capture.
// VideoMotionBlurNode: smears the image along the linked node's velocities.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

// Its own envelopes only, as this filter has always listed them: the base's
// "Image Width" and "Image Height" are not among them.
class VideoFrameDifferenceNode
    : public Scenegraph::WithParameters<VideoFrameDifferenceNode, VideoProcessingBaseNode, Scenegraph::BaseNode> {
public:
    VideoFrameDifferenceNode();
    static constexpr int32_t kMaxHistory = 4;

    ~VideoFrameDifferenceNode() override;
    void ReleaseFrameResources() override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    D3D11::RenderTarget* m_history[kMaxHistory] = {}; // newest first
    int32_t m_historyDepth = 2;
    int32_t m_absolute = 1;
    Scenegraph::Envelope m_intensityScale;
};

inline constexpr Scenegraph::Parameter<VideoFrameDifferenceNode> kVideoFrameDifferenceNodeParameters[] = {
        {&VideoFrameDifferenceNode::m_intensityScale, "Intensity Scale", "1.0"},
};
constexpr const auto& ParametersOf(const VideoFrameDifferenceNode*) { return kVideoFrameDifferenceNodeParameters; }

class VideoTemporalFilterNode : public Scenegraph::WithParameters<VideoTemporalFilterNode, VideoProcessingBaseNode> {
public:
    VideoTemporalFilterNode();
    static constexpr int32_t kHistory = 4;

    ~VideoTemporalFilterNode() override;
    void ReleaseFrameResources() override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    D3D11::RenderTarget* m_history[kHistory] = {}; // a ring; m_ringIndex is the oldest
    // Listed for the document; the filter does not read it.
    Scenegraph::Envelope m_differenceTolerance;
    int32_t m_kernelWidth = 4;
    int32_t m_ringIndex = 0;
    int32_t m_filterMode = 0;
};

inline constexpr Scenegraph::Parameter<VideoTemporalFilterNode> kVideoTemporalFilterNodeParameters[] = {
        {&VideoTemporalFilterNode::m_differenceTolerance, "Difference Tolerance"},
};
constexpr const auto& ParametersOf(const VideoTemporalFilterNode*) { return kVideoTemporalFilterNodeParameters; }

struct VideoTemporalFilterNodeType : Scenegraph::NodeTypeDeclaration<VideoTemporalFilterNode> {
    using N = VideoTemporalFilterNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"BAFECAF0-38D1-4FC1-BC61-485EE8E56415",
                                                            "Temporal Filter",
                                                            "Video Temporal Filter",
                                                            "Video Processing::Motion Processing",
                                                            0xD5CA97,
                                                            "FwdVideoTemporalFilterNode"};
    static constexpr Scenegraph::PropertyChoice kModes[] = {{0, "Min"}, {1, "Max"}, {2, "Average"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_filterMode).NumberedChoices(kModes),
            Row{"Attributes", "Num Frames", "4"}.Copies(&N::m_kernelWidth),
    };
};

// What Retime and Video Motion Blur share: the "Optical Flow Node" input
// (listed first) and the "Frame Rate" and "Motion Blur Amount" envelopes.
class VideoFlowReaderNode : public Scenegraph::WithParameters<VideoFlowReaderNode, VideoProcessingBaseNode> {
public:
    explicit VideoFlowReaderNode(int32_t maxFlowLinks);
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The node whose output is the flow field (signed pixels in red and green).
    ImageNodeInput m_opticalFlowNode;
    Scenegraph::Envelope m_frameRate;
    Scenegraph::Envelope m_motionBlurAmount;
};

inline constexpr Scenegraph::Parameter<VideoFlowReaderNode> kVideoFlowReaderNodeParameters[] = {
        {&VideoFlowReaderNode::m_frameRate, "Frame Rate", "30"},
        {&VideoFlowReaderNode::m_motionBlurAmount, "Motion Blur Amount", "1"},
};
constexpr const auto& ParametersOf(const VideoFlowReaderNode*) { return kVideoFlowReaderNodeParameters; }

class VideoRetimeNode : public VideoFlowReaderNode {
public:
    VideoRetimeNode() : VideoFlowReaderNode(1) {}
    ~VideoRetimeNode() override;
    // Also gives back the held frame and flow: a node that stops playing
    // holds nothing, and the next frame it plays captures afresh.
    void ReleaseFrameResources() override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    D3D11::RenderTarget* m_heldFrame = nullptr;
    D3D11::RenderTarget* m_heldFlow = nullptr;
    float m_lastCaptureTime = -1.0f;

private:
    void GiveBackHeld();
};

// "Frame Rate" is listed but not used.
class VideoMotionBlurNode : public VideoFlowReaderNode {
public:
    VideoMotionBlurNode() : VideoFlowReaderNode(ImageNodeInput::kMaxLinks) {}
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
};

// "Motion Blur Amount" of the retime and motion blur filters.
template <class N>
constexpr Scenegraph::PropertyRow<N> kVideoMotionBlurRow = {"Attributes", "Motion Blur Amount", "1",
                                                            &N::m_motionBlurAmount};

struct VideoRetimeNodeType : Scenegraph::NodeTypeDeclaration<VideoRetimeNode> {
    using N = VideoRetimeNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"9FE99524-A669-4737-9BA0-D46B8A4EAC93",
                                                            "Retime",
                                                            "Video Retime",
                                                            "Video Processing::Motion Processing",
                                                            0xD5CA97,
                                                            "FwdVideoRetimeNode"};
    static constexpr Row kRows[] = {
            {"Attributes", "Frame Rate", "15", &N::m_frameRate},
            kVideoMotionBlurRow<N>,
    };
};

struct VideoMotionBlurNodeType : Scenegraph::NodeTypeDeclaration<VideoMotionBlurNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"8A4CBD4A-0009-4664-8048-2AFA702DEF21",
                                                            "Video Motion Blur",
                                                            "Video Motion Blur",
                                                            "Video Processing::Motion Processing",
                                                            0xD5CA97,
                                                            "FwdVideoMotionBlurNode"};
    static constexpr Row kRows[] = {kVideoMotionBlurRow<VideoMotionBlurNode>};
};

} // namespace Tessarine::Fwd
