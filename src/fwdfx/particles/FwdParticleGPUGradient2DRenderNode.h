#pragma once
// "Gradient 2D Renderer": the document side of the 2D gradient particle
// renderer: visibility, the field's alpha and blend mode, and the falloff
// of each particle's weight with screen distance.

#include "fwd/particles/ParticleGPUGradient2DRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUGradient2DRenderNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPUGradient2DRenderNode();
    ~FwdParticleGPUGradient2DRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ParticleGPUGradient2DRenderNode& GetRenderNode() { return m_renderer; }

private:
    Fwd::ParticleGPUGradient2DRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
