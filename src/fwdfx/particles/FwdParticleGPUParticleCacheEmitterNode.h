#pragma once
// "Particle Cache Emitter": the document side of the particle cache
// emitter. "Particle Cache" or "Realflow Animation" names what is played,
// "Playback Rate" and "Playback Time Offset" map the layer's time onto it,
// and the "Material" group drives the emitter's material record.

#include "fwd/particles/ParticleGPUCacheEmitterNode.h"
#include "fwdfx/particles/FwdParticleEmitterTypeOf.h"

namespace Tessarine::FwdFX {

struct CacheEmitterValues : ParticleEmitterValues {
    FXBase::Resource* m_cache = nullptr;
    FXBase::Resource* m_realflow = nullptr;
};

// A class of its own: the cache resource it keeps and opens in its own apply step.
class FwdParticleGPUParticleCacheEmitterNode
    : public ParticleEmitterTypeOf<FwdParticleGPUParticleCacheEmitterNode, Fwd::ParticleGPUCacheEmitterNode,
                                   CacheEmitterValues> {
public:
    using E = Fwd::ParticleGPUCacheEmitterNode;
    using V = CacheEmitterValues;
    static constexpr const char* kClassId = "3789328F-65CC-4B07-A5F5-8B046D67E57D";
    // A played cache has no respawn switch; the shader replaces the emitter's current effect.
    static constexpr ParticleEmitterShape kShape{.m_respawn = false};
    static constexpr auto kShaderSlot = &E::m_currentShader;
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kParticleCacheTypes[] = {"D963B38A-D37E-49F0-AACF-FC3C047FF29A", nullptr};
    static constexpr const char* kRealflowTypes[] = {"442AF980-738F-4E3D-8601-B47D850A7BBD", nullptr};
    static constexpr Row kEmitterRows[] = {
            Row{kAttributes, "Particle Cache", "0"}.Keeps(&V::m_cache).Accepts(kParticleCacheTypes),
            Row{kAttributes, "Realflow Animation", "0"}.Keeps(&V::m_realflow).Accepts(kRealflowTypes),
            Row::Of(kAttributes, Fwd::kParticleGPUEmitterNodeParametersOf<E>.m_rows, &E::m_maxParticleCount)
                    .Default("30000"),
            Row{kAttributes, "Playback Rate", "1"}.Drives(&E::m_playbackRate),
            Row{kAttributes, "Playback Time Offset", "0"}.Drives(&E::m_playbackTimeOffset),
            EmitterShaderRow<Row>(kAttributes, &V::m_shader),
    };

    // The shared values, then the played cache or animation.
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    E& GetEmitter() { return m_node; }
};

} // namespace Tessarine::FwdFX
