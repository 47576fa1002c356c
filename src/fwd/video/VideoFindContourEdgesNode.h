#pragma once
// The run-time side of "Find Contour Edges": the points of the edge image
// of a linked video node (red above "Threshold"), linked along their
// contours and drawn as lines over a transparent image of the chain's
// size. The contour points are kept until the next processing or
// ReleaseFrameResources.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class VideoFindContourEdgesNode
    : public Scenegraph::WithParameters<VideoFindContourEdgesNode, VideoProcessingBaseNode> {
public:
    VideoFindContourEdgesNode();
    ~VideoFindContourEdgesNode() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The contour points of the latest processing; null without.
    D3D11::StructuredBuffer* GetContourPoints() const { return m_contourPoints; }

    Scenegraph::Envelope m_threshold;
    // Kept with the document; the contours do not read it.
    Scenegraph::Envelope m_minimumDistance;
    Scenegraph::NodeInput m_edgeImage{"Edge Image Node", 1000};

private:
    void DropContours();

    D3D11::StructuredBuffer* m_contourPoints = nullptr;
};

inline constexpr Scenegraph::Parameter<VideoFindContourEdgesNode> kVideoFindContourEdgesNodeParameters[] = {
        {&VideoFindContourEdgesNode::m_threshold, "Threshold", "0.005"},
        {&VideoFindContourEdgesNode::m_minimumDistance, "Minimum Distance", "5"},
};
constexpr const auto& ParametersOf(const VideoFindContourEdgesNode*) { return kVideoFindContourEdgesNodeParameters; }

struct VideoFindContourEdgesNodeType : Scenegraph::NodeTypeDeclaration<VideoFindContourEdgesNode> {
    using N = VideoFindContourEdgesNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"CF53C8A9-6D08-4D18-A062-582D3A9174F3",
                                                            "Find Contour Edges",
                                                            "Video Find Contour Edges",
                                                            "Video Processing::Image Processing",
                                                            0xD5CA97,
                                                            "FwdVideoFindContourEdgesNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVideoFindContourEdgesNodeParameters, &N::m_threshold).Default("0.1"),
            Row::Of("Attributes", kVideoFindContourEdgesNodeParameters, &N::m_minimumDistance)
                    .Named("Feature Minimum Distance"),
    };
};

} // namespace Tessarine::Fwd
