#pragma once
// "Mesh Renderer": the document side of the particle mesh renderer. Object
// nodes below it (or linked to its "Object Node" input) are drawn once per
// live particle. Its "Attributes" set the size and its randomisation, the
// rotation ("Rotation Mode": none, motion direction, normal) and whether
// each copy takes its particle's colour; the two coefficient curves reach
// the renderer every frame.

#include "fwd/particles/ParticleGPUMeshRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUMeshRenderNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPUMeshRenderNode();
    ~FwdParticleGPUMeshRenderNode() override;

    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ParticleGPUMeshRenderNode& GetMeshRenderer() { return m_renderer; }

private:
    float m_particleScaleCoeffs[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_sizeRandomisationCoeffs[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Fwd::ParticleGPUMeshRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
