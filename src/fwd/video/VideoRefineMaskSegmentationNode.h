#pragma once
// Sharpens a rough mask (the "Mask Image", else the chain image's alpha) so
// that its edges follow the colour image's edges, with iterated joint
// bilateral filters over an image pyramid, and smooths the velocity field
// of the "Optical Flow Node" the same way. The previous frame's refined
// mask, carried along the refined velocities, is blended into the new rough
// mask to steady the result. Output modes: 0 the refined mask, 1 nothing
// (the input passes on), 2 the refined velocities' magnitudes.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/video/SegmentationShader.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class VideoRefineMaskSegmentationNode
    : public Scenegraph::WithParameters<VideoRefineMaskSegmentationNode, VideoProcessingBaseNode> {
public:
    static constexpr uint32_t kPrime = 2237;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);
    static constexpr int32_t kMaxIterations = 64;

    VideoRefineMaskSegmentationNode();
    ~VideoRefineMaskSegmentationNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    int32_t GetImageInputs(Scenegraph::NodeList& out) override;
    void ReleaseFrameResources() override;

    // The velocities refined last frame (null before the first frame).
    D3D11::RenderTarget* GetRefinedVelocity() const { return m_refinedVelocity; }
    D3D11::RenderTarget* GetRefinedMask() const { return m_refinedMask; }
    // The velocity image it publishes to image inputs: the refined velocities.
    const D3D11::RenderTarget* ImageMotionTarget() const override { return m_refinedVelocity; }

    SegmentationShader m_segmentationShader;
    ImageNodeInput m_maskImage{"Mask Image", 1};
    ImageNodeInput m_opticalFlow{"Optical Flow Node", 1};
    Scenegraph::Envelope m_edgeSharpness;
    int32_t m_iterations = 8;
    int32_t m_levels = 4;
    int32_t m_outputMode = 0;

private:
    void ReturnKept();

    D3D11::RenderTarget* m_refinedMask = nullptr;
    D3D11::RenderTarget* m_refinedVelocity = nullptr;
};

inline constexpr Scenegraph::Parameter<VideoRefineMaskSegmentationNode> kVideoRefineMaskSegmentationNodeParameters[] = {
        {&VideoRefineMaskSegmentationNode::m_edgeSharpness, "Edge Sharpness", "3"},
};
constexpr const auto& ParametersOf(const VideoRefineMaskSegmentationNode*)
{
    return kVideoRefineMaskSegmentationNodeParameters;
}

struct VideoRefineMaskSegmentationNodeType : Scenegraph::NodeTypeDeclaration<VideoRefineMaskSegmentationNode> {
    using N = VideoRefineMaskSegmentationNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"F9A15F98-9191-4118-909C-AE8E834838AD",
                                                            "Refine Mask By Segmentation",
                                                            "Refine Mask By Segmentation",
                                                            "Video Processing::Image Processing",
                                                            0xD5CA97,
                                                            "FwdVideoRefineMaskSegmentationNode"};
    static constexpr const char* kTypeName = "Video Refine Mask By Segmentation";
    static constexpr Scenegraph::PropertyChoice kOutputs[] = {{0, "Mask"}, {1, "Colour RGB / Mask Alpha"}, {2, "Velocity"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVideoRefineMaskSegmentationNodeParameters, &N::m_edgeSharpness).Default("2"),
            Row{"Attributes", "Num Iterations", "8"}.Copies(&N::m_iterations),
            Row{"Attributes", "Num Downsample Levels", "4"}.Copies(&N::m_levels),
            Row{"Attributes", "Output Mode", "0"}.Copies(&N::m_outputMode).NumberedChoices(kOutputs),
    };
};

} // namespace Tessarine::Fwd
