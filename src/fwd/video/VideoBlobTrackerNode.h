#pragma once
// Finds bright regions (blobs) in the chain's image, follows them from frame
// to frame with lasting identities, coasts them through short dropouts and
// publishes their centres as a buffer of point locations (normalised device
// coordinates, at most 1024). The output shows every tracked blob as a
// rectangle in its identity's colour. All of it runs on the GPU in the
// effect "VideoBlobTrack" (or a "Shader" replacement offering its
// techniques); the CPU never reads blob data.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/video/VideoFilterDeclaration.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;

class VideoBlobTrackerNode : public Scenegraph::WithParameters<VideoBlobTrackerNode, VideoProcessingBaseNode> {
public:
    // Readers (the geometry nodes taking its points) recognise it by this.
    static constexpr uint32_t kPrime = 2239;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "VideoBlobTrack.fx";
    static constexpr uint32_t kRecordSize = 48;
    static constexpr uint32_t kMatchRecordSize = 32;
    static constexpr uint32_t kMaxLocations = 1024;
    static constexpr int32_t kPyramidLevels = 5;

    VideoBlobTrackerNode();
    ~VideoBlobTrackerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    void ReleaseFrameResources() override;

    // A replacement effect (no reference taken); null uses the own effect.
    void SetEffectOverride(BaseShader* effect) { m_effectOverride = effect; }

    // Published: the tracked blobs' centres (x, y, 0, 1), unused records
    // all -1; valid while the blob list exists.
    D3D11::StructuredBuffer* GetLocationBuffer() const { return m_locations; }
    D3D11::StructuredBuffer* GetBlobList() const { return m_blobs; }
    // Word 0: the number of valid records in the blob list.
    D3D11::StructuredBuffer* GetBlobCount() const { return m_blobCount; }

    Scenegraph::Envelope m_threshold;
    Scenegraph::Envelope m_maxRadius;

private:
    BaseShader* ActiveEffect();
    void Detect(BaseShader* effect, RenderContext* context, D3D11::Texture* input);
    void Match(BaseShader* effect, RenderContext* context);
    void Visualise(BaseShader* effect, RenderContext* context, D3D11::RenderTarget*& outColour,
                   const D3D11::Texture* input);
    void Publish(BaseShader* effect, RenderContext* context);
    // Dispatch arguments of one thread per listed blob from a count buffer.
    void GenerateDispatch(BaseShader* effect, RenderContext* context, D3D11::StructuredBuffer* count,
                          D3D11::DrawIndirectArgumentBuffer* arguments);
    void DropLists();

    D3D11::StructuredBuffer* m_locations = nullptr;
    D3D11::StructuredBuffer* m_blobs = nullptr;
    D3D11::StructuredBuffer* m_previousBlobs = nullptr;
    D3D11::StructuredBuffer* m_blobCount = nullptr;
    D3D11::StructuredBuffer* m_previousBlobCount = nullptr;
    D3D11::StructuredBuffer* m_identityCounter = nullptr;
    BaseShader* m_effectOverride = nullptr;
    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
    D3D11::DrawIndirectArgumentBuffer* m_arguments = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_previousArguments = nullptr;
};

inline constexpr Scenegraph::Parameter<VideoBlobTrackerNode> kVideoBlobTrackerNodeParameters[] = {
        Scenegraph::Parameter<VideoBlobTrackerNode>{&VideoBlobTrackerNode::m_threshold, "Threshold", "0.005"}.Feeds(
                "THRESHOLD"),
        Scenegraph::Parameter<VideoBlobTrackerNode>{&VideoBlobTrackerNode::m_maxRadius, "Max Radius", "5"}.Feeds(
                "MAXRADIUS"),
};
constexpr const auto& ParametersOf(const VideoBlobTrackerNode*) { return kVideoBlobTrackerNodeParameters; }

struct VideoBlobTrackerNodeType : Scenegraph::NodeTypeDeclaration<VideoBlobTrackerNode> {
    using N = VideoBlobTrackerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"45A3B479-019A-44B4-957E-9DD90FF5F82E",
                                                            "Blob Tracker",
                                                            "Video Blob Tracker",
                                                            "Video Processing::Feature Tracking",
                                                            0xD5CA97,
                                                            "FwdVideoBlobTrackerNode"};
    static constexpr Row kFilterRows[] = {
            Row::Of("Attributes", kVideoBlobTrackerNodeParameters, &N::m_threshold).Default("0.1"),
            Row::Of("Attributes", kVideoBlobTrackerNodeParameters, &N::m_maxRadius).Default("1"),
            VideoShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
