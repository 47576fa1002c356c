#pragma once
// "Dot Matrix Renderer": the document side of the dot matrix particle
// renderer. Its "Attributes" drive the embedded renderer: shader, depth
// sort shader and texture resources, sprite size and alpha, visibility,
// the dot grid's pitch, sorting, the blend mode and the sprite-sheet
// animation.

#include "fwd/particles/ParticleGPUDotMatrixRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUDotMatrixRenderNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPUDotMatrixRenderNode();
    ~FwdParticleGPUDotMatrixRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ParticleGPUDotMatrixRenderNode& GetRenderNode() { return m_renderer; }

private:
    int32_t m_useTextureAnimation = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    int32_t m_reportedFrames[2] = {1, 1};
    int32_t m_randomiseStartFrame = 0;
    Fwd::ParticleGPUDotMatrixRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
