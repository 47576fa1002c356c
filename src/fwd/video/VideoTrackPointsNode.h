#pragma once
// The run-time side of "Track Points": starting points taken once from the
// linked 2D regions and scene nodes (normalised coordinates, -1 to 1, y up)
// are followed from frame to frame by block matching on the GPU and drawn
// over the chain's image. The seeds are read when the node starts (and
// again after its frame resources are released).

#include "fwd/video/VideoProcessingBaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <array>
#include <vector>

namespace Tessarine::D3D11 {
class RawBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class VideoTrackPointsNode : public VideoProcessingBaseNode {
public:
    using Point = std::array<float, 2>;

    VideoTrackPointsNode();
    ~VideoTrackPointsNode() override;

    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // Pixels of a W x H image from normalised coordinates and back.
    static Point ToPixels(const Point& normalised, float width, float height);
    static Point ToNormalised(const Point& pixels, float width, float height);

    const std::vector<Point>& GetSeeds() const { return m_seeds; }
    D3D11::StructuredBuffer* GetCurrentPoints() const { return m_currentPoints; }

    Scenegraph::NodeInput m_pointSources{"Points", 1000};
    // Accepted for documents that link it; the tracker does not read it.
    Scenegraph::NodeInput m_opticalFlow{"Optical Flow", 1};
    Scenegraph::Envelope m_maxError{"Tracking Max Error", 1.0f};
    Scenegraph::Envelope m_maxMove{"Tracking Max Movement Distance Per Frame", 100.0f};

private:
    void GatherSeeds();
    void UploadSeeds(float width, float height);

    std::vector<Point> m_seeds;
    D3D11::StructuredBuffer* m_seedBuffer = nullptr; // owned
    D3D11::RawBuffer* m_countBuffer = nullptr;       // owned
    D3D11::StructuredBuffer* m_currentPoints = nullptr;  // borrowed
    D3D11::StructuredBuffer* m_previousPoints = nullptr; // borrowed
    D3D11::RenderTarget* m_previousFrame = nullptr;      // borrowed
};

} // namespace Tessarine::Fwd
