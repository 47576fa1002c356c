#pragma once
// "Image Affector": the document side of the image affector. "Image" is
// an image resource or a movie (its frame picked by "Avi FPS" and "Time
// Offset"); the float "Attributes" and "Blend Weight" drive envelopes; the
// modes, flip, cull mode and thickness flag are values. "Life Effect
// Coeffs" is registered but drives nothing: the run-time curve stays flat.

#include "fwd/particles/ParticleGPUImageAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleGPUImageAffectorNode : public FwdBaseNode {
public:
    FwdParticleGPUImageAffectorNode();
    ~FwdParticleGPUImageAffectorNode() override;

    const char* GetTypeName() const override { return "Image Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUImageAffectorNode& GetAffector() { return m_node; }

private:
    FXBase::Resource* m_image = nullptr;
    int32_t m_flipImage = 0;
    float m_velocityScale = 1.0f;
    float m_spreadAngle = 0.0f;
    float m_radius = 10.0f;
    float m_innerRadius = 0.0f;
    int32_t m_mode = 1;
    int32_t m_imageSearchMode = 0;
    float m_randomness = 0.0f;
    int32_t m_useThickness = 0;
    float m_thickness = 1.0f;
    int32_t m_pixelCullMode = 0;
    float m_alphaThreshold = 0.0f;
    float m_imageColourAdaption = 0.0f;
    float m_aviFps = 25.0f;
    float m_timeOffset = 0.0f;
    float m_luminanceOffsetScale = 0.0f;
    int32_t m_blendMode = 0;
    float m_blendWeight = 1.0f;
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUImageAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
