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
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    int32_t m_gridDepth = 128;
    Fwd::ParticleGPUStochasticRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
