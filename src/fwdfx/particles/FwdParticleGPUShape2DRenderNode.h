#pragma once
// "Shape 2D Renderer": the document side of the 2D shape particle
// renderer. "Shape Attributes" choose the shape, its edge softness and its
// inner radius; "Attributes" the size, scale, alpha, growth over time,
// rotation, sorting and blend mode. "Alignment" is kept with the document
// but drives nothing: shapes always face the camera.

#include "fwd/particles/ParticleGPUShape2DRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUShape2DRenderNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPUShape2DRenderNode();
    ~FwdParticleGPUShape2DRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The base's update, then the scale coefficients into the renderer.
    void Update(FXBase::UpdateContext& context) override;
    Fwd::ParticleGPUShape2DRenderNode& GetRenderNode() { return m_renderer; }

private:
    // The scale curve's values, the first four coefficients of the renderer.
    float m_scaleCoeffs[4] = {1, 1, 1, 1};
    Fwd::ParticleGPUShape2DRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
