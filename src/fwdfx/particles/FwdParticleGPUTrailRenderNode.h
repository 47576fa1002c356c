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

private:
    int32_t m_radialSegments = 4;
    FXBase::MaterialPropertyGroup m_material;
    Fwd::ParticleGPUTrailRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
