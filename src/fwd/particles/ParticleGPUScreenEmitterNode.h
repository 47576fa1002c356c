#pragma once
// A GPU particle emitter that gives birth on what a render layer has just
// drawn: every pixel of the layer's colour image that passes the cull test
// and is not background (depth 1) is worth one particle, placed at the
// pixel's surface point in the world (unprojected from the layer's depth)
// with the pixel's colour and a speed along the surface normal. It is the
// image emitter fed by a capture: a job after the main pass copies the
// layer's colour, depth and normal into single-sample targets, and the next
// step's emission builds the count pyramid over them. The first frame after
// the emitter starts rendering therefore emits nothing.
//
// The layer is the one linked to "Render Layer", else the frame's first;
// the render manager's capture flag of the frame must be on. Deferred
// frames only: forward frames have no colour or normal target to copy.

#include "core/system/Ref.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleImagePyramid.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::D3D11 {
class RenderTarget;
}

namespace Tessarine::Fwd {

class EditorObjectRenderer;
class ParticleGPUScreenEmitterNode;
class RenderLayer;

// The capture job: queued after the main pass while the emitter renders.
class ParticleGPUScreenEmitterPostRender : public RenderJob {
public:
    static constexpr int32_t kPriority = 150000;

    explicit ParticleGPUScreenEmitterPostRender(ParticleGPUScreenEmitterNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    ParticleGPUScreenEmitterNode* m_node; // cleared when the node goes
};

class ParticleGPUScreenEmitterNode
    : public Scenegraph::WithParameters<ParticleGPUScreenEmitterNode, ParticleGPUEmitterNode> {
public:
    static constexpr const char* kEffectName = "ParticleScreenEmitterShader.fx";
    ParticleGPUScreenEmitterNode();
    ~ParticleGPUScreenEmitterNode() override;
    ParticleGPUScreenEmitterNode(const ParticleGPUScreenEmitterNode&) = delete;
    ParticleGPUScreenEmitterNode& operator=(const ParticleGPUScreenEmitterNode&) = delete;

    // "Render Layer", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Queues the capture job once: after the main pass, else before the passes.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The base's, then the pyramid and the three captured targets.
    void ReleaseFrameResources() override;
    // The editor's plane at the emitter.
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    float GetEmitterLife() override { return m_life.GetValue(); }
    // The base record with "Life" and "Life Randomness" as the emitter's.
    bool AddMaterial(ParticleGPUBufferSet* buffers) override;

    // Copies the layer's colour, depth and normal (sample 0) into the
    // captured targets; the previous capture goes back first.
    void CaptureRenderLayer(RenderContext* context, RenderManager* manager);
    // The layer the capture reads: the last "Render Layer" link that is a
    // render layer node, else the frame's first layer; null without one.
    RenderLayer* FindSourceLayer(RenderManager* manager) const;
    // The custom effect when one is set, else the shared one.
    BaseShader* GetActiveShader();
    // The shared effect (the capture's, whatever effect emits).
    BaseShader* GetClassShader();

    D3D11::RenderTarget* GetColourCopy() const { return m_colourCopy; }
    D3D11::RenderTarget* GetDepthCopy() const { return m_depthCopy; }
    D3D11::RenderTarget* GetNormalCopy() const { return m_normalCopy; }
    ParticleGPUScreenEmitterPostRender* GetRenderJob() const { return m_renderJob.Get(); }
    const ParticleImagePyramid& GetPyramid() const { return m_pyramid; }

    Scenegraph::NodeInput m_renderLayer{"Render Layer", 1};

    Scenegraph::Envelope m_life;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_emissionRate;
    Scenegraph::Envelope m_lifeRandomness;
    Scenegraph::Envelope m_imageColourAdaption;
    Scenegraph::Envelope m_motionVectorEffect;
    Scenegraph::Envelope m_timeOffset;
    Scenegraph::Envelope m_alphaThreshold;
    Scenegraph::Envelope m_luminanceOffsetScale;
    Scenegraph::Envelope m_maxEmissionsPerPixel;
    Scenegraph::Envelope m_emissionVelocityNormalDirection;

    uint32_t m_pixelCullMode = 0;
    uint32_t m_limitEmissionsPerPixel = 0;
    uint32_t m_useImageAlpha = 1;
    float m_imageAspect = 1.0f;
    float m_emissionAreaMin[2] = {0, 0}; // stored for the document
    float m_emissionAreaMax[2] = {1, 1};
    BaseShader* m_shader = nullptr; // custom effect, not owned

private:
    void ReleaseCaptures();
    // "IMAGETEXTURE", "DEPTHIMAGETEXTURE" and "NORMALIMAGETEXTURE".
    void BindCaptures(BaseShader* shader);

    Core::Ref<ParticleGPUScreenEmitterPostRender> m_renderJob;
    ParticleImagePyramid m_pyramid;
    D3D11::RenderTarget* m_colourCopy = nullptr; // borrowed, capture to capture
    D3D11::RenderTarget* m_normalCopy = nullptr;
    D3D11::RenderTarget* m_depthCopy = nullptr;
    BaseShader* m_sharedShader = nullptr; // one reference on the shared effect
    Core::Ref<EditorObjectRenderer> m_editorRenderer;
};

using ParticleGPUScreenEmitterNodeParameter = Scenegraph::Parameter<ParticleGPUScreenEmitterNode>;
inline constexpr ParticleGPUScreenEmitterNodeParameter kParticleGPUScreenEmitterNodeParameters[] = {
        ParticleGPUScreenEmitterNodeParameter{&ParticleGPUScreenEmitterNode::m_life, "Life", "5"}.Feeds("LIFE"),
        ParticleGPUScreenEmitterNodeParameter{&ParticleGPUScreenEmitterNode::m_randomness, "Randomness", "0.5"}.Feeds(
                "RANDOMNESS"),
        ParticleGPUScreenEmitterNodeParameter{&ParticleGPUScreenEmitterNode::m_emissionRate, "Emission Rate", "1"},
        ParticleGPUScreenEmitterNodeParameter{&ParticleGPUScreenEmitterNode::m_lifeRandomness, "Life Randomness", "0.9"}
                .Feeds("LIFERANDOMNESS"),
        ParticleGPUScreenEmitterNodeParameter{&ParticleGPUScreenEmitterNode::m_imageColourAdaption,
                                              "Image Colour Adaption"}
                .Feeds("IMAGECOLOURADAPTION"),
        ParticleGPUScreenEmitterNodeParameter{&ParticleGPUScreenEmitterNode::m_motionVectorEffect,
                                              "Motion Vector Effect", "1"},
        ParticleGPUScreenEmitterNodeParameter{&ParticleGPUScreenEmitterNode::m_timeOffset, "Time Offset"},
        ParticleGPUScreenEmitterNodeParameter{&ParticleGPUScreenEmitterNode::m_alphaThreshold, "Alpha Threshold",
                                              "0"},
        ParticleGPUScreenEmitterNodeParameter{&ParticleGPUScreenEmitterNode::m_luminanceOffsetScale,
                                              "Luminance Offset Scale"}
                .Feeds("LUMINANCEOFFSETSCALE"),
        ParticleGPUScreenEmitterNodeParameter{&ParticleGPUScreenEmitterNode::m_maxEmissionsPerPixel,
                                              "Max Emissions Per Pixel", "1"},
        ParticleGPUScreenEmitterNodeParameter{&ParticleGPUScreenEmitterNode::m_emissionVelocityNormalDirection,
                                              "Emission Velocity Normal Direction"}
                .Feeds("EMISSIONNORMALVELOCITY"),
};
constexpr const auto& ParametersOf(const ParticleGPUScreenEmitterNode*)
{
    return kParticleGPUScreenEmitterNodeParameters;
}

} // namespace Tessarine::Fwd
