#pragma once
// The run-time side of "Track Points": starting points taken once from the
// linked 2D regions and scene nodes (normalised coordinates, -1 to 1, y up)
// are followed from frame to frame by block matching on the GPU and drawn
// as green marks (red as their matching error grows) on a transparent
// image. The seeds are read when the node starts (and again after its
// frame resources are released).

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <array>
#include <memory>
#include <vector>

namespace Tessarine::Core {
class Keyframe;
}

namespace Tessarine::D3D11 {
class RawBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class VideoTrackPointsNode;

// Draws the node's seeds and baked tracks over the frame after it is
// composed.
class VideoTrackPointsVisualiseJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 5000;
    explicit VideoTrackPointsVisualiseJob(VideoTrackPointsNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    VideoTrackPointsNode* m_node; // the owner; cleared when it goes
};

class VideoTrackPointsNode : public Scenegraph::WithParameters<VideoTrackPointsNode, VideoProcessingBaseNode> {
public:
    using Point = std::array<float, 2>;
    // One baked point: its X and Y keyframe tracks (one channel each).
    struct TrackPair {
        TrackPair();
        ~TrackPair();
        std::unique_ptr<Core::Keyframe> x, y;
    };
    // Segments drawn of one baked track at most.
    static constexpr uint32_t kMaxDrawnSegments = 2048;

    VideoTrackPointsNode();
    ~VideoTrackPointsNode() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // Pixels of a W x H image from normalised coordinates and back.
    static Point ToPixels(const Point& normalised, float width, float height);
    static Point ToNormalised(const Point& pixels, float width, float height);

    const std::vector<Point>& GetSeeds() const { return m_seeds; }
    D3D11::StructuredBuffer* GetCurrentPoints() const { return m_currentPoints; }

    // Baking: the tracks are emptied, then each step reads the tracked
    // points back (normalised by the kept frame's size) and keys them at
    // the given time in seconds, one track pair per point.
    void ClearBakedTracks() { m_bakedTracks.clear(); }
    void BakeStep(float seconds);
    const std::vector<Point>& GetReadBack() const { return m_readBack; }
    const std::vector<std::unique_ptr<TrackPair>>& GetBakedTracks() const { return m_bakedTracks; }
    // The visualise job's draw: the seeds as small rectangles and the baked
    // tracks as lines, in normalised device coordinates.
    void DrawTracks();
    VideoTrackPointsVisualiseJob* GetVisualiseJob() const { return m_visualiseJob; }

    Scenegraph::NodeInput m_pointSources{"Points", 1000};
    // Accepted for documents that link it; the tracker does not read it.
    Scenegraph::NodeInput m_opticalFlow{"Optical Flow", 1};
    Scenegraph::Envelope m_maxError;
    Scenegraph::Envelope m_maxMove;

private:
    void GatherSeeds();
    void UploadSeeds(float width, float height);
    void ReadBack();

    std::vector<Point> m_seeds;
    D3D11::StructuredBuffer* m_seedBuffer = nullptr; // owned
    D3D11::RawBuffer* m_countBuffer = nullptr;       // owned
    D3D11::StructuredBuffer* m_currentPoints = nullptr;  // borrowed
    D3D11::StructuredBuffer* m_previousPoints = nullptr; // borrowed
    D3D11::RenderTarget* m_previousFrame = nullptr;      // borrowed
    D3D11::StructuredBuffer* m_readBackStaging = nullptr; // owned
    VideoTrackPointsVisualiseJob* m_visualiseJob = nullptr; // one reference
    uint8_t m_showJob = 1;
    std::vector<Point> m_readBack;
    std::vector<std::unique_ptr<TrackPair>> m_bakedTracks;
};

inline constexpr Scenegraph::Parameter<VideoTrackPointsNode> kVideoTrackPointsNodeParameters[] = {
        {&VideoTrackPointsNode::m_maxError, "Tracking Max Error", "1"},
        {&VideoTrackPointsNode::m_maxMove, "Tracking Max Movement Distance Per Frame", "100"},
};
constexpr const auto& ParametersOf(const VideoTrackPointsNode*) { return kVideoTrackPointsNodeParameters; }

} // namespace Tessarine::Fwd
