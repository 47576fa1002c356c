#pragma once
// A value modifier driven by the brightness of one pixel of an image: the
// linked "Video Node"'s texture is sampled on the GPU at (U, V), the colour
// copied into a ring of eight read-back buffers and read on the CPU, the
// mean of red, green and blue optionally smoothed, then scaled.
//
// In "Performance" mode, once more than eight samples were taken, the CPU
// reads the result of four samples earlier and does not wait for the GPU;
// "Low Latency (Slower)" reads the same frame's result and waits.

#include "core/system/Ref.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class VideoSamplerModifierNode
    : public Scenegraph::WithParameters<VideoSamplerModifierNode, Scenegraph::BaseModifierNode> {
public:
    static constexpr uint32_t kPrime = 2287;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseModifierNode::kTypeId, kPrime);
    static constexpr int32_t kRingSize = 8;
    // How many samples back "Performance" mode reads.
    static constexpr int32_t kReadDelay = 4;
    // The colour's mean: (red + green + blue) x this.
    static constexpr float kThird = 0.33333334f;

    enum LatencyMode : int32_t { kPerformance = 0, kLowLatency = 1 };

    VideoSamplerModifierNode();
    ~VideoSamplerModifierNode() override;

    uint32_t GetTypeId() const override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyToEnvelope(Scenegraph::RenderContext* context, Scenegraph::BaseNode* owner,
                         Scenegraph::Envelope* envelope, float ownerTime, bool flag) override;

    // One sample of the linked image; nothing without the shader or an image.
    void TakeSample(RenderContext* context);

    // The slot a sample reads: the one just written, or in "Performance"
    // mode past the first eight samples the one written four samples before.
    static int32_t ReadSlot(int32_t frameCount, int32_t latencyMode);
    // The sampled value after a read colour (red, green, blue): the mean,
    // smoothed toward the previous value past the first eight samples.
    static float NextSampledValue(const float* colour, float previous, float smoothing, int32_t frameCount);

    ImageNodeInput m_videoNode{"Video Node", 1};
    float m_sampledValue = 0.0f;
    Scenegraph::Envelope m_output, m_scale, m_sampleLocationU, m_sampleLocationV, m_smoothing;
    int32_t m_latencyMode = kPerformance;
    int32_t m_locationInPixels = 0;
    int32_t m_frameCount = 0;

private:
    bool CreateBuffers();

    Core::Ref<D3D11::StructuredBuffer> m_gpuBuffers[kRingSize];
    Core::Ref<D3D11::StructuredBuffer> m_readbackBuffers[kRingSize];
    BaseShader* m_shader = nullptr; // one reference on the class's shared shader
    bool m_shaderTried = false;
};

// Listed after "Blend Amount"; the output is unnamed.
using VideoSamplerModifierNodeParameter = Scenegraph::Parameter<VideoSamplerModifierNode>;
inline constexpr VideoSamplerModifierNodeParameter kVideoSamplerModifierNodeParameters[] = {
        {&VideoSamplerModifierNode::m_sampleLocationU, "Sample Location U"},
        {&VideoSamplerModifierNode::m_sampleLocationV, "Sample Location V"},
        {&VideoSamplerModifierNode::m_smoothing, "Smoothing"},
        {&VideoSamplerModifierNode::m_scale, "Scale"},
        {&VideoSamplerModifierNode::m_output, ""},
};
constexpr const auto& ParametersOf(const VideoSamplerModifierNode*) { return kVideoSamplerModifierNodeParameters; }

} // namespace Tessarine::Fwd
