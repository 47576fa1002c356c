#pragma once
// "Render Particles To Surfaces": the document side of the renderer that
// paints particles onto the surfaces of scene objects: the texture, the
// output target (composite, baked shadow, albedo), the blend of the
// particles (added or kept at the maximum), disc size, alpha and
// randomness, and the sprite-sheet animation.

#include "fwd/particles/ParticleGPURenderToSurfacesNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

class FwdParticleGPURenderToSurfacesNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPURenderToSurfacesNode();
    ~FwdParticleGPURenderToSurfacesNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The base's update, then the scale coefficients into the renderer.
    void Update(FXBase::UpdateContext& context) override;
    Fwd::ParticleGPURenderToSurfacesNode& GetRenderNode() { return m_renderer; }
    // The thumbnail of a property in rect (pixels of the bound target):
    // "Particle Scale Coeffs" as the cubic Bezier curve whose four control
    // values it holds, over a dark fill. False for any other property.
    bool DrawPropertyThumbnail(const char* name, const int32_t rect[4]);

protected:
    const std::vector<PropertyAnswer>& RendererAnswers() const override;

private:
    float m_visible = 1.0f;
    int32_t m_outputTarget = 0;
    int32_t m_particleBlendMode = 0;
    float m_particleSize = 1.0f;
    float m_sizeRandomness = 0.0f;
    float m_particleXScale = 1.0f;
    float m_particleYScale = 1.0f;
    int32_t m_pixelAlignOutput = 0;
    // "Particle Scale Coeffs" (the first four) and the four after them.
    float m_scaleCoeffs[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    float m_screenSizeLimits[2] = {0.0f, 1.0f};
    int32_t m_sizeLimitsInPixels = 0;
    float m_rotationRandomness = 0.0f;
    int32_t m_rotationFollowsDirection = 0;
    float m_motionBlurAmount = 0.0f;
    int32_t m_useTextureAnimation = 0;
    float m_textureAnimationRate = 25.0f;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    int32_t m_reportedFrames[2] = {1, 1};
    int32_t m_randomiseStartFrame = 0;
    Fwd::ParticleGPURenderToSurfacesNode m_renderer;
};

} // namespace Tessarine::FwdFX
