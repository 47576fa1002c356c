#pragma once
// "Trail Renderer": the document side of the trail renderer. "Rendering"
// holds how trails are drawn (blend mode, primitive type, thickness,
// softness, luminance, shadows, sorting, shader), "Trail Properties" how
// the rings grow and fade, and "Material" the material of extruded trails.
// Older documents keep both groups under "Attributes" and call "Primitive
// Type" "Thick Lines".

#include "fwd/particles/ParticleGPUTrailRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUTrailRenderNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPUTrailRenderNode();
    ~FwdParticleGPUTrailRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    Fwd::ParticleGPUTrailRenderNode& GetTrailRenderer() { return m_renderer; }

protected:
    const std::vector<PropertyAnswer>& RendererAnswers() const override;

private:
    int32_t m_primitiveType = 1;
    float m_lineThickness = 1.0f;
    float m_thicknessRandomness = 0.0f;
    float m_lineSoftness = 1.0f;
    float m_luminance = 1.0f;
    float m_trailLuminanceRandomness = 0.0f;
    float m_trailSortKey = 0.0f;
    int32_t m_castShadows = 0;
    int32_t m_sort = 0;
    float m_timeSpacing = 0.0f;
    int32_t m_fadeMode = 0;
    float m_trailDecay = 0.5f;
    float m_trailFadeLength = 2.0f;
    float m_trailFadeAge = 2.0f;
    float m_trailFadeRange = 0.2f;
    int32_t m_trailVertices = 32;
    float m_particleUseAmount = 1.0f;
    int32_t m_radialSegments = 4;
    FXBase::MaterialPropertyGroup m_material;
    Fwd::ParticleGPUTrailRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
