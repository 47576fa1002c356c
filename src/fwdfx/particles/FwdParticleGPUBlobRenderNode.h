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
    Fwd::ParticleGPUBlobRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
