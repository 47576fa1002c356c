#pragma once
// "Bokeh Depth of Field": a sprite-based depth blur in linear light. Out of
// focus pixels that stand out from their surroundings (bright, or brighter
// than the local average) are taken out of the image and splatted back as
// textured point sprites sized by their blur; the rest of the image is
// blurred by a depth-aware separable gather. Sprite lists are built on the
// GPU and drawn indirectly; the sprite image is fed back into the next
// frame's. The node runs as a job of render pass 1 on the manager's first
// layer instead of in a layer's post-process chain.
//
// Sorted-point particle renderers linked to "Particle Render Nodes" add
// their own sprites (GenerateParticleDofSprites), splatted with the
// screen's.

#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BokehDepthOfFieldPostProcess
    : public Scenegraph::WithParameters<BokehDepthOfFieldPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "BokehDofShader.fx";
    static constexpr int32_t kJobPriority = 5000;
    // The largest blur size and sprite extent, in pixels of the blur table.
    static constexpr float kMaxBlurSize = 50.0f;

    BokehDepthOfFieldPostProcess();
    ~BokehDepthOfFieldPostProcess() override;

    // Queues the node's job in render pass 1 (pre-render jobs with the
    // solid-geometry flag, else post-render jobs); nothing with an
    // orthographic camera or while disabled.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    // Gives back the sprite image kept for the next frame's feedback.
    void ReleaseFrameResources();
    // BLURSIZE for a "Blur Size" value.
    static float BlurSizeFor(float blurSize);

    BaseShader* GetOwnEffect() const { return m_ownEffect; }
    // The number of screen sprites the last frame appended (read back
    // through a small buffer kept until the next frame; -1 without one).
    int64_t ReadLastSpriteCount();

    Scenegraph::Envelope m_blurSize, m_differenceThreshold, m_luminanceThreshold, m_maxSpriteLuminance,
            m_spriteFeedback;
    Scenegraph::NodeInput m_particleRenderNodes{"Particle Render Nodes", 1000};
    int32_t m_particlesOnly = 0;
    D3D11::Texture* m_bokehTexture = nullptr; // not owned

private:
    BaseShader* CurrentEffect() const { return m_shader ? m_shader : m_ownEffect; }

    BaseShader* m_ownEffect = nullptr;                     // one reference on the shared effect
    D3D11::GenerateDrawCall* m_generateDrawCall = nullptr; // one reference
    D3D11::DrawIndirectArgumentBuffer* m_drawArguments = nullptr;
    D3D11::RenderTarget* m_previousComposite = nullptr;   // borrowed across frames
    D3D11::StructuredBuffer* m_lastSpriteCount = nullptr; // borrowed until the next frame
};

using BokehDepthOfFieldPostProcessParameter = Scenegraph::Parameter<BokehDepthOfFieldPostProcess>;
inline constexpr BokehDepthOfFieldPostProcessParameter kBokehDepthOfFieldPostProcessParameters[] = {
        {&BokehDepthOfFieldPostProcess::m_blurSize, "Blur Size", "1"},
        BokehDepthOfFieldPostProcessParameter{&BokehDepthOfFieldPostProcess::m_differenceThreshold,
                                              "Difference Threshold", "1"}
                .Feeds("COLOURDIFFERENCETHRESHOLD"),
        BokehDepthOfFieldPostProcessParameter{&BokehDepthOfFieldPostProcess::m_luminanceThreshold,
                                              "Luminance Threshold", "1"}
                .Feeds("COLOURLUMINANCETHRESHOLD"),
        BokehDepthOfFieldPostProcessParameter{&BokehDepthOfFieldPostProcess::m_maxSpriteLuminance,
                                              "Max Sprite Luminance", "10.0"}
                .Feeds("MAXSPRITELUMINANCE"),
        {&BokehDepthOfFieldPostProcess::m_spriteFeedback, "Sprite Feedback", "0.1"},
};
constexpr const auto& ParametersOf(const BokehDepthOfFieldPostProcess*)
{
    return kBokehDepthOfFieldPostProcessParameters;
}

} // namespace Tessarine::Fwd
