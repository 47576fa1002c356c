#pragma once
// The run-time side of "Find Contour Edges": the points of the edge image
// of a linked video node (red above "Threshold"), linked along their
// contours and drawn as lines over a transparent image of the chain's
// size. The contour points are kept until the next processing or
// ReleaseFrameResources.

#include "fwd/familybase/VideoProcessingBaseNode.h"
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

} // namespace Tessarine::Fwd
