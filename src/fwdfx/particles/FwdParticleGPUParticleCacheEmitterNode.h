#pragma once
// "Particle Cache Emitter": the document side of the particle cache
// emitter. "Particle Cache" or "Realflow Animation" names what is played,
// "Playback Rate" and "Playback Time Offset" map the layer's time onto it,
// and the "Material" group drives the emitter's material record.

#include "fwd/particles/ParticleGPUCacheEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleGPUParticleCacheEmitterNode : public FwdBaseNode {
public:
    FwdParticleGPUParticleCacheEmitterNode();
    ~FwdParticleGPUParticleCacheEmitterNode() override;

    const char* GetTypeName() const override { return "Particle Cache Emitter"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUCacheEmitterNode& GetEmitter() { return m_node; }

private:
    FXBase::Resource* m_cache = nullptr;
    FXBase::Resource* m_realflow = nullptr;
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUCacheEmitterNode m_node;
};

} // namespace Tessarine::FwdFX
