#pragma once
// "Stochastic Renderer": the document side of the stochastic cell renderer.
// The grid size (each side 64..256; values outside are stored back
// clamped), the birth and decay rates and the looks of the cloud. The grid
// is placed by the renderer's "Bounding Box" input.

#include "fwd/particles/ParticleGPUStochasticRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUStochasticRenderNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPUStochasticRenderNode();
    ~FwdParticleGPUStochasticRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ParticleGPUStochasticRenderNode& GetStochasticRenderer() { return m_renderer; }

private:
    float m_emissionRate = 100.0f;
    float m_decayRate = 1.0f;
    float m_alpha = 1.0f;
    float m_shadowAlpha = 1.0f;
    float m_falseColourBlend = 0.1f;
    float m_verticalAlphaFalloff = 0.0f;
    float m_volumetricFalloff = 2.0f;
    float m_volumetricBrightness = 1.0f;
    float m_volumetricAlpha = 2.5f;
    int32_t m_gridSize[3] = {128, 128, 128};
    int32_t m_emitFromParticles = 0;
    int32_t m_showMetrics = 0;
    Fwd::ParticleGPUStochasticRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
