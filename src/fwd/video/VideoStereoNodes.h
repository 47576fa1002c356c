#pragma once
// The video nodes of side-by-side stereo images (the left eye's view in the
// left half, the right eye's in the right half).
//
// VideoDepthFromStereoNode: a disparity image of half the input's width for
// either eye, or a mask of the pixels whose disparity lies inside a window
// in both eyes (optionally combined with a luminance mask), or the luminance
// mask itself, or a grid of the 16 candidates' errors. Both eyes run every
// frame, whatever is shown.
//
// VideoStereoRectificationNode: the right view moved, turned and scaled onto
// the left by a 2D transform; the aligned pair side by side, or ten times
// the difference of the two views for lining them up by eye.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class BaseShader;

class VideoDepthFromStereoNode : public Scenegraph::WithParameters<VideoDepthFromStereoNode, VideoProcessingBaseNode> {
public:
    VideoDepthFromStereoNode();
    static constexpr int32_t kMaxDisparityLevels = 16;
    static constexpr int32_t kMaxBlurIterations = 30;
    // The diagnostic grid's size.
    static constexpr int32_t kGridWidth = 1920;
    static constexpr int32_t kGridHeight = 1080;

    ~VideoDepthFromStereoNode() override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    // The effect the disparity operations use (null: the shared one).
    void SetStereoEffect(BaseShader* effect);

    Scenegraph::Envelope m_maxSeparation;
    Scenegraph::Envelope m_edgeThreshold;
    Scenegraph::Envelope m_backPlaneBias;
    Scenegraph::Envelope m_nearClip;
    Scenegraph::Envelope m_farClip;
    Scenegraph::Envelope m_lumaMaskHardness;
    Scenegraph::Envelope m_lumaMaskThreshold;
    Scenegraph::Envelope m_lumaMaskApplyThreshold;
    Scenegraph::Envelope m_lumaMaskApplyRange;
    uint8_t m_outputMask = 0;
    uint8_t m_visualiseDisparities = 0;
    uint8_t m_showRightEye = 0;
    uint8_t m_showLumaMask = 0;
    uint8_t m_applyLumaMask = 0;
    // Kept for the document; the processing always uses 16 candidates and
    // does not blur the mask.
    int32_t m_numDisparityLevels = kMaxDisparityLevels;
    int32_t m_numBlurIterations = 15;
};

inline constexpr Scenegraph::Parameter<VideoDepthFromStereoNode> kVideoDepthFromStereoNodeParameters[] = {
        {&VideoDepthFromStereoNode::m_maxSeparation, "Max Separation", "0.1"},
        {&VideoDepthFromStereoNode::m_edgeThreshold, "Segmentation Edge Threshold", "0.2"},
        {&VideoDepthFromStereoNode::m_nearClip, "Near Clip", "0.0"},
        {&VideoDepthFromStereoNode::m_farClip, "Far Clip", "1.0"},
        {&VideoDepthFromStereoNode::m_backPlaneBias, "Back Plane Bias", "0.1"},
        {&VideoDepthFromStereoNode::m_lumaMaskHardness, "Luma Mask Hardness", "5.0"},
        {&VideoDepthFromStereoNode::m_lumaMaskThreshold, "Luma Mask Threshold", "0.2"},
        {&VideoDepthFromStereoNode::m_lumaMaskApplyThreshold, "Luma Mask Apply Threshold", "0.2"},
        {&VideoDepthFromStereoNode::m_lumaMaskApplyRange, "Luma Mask Apply Range", "0.2"},
};
constexpr const auto& ParametersOf(const VideoDepthFromStereoNode*) { return kVideoDepthFromStereoNodeParameters; }

class VideoStereoRectificationNode
    : public Scenegraph::WithParameters<VideoStereoRectificationNode, VideoProcessingBaseNode> {
public:
    VideoStereoRectificationNode();
    ~VideoStereoRectificationNode() override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    Scenegraph::Envelope m_translateX;
    Scenegraph::Envelope m_translateY;
    Scenegraph::Envelope m_rotate;
    Scenegraph::Envelope m_scaleX;
    Scenegraph::Envelope m_scaleY;
    uint8_t m_showLineup = 0;
};

inline constexpr Scenegraph::Parameter<VideoStereoRectificationNode> kVideoStereoRectificationNodeParameters[] = {
        {&VideoStereoRectificationNode::m_translateX, "Translate X"},
        {&VideoStereoRectificationNode::m_translateY, "Translate Y"},
        {&VideoStereoRectificationNode::m_rotate, "Rotate"},
        {&VideoStereoRectificationNode::m_scaleX, "Scale X", "1"},
        {&VideoStereoRectificationNode::m_scaleY, "Scale Y", "1"},
};
constexpr const auto& ParametersOf(const VideoStereoRectificationNode*)
{
    return kVideoStereoRectificationNodeParameters;
}

struct VideoStereoRectificationNodeType : Scenegraph::NodeTypeDeclaration<VideoStereoRectificationNode> {
    using N = VideoStereoRectificationNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"392D7CC8-13C2-434A-AC75-CB0E5F615964",
                                                            "Stereo Image Rectification",
                                                            "Video Stereo Image Rectification",
                                                            "Video Processing::Depth Processing",
                                                            0xD5CA97,
                                                            "FwdVideoStereoRectificationNode"};
    static constexpr Row kRows[] = {
            Row::Of("Transform", kVideoStereoRectificationNodeParameters, &N::m_translateX).Named("Position X"),
            Row::Of("Transform", kVideoStereoRectificationNodeParameters, &N::m_translateY).Named("Position Y"),
            Row::Of("Transform", kVideoStereoRectificationNodeParameters, &N::m_rotate).Named("Rotation"),
            Row::Of("Transform", kVideoStereoRectificationNodeParameters, &N::m_scaleX),
            Row::Of("Transform", kVideoStereoRectificationNodeParameters, &N::m_scaleY),
            Row{"Attributes", "Show Lineup", "0"}
                    .Copies(&N::m_showLineup)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::Fwd
