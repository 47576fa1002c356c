#pragma once
// Blob particles: one merged, shaded surface in screen space, after the
// manner of metaballs. In the pass-1 pre job every particle (in depth
// order) is splatted as a circular, depth-bumped disc into a colour target
// whose alpha sums the discs' coverage and a depth target that keeps the
// nearest bumped depth; the depth is smoothed by a depth-aware blur; a
// 1024 x 1024 blob shadow map is drawn from the first linked light's
// shadow views and blurred the same way. In pass 1 the composite rebuilds
// a normal from the smoothed depth, lights it with a half-Lambert term,
// darkens it with the shadow map and shows it where the coverage passes
// "Blob Cutoff".
//
// The four targets are borrowed in one frame's step and held until the
// next step; ReleaseFrameResources and the destructor give them back.

#include "fwd/particles/ParticleDepthSorter.h"
#include "fwd/particles/ParticleScreenRenderSupport.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

TESS_PARTICLE_RENDER_JOBS(Blob);

class ParticleGPUBlobRenderNode
    : public Scenegraph::WithParameters<ParticleGPUBlobRenderNode, ParticleGPUScreenRenderNode> {
public:
    static constexpr const char* kEffectName = "ParticleBlobRenderShader.fx";
    static constexpr uint32_t kShadowMapSize = 1024;
    // The shadow type of light records whose views draw the blob shadow.
    static constexpr int32_t kBlobShadowType = 2;

    ParticleGPUBlobRenderNode();
    ~ParticleGPUBlobRenderNode() override;

    // "Affecting Lights", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Pass 1, and -7 while casting shadows.
    bool WantsRenderPass(int32_t passType) override;
    void ReleaseFrameResources() override;
    // Depth sort, splat, blur and shadow map.
    void ExecutePostLighting(RenderContext* context, RenderManager* manager) override;
    // Pass 1: the composite; -7: the (empty) shadow map.
    void DrawPass(RenderContext* context, int32_t passType) override;

    void SetShaderParameters(RenderContext* context);

    D3D11::RenderTarget* GetColourTarget() const { return m_colour; }
    D3D11::RenderTarget* GetNormalTarget() const { return m_normal; }
    D3D11::RenderTarget* GetDepthTarget() const { return m_depth; }
    D3D11::RenderTarget* GetShadowMap() const { return m_shadowMap; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }

    Scenegraph::NodeInput m_affectingLights{"Affecting Lights", 1000};
    Scenegraph::Envelope m_particleAlpha;
    Scenegraph::Envelope m_particleSize;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_depthBias;
    Scenegraph::Envelope m_blobCutoff;
    Scenegraph::Envelope m_alphaScale;
    int32_t m_castShadows = 1;
    int32_t m_lit = 1;
    int32_t m_blendMode = 0;
    ParticleDepthSorter m_sorter;

protected:
    const char* GetLogSource() const override { return "ParticleGPUBlobRenderNode"; }
    void AfterRender(RenderContext* context, RenderManager* manager) override;

private:
    // The splat or shadow technique over the sorted particles.
    void DrawBlobs(RenderContext* context, BaseShader* effect, const char* technique);
    // BlurDepth of the source into a new target of the same size; the
    // source goes back to the cache and the blurred one takes its place.
    void BlurInto(RenderContext* context, BaseShader* effect, D3D11::RenderTarget*& target);
    // True when a linked light's view was drawn (the shadow map is then read).
    bool DrawShadowViews(RenderContext* context, BaseShader* effect);

    D3D11::RenderTarget* m_colour = nullptr;    // borrowed
    D3D11::RenderTarget* m_normal = nullptr;    // borrowed
    D3D11::RenderTarget* m_depth = nullptr;     // borrowed
    D3D11::RenderTarget* m_shadowMap = nullptr; // borrowed
    uint32_t m_frameCounter = 0;
};

using ParticleGPUBlobRenderNodeParameter = Scenegraph::Parameter<ParticleGPUBlobRenderNode>;
inline constexpr ParticleGPUBlobRenderNodeParameter kParticleGPUBlobRenderNodeParameters[] = {
        ParticleGPUBlobRenderNodeParameter{&ParticleGPUBlobRenderNode::m_particleAlpha, "Particle Alpha", "1"},
        ParticleGPUBlobRenderNodeParameter{&ParticleGPUBlobRenderNode::m_particleSize, "Particle Size", "1"},
        ParticleGPUBlobRenderNodeParameter{&ParticleGPUBlobRenderNode::m_visible, "Visible", "1"},
        ParticleGPUBlobRenderNodeParameter{&ParticleGPUBlobRenderNode::m_depthBias, "Depth Bias"},
        ParticleGPUBlobRenderNodeParameter{&ParticleGPUBlobRenderNode::m_blobCutoff, "Blob Cutoff", "0.3"},
        ParticleGPUBlobRenderNodeParameter{&ParticleGPUBlobRenderNode::m_alphaScale, "Alpha Scale", "1"},
};
constexpr const auto& ParametersOf(const ParticleGPUBlobRenderNode*) { return kParticleGPUBlobRenderNodeParameters; }

} // namespace Tessarine::Fwd
