#pragma once
// "Screen Emitter": a GPU particle emitter below a "Particle Root" that
// gives birth on the pixels a render layer drew in the previous frame (the
// layer linked to "Render Layer", else the frame's first), placed on the
// drawn surfaces. Its properties drive the embedded run-time emitter: the
// animatable ones through its envelopes, the switches copied on every
// change, "Shader" as a replacement emission effect.

#include "fwd/particles/ParticleGPUScreenEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleGPUScreenEmitterNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdParticleGPUScreenEmitterNode();
    ~FwdParticleGPUScreenEmitterNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Copies the emission area into the run-time node.
    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Screen Emitter"; }

    Fwd::ParticleGPUScreenEmitterNode& GetEmitterNode() { return m_node; }

private:
    int m_pixelCullMode = 0;
    int m_useImageAlpha = 1;
    int m_limitEmissionsPerPixel = 0;
    // The emission area's corners (two channels each, in four-float
    // members as the rows keep them).
    float m_emissionAreaMin[4] = {0, 0, 0, 0};
    float m_emissionAreaMax[4] = {1, 1, 0, 0};
    int m_respawnEnabled = 1;
    FXBase::Resource* m_shader = nullptr;
    int m_colourSelectionMode = 0;
    Fwd::ParticleGPUScreenEmitterNode m_node;
};

} // namespace Tessarine::FwdFX
