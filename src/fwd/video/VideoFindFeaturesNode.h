#pragma once
// The run-time side of "Find Features": extracts a list of feature points
// (corners, edge points) from the chain's image and outputs an
// R8G8B8A8 image with the points drawn. The list and its clamped count
// (first word of a four-word buffer) stay valid from the node's processing
// to its next one or its ReleaseFrameResources; the trackers read them.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class VideoFindFeaturesNode : public Scenegraph::WithParameters<VideoFindFeaturesNode, VideoProcessingBaseNode> {
public:
    static constexpr uint32_t kPrime = 4651;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);
    static constexpr int32_t kMaxRegions = 128;
    enum Mode : int32_t { Corners = 0, EdgeJunctions = 1, Edges = 2 };

    VideoFindFeaturesNode();
    ~VideoFindFeaturesNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The points of the latest processing and their count buffer; null
    // when the node found nothing (no input, no effect, a reset).
    D3D11::StructuredBuffer* GetFeatureList() const { return m_featureList; }
    D3D11::StructuredBuffer* GetFeatureCount() const { return m_featureCount; }
    D3D11::RenderTarget* GetKeptInput() const { return m_keptInput; }

    Scenegraph::Envelope m_threshold;
    Scenegraph::Envelope m_minimumDistance;
    Scenegraph::Envelope m_junctionRadius;
    Scenegraph::Envelope m_junctionAngle;
    Scenegraph::NodeInput m_edgeImage{"Edge Image Node", 1000};
    Scenegraph::NodeInput m_regions{"Regions", 1000};
    int32_t m_mode = Corners;

private:
    void DropFeatures();

    D3D11::StructuredBuffer* m_featureList = nullptr;
    D3D11::StructuredBuffer* m_featureCount = nullptr;
    D3D11::RenderTarget* m_keptInput = nullptr;
};

inline constexpr Scenegraph::Parameter<VideoFindFeaturesNode> kVideoFindFeaturesNodeParameters[] = {
        {&VideoFindFeaturesNode::m_threshold, "Threshold", "0.005"},
        {&VideoFindFeaturesNode::m_minimumDistance, "Minimum Distance", "5"},
        {&VideoFindFeaturesNode::m_junctionRadius, "Edge Junction Radius", "15"},
        {&VideoFindFeaturesNode::m_junctionAngle, "Edge Junction Angle Threshold", "15"},
};
constexpr const auto& ParametersOf(const VideoFindFeaturesNode*) { return kVideoFindFeaturesNodeParameters; }

struct VideoFindFeaturesNodeType : Scenegraph::NodeTypeDeclaration<VideoFindFeaturesNode> {
    using N = VideoFindFeaturesNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"8067B079-A78F-44f1-9D4E-20AEF98E83FF",
                                                            "Find Features",
                                                            "Video Find Features",
                                                            "Video Processing::Feature Tracking",
                                                            0xD5CA97,
                                                            "FwdVideoFindFeaturesNode"};
    static constexpr Scenegraph::PropertyChoice kModes[] = {{0, "Corners"}, {1, "Edge Junctions"}, {2, "Edges"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row::Of("Attributes", kVideoFindFeaturesNodeParameters, &N::m_threshold)
                    .Named("Feature Threshold")
                    .Default("0.001"),
            Row::Of("Attributes", kVideoFindFeaturesNodeParameters, &N::m_minimumDistance)
                    .Named("Feature Minimum Distance"),
            Row::Of("Attributes", kVideoFindFeaturesNodeParameters, &N::m_junctionRadius),
            Row::Of("Attributes", kVideoFindFeaturesNodeParameters, &N::m_junctionAngle),
    };
};

} // namespace Tessarine::Fwd
