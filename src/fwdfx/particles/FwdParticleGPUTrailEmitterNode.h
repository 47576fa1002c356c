#pragma once
// "Trail Emitter": a GPU particle emitter below a "Particle Root" that
// leaves trails behind the particles of the emitter or system linked to its
// "Source Particle Node". Its properties drive the embedded run-time
// emitter: the animatable ones through its envelopes, the switches copied
// on every change, "Shader" as a replacement emission effect.

#include "fwd/particles/ParticleGPUTrailEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleGPUTrailEmitterNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdParticleGPUTrailEmitterNode();
    ~FwdParticleGPUTrailEmitterNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Copies the life coefficients into the run-time node.
    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Trail Emitter"; }

    Fwd::ParticleGPUTrailEmitterNode& GetEmitterNode() { return m_node; }

private:
    int m_useParentParticleCount = 0;
    int m_respawnEnabled = 1;
    float m_lifeCoeffs[4] = {1, 1, 1, 1};
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUTrailEmitterNode m_node;
};

} // namespace Tessarine::FwdFX
