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

protected:
    const std::vector<PropertyAnswer>& RendererAnswers() const override;

private:
    float m_distanceThreshold = 0.1f;
    float m_minDistanceThreshold = 0.0f;
    float m_particleUseAmount = 1.0f;
    float m_lineThickness = 1.0f;
    float m_dofAmount = 0.0f;
    float m_lineConnectionLifetime = 1.0f;
    float m_affectedRadius = 1000.0f;
    float m_maxDifference[3] = {1000.0f, 1000.0f, 1000.0f};
    int32_t m_castShadows = 0;
    int32_t m_useThickLines = 0;
    int32_t m_maxLinesPerParticle = 16;
    int32_t m_useLocalityGrid = 1;
    Fwd::ParticleGPULineConnectionRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
