#pragma once
// The run-time side of a layer precomp: a video source whose image is the
// source layer, rendered off-screen by the document node every frame. The
// document node hands it the rendered target (the layer frame, borrowed
// from the render-target cache and held until the next one); when the
// scene reaches the source it queues its processing job, which runs the
// video chain below it from a copy of the layer frame. The envelopes of the
// time settings are bound by the document node, which reads them to map
// the source layer's time.

#include "fwd/video/VideoSourceChain.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
}

namespace Tessarine::Fwd {

class LayerPrecompSourceNode;
// Runs the source's chain ahead of the frame's passes.
using LayerPrecompProcessingJob = VideoSourceJob<LayerPrecompSourceNode>;

class LayerPrecompSourceNode : public Scenegraph::WithParameters<LayerPrecompSourceNode, VideoChainSource> {
public:
    static constexpr uint32_t kPrime = 607;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);

    LayerPrecompSourceNode();
    ~LayerPrecompSourceNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void ReleaseFrameResources() override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // Takes the target as the layer frame; the previous frame goes back to
    // the render-target cache.
    void SetFrame(D3D11::RenderTarget* frame);
    D3D11::RenderTarget* GetFrame() const { return m_frame; }
    // Brings the three envelopes to their values at the time (seconds).
    void EvaluateEnvelopes(float time);
    // Queues the chain when a layer frame is held.
    void UpdateSource(RenderContext* context, RenderManager* manager) override;

    Scenegraph::Envelope m_timeOffset;
    Scenegraph::Envelope m_playbackSpeed;
    Scenegraph::Envelope m_updateActive;

private:
    D3D11::RenderTarget* m_frame = nullptr;
    LayerPrecompProcessingJob* m_job = nullptr; // one reference
};

inline constexpr Scenegraph::Parameter<LayerPrecompSourceNode> kLayerPrecompSourceNodeParameters[] = {
        {&LayerPrecompSourceNode::m_updateActive, "Update Active", "1"},
        {&LayerPrecompSourceNode::m_timeOffset, "Time Offset"},
        {&LayerPrecompSourceNode::m_playbackSpeed, "Playback Speed", "1"},
};
constexpr const auto& ParametersOf(const LayerPrecompSourceNode*) { return kLayerPrecompSourceNodeParameters; }

} // namespace Tessarine::Fwd
