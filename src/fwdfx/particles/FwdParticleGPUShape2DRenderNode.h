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

protected:
    const std::vector<PropertyAnswer>& RendererAnswers() const override;

private:
    int32_t m_shapeType = 1;
    float m_softness = 0.0f;
    float m_innerRadius = 0.1f;
    float m_visible = 1.0f;
    float m_particleSize = 1.0f;
    float m_particleXScale = 1.0f;
    float m_particleYScale = 1.0f;
    // "Particle Scale Coeffs" (the first four) and the four after them.
    float m_scaleCoeffs[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    float m_sizeRandomness = 0.0f;
    float m_scaleOverTime = 0.0f;
    int32_t m_scaleOverTimeMode = 0;
    int32_t m_scaleAlphaMode = 0;
    float m_rotation = 0.0f;
    float m_rotationRandomness = 0.0f;
    int32_t m_rotationFollowsDirection = 0;
    int32_t m_alignment = 0;
    Fwd::ParticleGPUShape2DRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
