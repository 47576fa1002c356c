#pragma once
// "Line Connection Renderer": the document side of the line connection
// renderer. Distances, lifetime, thickness and the affected sphere drive
// the renderer's envelopes; blend mode, thick lines, the locality grid,
// shadows and "Max Lines Per Particle" are copied as values.

#include "fwd/particles/ParticleGPULineConnectionRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

class FwdParticleGPULineConnectionRenderNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPULineConnectionRenderNode();
    ~FwdParticleGPULineConnectionRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ParticleGPULineConnectionRenderNode& GetLineConnectionRenderer() { return m_renderer; }

private:
    int32_t m_maxLinesPerParticle = 16;
    Fwd::ParticleGPULineConnectionRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
