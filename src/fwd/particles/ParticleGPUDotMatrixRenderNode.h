#pragma once
// Dot matrix particles: every particle is snapped to the corner of its
// cell of a "Dot Grid Size"-pixel screen grid and drawn there as a
// textured sprite scaled by the grid pitch, so that the cloud reads as a
// dot-matrix display. In the pass-1 pre job the renderer sorts the
// particles (or captures the live ones), then accumulates the snapped
// particles into two viewport-size targets, a colour grid and a luminance
// grid (both cleared first), which the final draw binds as DOTCOLOURBUFFER
// and DOTSIZEBUFFER for replacement effects; the built-in effect does not
// read them. Both targets and the captured index buffer are borrowed for
// the frame and given back by the post-render job, ReleaseFrameResources
// and the destructor.

#include "fwd/particles/ParticleDepthSorter.h"
#include "fwd/particles/ParticleScreenRenderSupport.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class ParticleGPUDotMatrixRenderNode;
TESS_PARTICLE_RENDER_JOBS(DotMatrix);

class ParticleGPUDotMatrixRenderNode
    : public Scenegraph::WithParameters<ParticleGPUDotMatrixRenderNode, ParticleGPUScreenRenderNode> {
public:
    static constexpr const char* kEffectName = "ParticleDotMatrixRenderShader.fx";
    enum BlendMode : int32_t { kLinear = 0, kAdditive = 1, kSubtractive = 2 };

    ParticleGPUDotMatrixRenderNode();
    ~ParticleGPUDotMatrixRenderNode() override;

    void ReleaseFrameResources() override;
    // Sort or capture, then the dot grid.
    void ExecutePostLighting(RenderContext* context, RenderManager* manager) override;
    void ExecutePostRender(RenderContext* context, RenderManager* manager) override;
    // Pass 1 draws the sprites; -7 the (empty) shadow map.
    void DrawPass(RenderContext* context, int32_t passType) override;

    // Every parameter into the active effect (nothing without one).
    void SetShaderParameters(RenderContext* context);
    // The texture, or the class's white texture for null.
    void SetTexture(D3D11::Texture* texture);
    D3D11::Texture* GetTexture() const { return m_texture; }

    D3D11::RenderTarget* GetDotColourTarget() const { return m_dotColour; }
    D3D11::RenderTarget* GetDotLuminanceTarget() const { return m_dotLuminance; }
    const ParticleActiveIndexCapture& GetCapture() const { return m_capture; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }

    Scenegraph::Envelope m_particleSize;
    Scenegraph::Envelope m_particleAlpha;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_depthBias;
    Scenegraph::Envelope m_textureAnimationRate;
    Scenegraph::Envelope m_dotGridSize;
    int32_t m_sortParticles = 1;
    int32_t m_blendMode = kLinear;
    ParticleScreen::TextureAnimation m_animation;
    ParticleDepthSorter m_sorter;

protected:
    const char* GetLogSource() const override { return "ParticleGPUDotMatrixRenderNode"; }
    void PrepareRenderDefaults() override;
    void AfterRender(RenderContext* context, RenderManager* manager) override;

private:
    // The sorter's arguments when sorting, else the capture's; the index
    // buffer that goes with them into SORTINDEXBUFFER.
    D3D11::DrawIndirectArgumentBuffer* GetDrawArguments(D3D11::StructuredBuffer*& indices) const;
    void ReleaseTargets();

    D3D11::Texture* m_defaultTexture = nullptr; // one reference on the white texture
    D3D11::Texture* m_texture = nullptr;        // not owned
    ParticleActiveIndexCapture m_capture;
    D3D11::RenderTarget* m_dotColour = nullptr;    // borrowed
    D3D11::RenderTarget* m_dotLuminance = nullptr; // borrowed
    uint32_t m_frameCounter = 0;
};

using ParticleGPUDotMatrixRenderNodeParameter = Scenegraph::Parameter<ParticleGPUDotMatrixRenderNode>;
inline constexpr ParticleGPUDotMatrixRenderNodeParameter kParticleGPUDotMatrixRenderNodeParameters[] = {
        ParticleGPUDotMatrixRenderNodeParameter{&ParticleGPUDotMatrixRenderNode::m_particleSize, "Particle Size", "4"},
        ParticleGPUDotMatrixRenderNodeParameter{&ParticleGPUDotMatrixRenderNode::m_particleAlpha, "Particle Alpha",
                                                "1"},
        ParticleGPUDotMatrixRenderNodeParameter{&ParticleGPUDotMatrixRenderNode::m_visible, "Visible", "1"},
        ParticleGPUDotMatrixRenderNodeParameter{&ParticleGPUDotMatrixRenderNode::m_dotGridSize, "Dot Grid Size", "8"},
        ParticleGPUDotMatrixRenderNodeParameter{&ParticleGPUDotMatrixRenderNode::m_depthBias, "Depth Bias"},
        ParticleGPUDotMatrixRenderNodeParameter{&ParticleGPUDotMatrixRenderNode::m_textureAnimationRate,
                                                "Texture Animation Rate", "25"},
};
constexpr const auto& ParametersOf(const ParticleGPUDotMatrixRenderNode*)
{
    return kParticleGPUDotMatrixRenderNodeParameters;
}

} // namespace Tessarine::Fwd
