#pragma once
// "Point Renderer": the document side of the point renderer. Its
// properties (groups "Attributes", "Texture Animation" and "Lighting"; the
// last two are also found under "Attributes" in older documents) drive the
// embedded renderer's envelopes, size curve and settings.

#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUSortedPointRenderNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPUSortedPointRenderNode();
    ~FwdParticleGPUSortedPointRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUSortedPointRenderNode& GetPointRenderer() { return m_node; }

protected:
    const std::vector<PropertyAnswer>& RendererAnswers() const override;

private:
    float m_visible = 1.0f;
    float m_particleSize = 1.0f;
    float m_particleXScale = 1.0f;
    float m_particleYScale = 1.0f;
    float m_particleUseAmount = 1.0f;
    int32_t m_pixelAlignOutput = 0;
    float m_particleScaleCoeffs[4] = {1, 1, 1, 1};
    float m_screenSizeLimits[2] = {0, 1};
    int32_t m_sizeLimitsInPixels = 0;
    float m_sizeRandomness = 0.0f;
    float m_scaleOverTime = 0.0f;
    int32_t m_scaleOverTimeMode = 0;
    int32_t m_scaleAlphaMode = 0;
    float m_rotation = 0.0f;
    float m_rotationRandomness = 0.0f;
    int32_t m_rotationFollowsDirection = 0;
    int32_t m_alignment = 0;
    int32_t m_renderGeometryType = 1;
    float m_blurMipLevels = 3.0f;
    int32_t m_softDepthClipping = 1;
    int32_t m_improvedSortAccuracy = 0;
    float m_motionBlurAmount = 0.0f;
    int32_t m_mipmapEnabled = 1;
    float m_dofAmount = 0.0f;
    float m_randomiseDofAmount = 0.0f;
    int32_t m_dofTextureSize = 32;
    int32_t m_useTextureAnimation = 0;
    float m_textureAnimationRate = 25.0f;
    float m_textureAnimationLoopFrame = 0.0f;
    float m_textureAnimationEndFrame = 1000.0f;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    int32_t m_textureStartFrameMode = 0;
    int32_t m_chooseFrameByBestFit = 0;
    int32_t m_lit = 1;
    int32_t m_volumetricShadows = 0;
    float m_volumetricShadowAlpha = 1.0f;
    int32_t m_castShadows = 0;
    float m_shadowParticleSize = 1.0f;
    float m_shadowParticleAlpha = 1.0f;
    int32_t m_localLightingEnabled = 0;
    float m_curvature = 1.0f;
    int32_t m_loggedFrames[2] = {1, 1}; // the frame counts last reported as out of range
    Fwd::ParticleGPUSortedPointRenderNode m_node;
};

} // namespace Tessarine::FwdFX
