#pragma once
// "SDF Emitter": a GPU particle emitter below a "Particle Root" that fills
// the object linked to its "Object Node" with particles. Its properties
// drive the embedded run-time emitter: the animatable ones through its
// envelopes, the switches and volume sides copied on every change,
// "Shader" as a replacement emission effect.

#include "fwd/particles/ParticleGPUSDFEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleGPUSDFEmitterNode : public FwdBaseNode {
public:
    FwdParticleGPUSDFEmitterNode();
    ~FwdParticleGPUSDFEmitterNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "SDF Emitter"; }

    Fwd::ParticleGPUSDFEmitterNode& GetEmitterNode() { return m_node; }

private:
    int m_respawnEnabled = 1;
    FXBase::Resource* m_shader = nullptr;
    int m_width = 64;
    int m_height = 64;
    int m_depth = 64;
    Fwd::ParticleGPUSDFEmitterNode m_node;
};

} // namespace Tessarine::FwdFX
