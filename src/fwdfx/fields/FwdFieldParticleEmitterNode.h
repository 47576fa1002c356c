#pragma once
// "Particle Emitter" (Fields::Emitters): the node type of the field particle
// emitter. It owns one Fwd::FieldParticleEmitterNode and drives both the
// emitter (intensity, velocity scale, velocity output, emit once) and the
// point renderer the emitter draws with (effects, sprite texture, size,
// alpha, randomness, texture animation, flags and blend mode).

#include "fwd/fields/FieldParticleEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldParticleEmitterNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdFieldParticleEmitterNode();
    ~FwdFieldParticleEmitterNode() override;

    const char* GetTypeName() const override { return "Field Particle Emitter"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::FieldParticleEmitterNode& GetEmitterNode() { return m_node; }

private:
    Fwd::FieldParticleEmitterNode m_node;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_depthSortShader = nullptr;
    FXBase::Resource* m_texture = nullptr;
    int32_t m_outputVelocities = 1;
    float m_intensityScale = 1.0f;
    float m_velocityScale = 5.0f;
    float m_particleSize = 0.5f;
    float m_particleXScale = 1.0f;
    float m_particleYScale = 1.0f;
    float m_particleScaleCoeffs[4] = {1, 1, 1, 1};
    float m_particleAlpha = 0.2f;
    float m_visible = 1.0f;
    float m_blurMipLevels = 3.0f;
    float m_sizeRandomness = 0.0f;
    float m_rotationRandomness = 0.0f;
    float m_luminanceRandomness = 0.0f;
    float m_screenSizeLimits[2] = {0, 1};
    float m_motionBlurAmount = 0.0f;
    int32_t m_useTextureAnimation = 0;
    float m_textureAnimationRate = 25.0f;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    int32_t m_textureStartFrameMode = 0;
    int32_t m_lit = 1;
    int32_t m_castShadows = 0;
    int32_t m_sortParticles = 1;
    int32_t m_blendMode = 0;
    int32_t m_mipmapEnabled = 1;
    int32_t m_emitOnce = 0;
};

} // namespace Tessarine::FwdFX
