#pragma once
// "Blob Renderer": the document side of the blob particle renderer. Its
// "Attributes" drive the embedded renderer: the shader, disc size and
// alpha, the coverage cutoff and its gain, visibility and the shadow
// flag. "Depth Sort Shader", "Texture" and "Particle Scale Coeffs" are
// kept with the document but drive nothing.

#include "fwd/particles/ParticleGPUBlobRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUBlobRenderNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPUBlobRenderNode();
    ~FwdParticleGPUBlobRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ParticleGPUBlobRenderNode& GetRenderNode() { return m_renderer; }

private:
    float m_particleSize = 1.0f;
    float m_particleScaleCoeffs[4] = {1, 1, 1, 1};
    float m_blobCutoff = 0.3f;
    float m_alphaScale = 1.0f;
    float m_visible = 1.0f;
    int32_t m_lit = 1;
    int32_t m_castShadows = 0;
    Fwd::ParticleGPUBlobRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
