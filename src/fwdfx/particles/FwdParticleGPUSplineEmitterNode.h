#pragma once
// "Spline Emitter": a GPU particle emitter below a "Particle Root" that
// bears particles along the spline linked to its "Spline Node". Its
// properties drive the embedded run-time emitter: the animatable ones
// through its envelopes, "Respawn Enabled" copied on every change,
// "Shader" as a replacement emission effect.

#include "fwd/particles/ParticleGPUSplineEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleGPUSplineEmitterNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdParticleGPUSplineEmitterNode();
    ~FwdParticleGPUSplineEmitterNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Spline Emitter"; }
    bool IsSourceAvailable() const override;

    Fwd::ParticleGPUSplineEmitterNode& GetEmitterNode() { return m_node; }

private:
    int m_respawnEnabled = 1;
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUSplineEmitterNode m_node;
};

} // namespace Tessarine::FwdFX
