#pragma once
// "Geometry Connection Renderer": the document side of the geometry
// connection renderer. Distances, lifetime and the use amount drive its
// envelopes; "Draw Triangles" and "Use Particle Colours" are copied; the
// "Lines" group feeds its line material and "Material" its own material.
// "Render Shader" is stored only.

#include "fwd/particles/ParticleGPUMeshWrapRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUMeshWrapRenderNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPUMeshWrapRenderNode();
    ~FwdParticleGPUMeshWrapRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    Fwd::ParticleGPUMeshWrapRenderNode& GetMeshWrapRenderer() { return m_renderer; }

private:
    FXBase::Resource* m_renderShader = nullptr;
    FXBase::LineMaterialPropertyGroup m_lines;
    FXBase::MaterialPropertyGroup m_material;
    Fwd::ParticleGPUMeshWrapRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
