#pragma once
// 2D gradient particles: a smooth full-screen colour field in which every
// screen position takes the average colour of the live particles (every
// emitter's), each weighted by its alpha and an exponential falloff of its
// screen distance. The pass-1 pre job evaluates the field on the GPU into
// a texture of an eighth of the viewport's width and height (one group of
// 64 threads per texel), borrowed from the render-target cache; pass 1
// stretches it over the screen with a constant "Alpha" and the blend mode.
// The texture is held from one evaluation to the next and given back by
// ReleaseFrameResources and the destructor.

#include "fwd/particles/ParticleScreenRenderSupport.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

TESS_PARTICLE_RENDER_JOBS(Gradient2D);

class ParticleGPUGradient2DRenderNode
    : public Scenegraph::WithParameters<ParticleGPUGradient2DRenderNode, ParticleGPUScreenRenderNode> {
public:
    static constexpr const char* kEffectName = "ParticleRenderGradient2DShader.fx";
    // The field's texels per viewport pixel along each axis.
    static constexpr uint32_t kFieldDivisor = 8;

    ParticleGPUGradient2DRenderNode();
    ~ParticleGPUGradient2DRenderNode() override;

    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    // The field evaluation.
    void ExecutePostLighting(RenderContext* context, RenderManager* manager) override;
    void ExecutePostRender(RenderContext* context, RenderManager* manager) override;
    // Pass 1 draws the field; nothing else.
    void DrawPass(RenderContext* context, int32_t passType) override;

    void SetShaderParameters(RenderContext* context);
    // The falloff scale the kernel uses: ten times "Falloff Scale", at least 0.01.
    float GetFalloffScale() const;
    // The field's size for a viewport: ceil(width / 8) x ceil(height / 8).
    static void GetFieldSize(uint32_t viewportWidth, uint32_t viewportHeight, uint32_t& width, uint32_t& height);

    D3D11::Texture* GetGradientTexture() const { return m_gradient; }

    Scenegraph::Envelope m_falloffPower;
    Scenegraph::Envelope m_falloffScale;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_alpha;
    int32_t m_blendMode = 0;

protected:
    const char* GetLogSource() const override { return "ParticleGPUGradient2DRenderNode"; }

private:
    ParticleActiveIndexCapture m_capture;
    D3D11::Texture* m_gradient = nullptr; // borrowed, held until the next evaluation
};

using ParticleGPUGradient2DRenderNodeParameter = Scenegraph::Parameter<ParticleGPUGradient2DRenderNode>;
inline constexpr ParticleGPUGradient2DRenderNodeParameter kParticleGPUGradient2DRenderNodeParameters[] = {
        ParticleGPUGradient2DRenderNodeParameter{&ParticleGPUGradient2DRenderNode::m_falloffPower, "Falloff Power",
                                                 "1"},
        ParticleGPUGradient2DRenderNodeParameter{&ParticleGPUGradient2DRenderNode::m_falloffScale, "Falloff Scale",
                                                 "1"},
        ParticleGPUGradient2DRenderNodeParameter{&ParticleGPUGradient2DRenderNode::m_alpha, "Alpha", "1"},
        ParticleGPUGradient2DRenderNodeParameter{&ParticleGPUGradient2DRenderNode::m_visible, "Visible", "1"},
};
constexpr const auto& ParametersOf(const ParticleGPUGradient2DRenderNode*)
{
    return kParticleGPUGradient2DRenderNodeParameters;
}

} // namespace Tessarine::Fwd
