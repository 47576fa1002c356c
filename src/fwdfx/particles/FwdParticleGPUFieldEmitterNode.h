#pragma once
// "Field Emitter": a GPU particle emitter below a "Particle Root" that
// gives birth where the density of the field linked to its "Field Source"
// changes, and moves its particles with the field's velocity. Its
// properties drive the embedded run-time emitter.

#include "fwd/particles/ParticleGPUFieldEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleGPUFieldEmitterNode : public FwdBaseNode {
public:
    FwdParticleGPUFieldEmitterNode();
    ~FwdParticleGPUFieldEmitterNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Field Emitter"; }

    Fwd::ParticleGPUFieldEmitterNode& GetEmitterNode() { return m_node; }

private:
    int m_respawnEnabled = 1;
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUFieldEmitterNode m_node;
};

} // namespace Tessarine::FwdFX
