#pragma once
// "Primitive Emitter": a GPU particle emitter of a simple shape, placed below
// a "Particle Root". Its properties drive the embedded run-time emitter: the
// animatable ones through its envelopes, the switches and choices copied on
// every change, "Shader" as a replacement emission effect.

#include "fwd/particles/ParticleGPUPrimitiveEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleGPUPrimitiveEmitterNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdParticleGPUPrimitiveEmitterNode();
    ~FwdParticleGPUPrimitiveEmitterNode() override;

    // Base values; then the envelopes bound, the integer properties and the
    // emission effect written into the given run-time emitter (or this
    // type's own).
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Primitive Emitter"; }

    Fwd::ParticleGPUPrimitiveEmitterNode& GetEmitterNode() { return m_node; }

private:
    int m_emitterType = 0;
    int m_repeatingRandom = 1;
    int m_seed = 0;
    int m_uniformDistribution = 0;
    int m_emitOnSurface = 0;
    int m_normalDirection = 0;
    int m_respawnEnabled = 1;
    int m_colourSelectionMode = 0;
    float m_lifeCoeffs[4] = {1, 1, 1, 1};
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUPrimitiveEmitterNode m_node;
};

} // namespace Tessarine::FwdFX
