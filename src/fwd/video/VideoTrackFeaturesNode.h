#pragma once
// The run-time side of "Track Features": the feature list of a linked
// "Find Features" node is taken as the starting set, then followed from
// frame to frame by block matching on the GPU (optionally snapping each
// point to the nearest feature found in the same frame) and drawn in green
// (red as its error grows) over a transparent image. While a reader (the
// camera match-move, through TrackedFeatureSource) sets the record flag,
// every processed frame appends the tracked positions, in normalised
// coordinates (-1 to 1, y up), to the track history.

#include "core/math/Vector2.h"
#include "fwd/cameras/TrackedFeatureSource.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/video/VideoFilterDeclaration.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <vector>

namespace Tessarine::D3D11 {
class RawBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class VideoTrackFeaturesNode : public Scenegraph::WithParameters<VideoTrackFeaturesNode, VideoProcessingBaseNode>,
                               public TrackedFeatureSource {
public:
    static constexpr uint32_t kPrime = 4691;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);

    // The tracked points of one frame, normalised.
    struct TrackRecord {
        std::vector<Core::Vector2> points;
    };

    VideoTrackFeaturesNode();
    ~VideoTrackFeaturesNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetImageInputs(Scenegraph::NodeList& out) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // What readers take in the same frame, after the node's processing:
    // the points (x, y in pixels of the input), their errors and the count
    // in the first word of the count buffer; null before seeding.
    D3D11::StructuredBuffer* GetCurrentPoints() const { return m_currentPoints; }
    D3D11::StructuredBuffer* GetErrors() const { return m_errors; }
    D3D11::RawBuffer* GetPointCount() const { return m_pointCount; }
    const std::vector<TrackRecord>& GetTrackHistory() const { return m_history; }

    // The history to the camera match-move: asking for the features sets
    // the record flag (it stays set).
    void SetFeaturesInUse(bool inUse) override { m_record = inUse ? 1 : m_record; }
    int32_t GetRecordedFrameCount() const override { return int32_t(m_history.size()); }
    const Core::Vector2* GetFramePoints(int32_t frame, int32_t& count) const override;

    Scenegraph::NodeInput m_featureSource{"Feature Source", 1000};
    Scenegraph::Envelope m_distanceBias;
    Scenegraph::Envelope m_maxError;
    Scenegraph::Envelope m_maxMove;
    int32_t m_matchNewFeatures = 0;
    // Set by readers: every processed frame appends a track record.
    uint8_t m_record = 0;

private:
    // Drops every tracking buffer; the next frame seeds again.
    void DropPoints();
    void Seed(D3D11::StructuredBuffer* features, D3D11::StructuredBuffer* featureCount);
    void RecordTracks();

    D3D11::StructuredBuffer* m_errors = nullptr;         // borrowed
    D3D11::StructuredBuffer* m_currentPoints = nullptr;  // borrowed
    D3D11::StructuredBuffer* m_previousPoints = nullptr; // borrowed
    D3D11::RenderTarget* m_previousFrame = nullptr;      // borrowed
    D3D11::RawBuffer* m_pointCount = nullptr;            // borrowed
    std::vector<TrackRecord> m_history;
};

inline constexpr Scenegraph::Parameter<VideoTrackFeaturesNode> kVideoTrackFeaturesNodeParameters[] = {
        {&VideoTrackFeaturesNode::m_distanceBias, "Tracking Distance Bias"},
        {&VideoTrackFeaturesNode::m_maxError, "Tracking Max Error", "1"},
        {&VideoTrackFeaturesNode::m_maxMove, "Tracking Max Movement Distance Per Frame", "100"},
};
constexpr const auto& ParametersOf(const VideoTrackFeaturesNode*) { return kVideoTrackFeaturesNodeParameters; }

struct VideoTrackFeaturesNodeType : Scenegraph::NodeTypeDeclaration<VideoTrackFeaturesNode> {
    using N = VideoTrackFeaturesNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"E98DBE57-36F4-4DF2-81EA-A3760DAE0166",
                                                            "Track Features",
                                                            "Video Track Features",
                                                            "Video Processing::Feature Tracking",
                                                            0xD5CA97,
                                                            "FwdVideoTrackFeaturesNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVideoTrackFeaturesNodeParameters, &N::m_distanceBias),
            kTrackingLimitRows<N, kVideoTrackFeaturesNodeParameters>[0],
            kTrackingLimitRows<N, kVideoTrackFeaturesNodeParameters>[1],
            Row{"Attributes", "Match New Feature Points", "0"}
                    .Copies(&N::m_matchNewFeatures)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::Fwd
