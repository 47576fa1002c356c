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

private:
    Fwd::ParticleGPULineRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
