#pragma once
// The run-time side of "Rendered Video Source": a video chain source whose
// image is what the frame rendered: the output of a linked render layer or
// render-to-texture node. Its job runs after the pass that draws that image
// (pass 1 for "All Rendered"; for "Solid Geometry" pass -5, or pass 0 when
// the frame has no pass -5), every frame.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/video/VideoSourceChain.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class VideoRenderSourceNode;
using VideoRenderSourceProcessingJob = VideoSourceJob<VideoRenderSourceNode>;

class VideoRenderSourceNode : public VideoChainSource {
public:
    static constexpr uint32_t kPrime = 593;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);
    static constexpr int32_t kJobPriority = 60000;
    enum SourceType : uint8_t { kAllRendered = 0, kSolidGeometry = 1 };

    VideoRenderSourceNode();
    ~VideoRenderSourceNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // Hangs the job after the pass its source type reads (none when the
    // frame has no such pass).
    void UpdateSource(RenderContext* context, RenderManager* manager) override;
    // The image the first linked node rendered this frame, or null.
    D3D11::RenderTarget* GetRenderedTarget() const;

    Scenegraph::NodeInput m_renderLayer{"Render Layer", Scenegraph::NodeInput::kMaxLinks};
    uint8_t m_sourceType = kAllRendered;

private:
    VideoRenderSourceProcessingJob* m_job = nullptr; // one reference
};

} // namespace Tessarine::Fwd
