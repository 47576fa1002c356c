#pragma once
// "Line Renderer": the document side of the particle line renderer. Its
// "Attributes" drive the embedded renderer: thickness, alpha, the screen
// size limits and depth settings through envelopes, the origin mode
// ("Random Particles" joins consecutive particles of a strand, "Null" runs
// each to the "Line Origin" node), thick lines, blending and the shaders.

#include "fwd/particles/ParticleGPULineRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

class FwdParticleGPULineRenderNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPULineRenderNode();
    ~FwdParticleGPULineRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ParticleGPULineRenderNode& GetLineRenderer() { return m_renderer; }

protected:
    const std::vector<PropertyAnswer>& RendererAnswers() const override;

private:
    float m_lineThickness = 1.0f;
    int32_t m_lineOrigin = 0;
    float m_dofAmount = 0.0f;
    float m_screenSizeLimits[2] = {0.0f, 1.0f};
    int32_t m_lit = 1;
    int32_t m_castShadows = 0;
    int32_t m_thickLines = 0;
    Fwd::ParticleGPULineRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
