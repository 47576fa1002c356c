#pragma once
// Particle cache emitter: plays recorded particles back into a GPU particle
// system, from a particle cache (".pcache", streamed by ParticleCacheStream)
// or a RealFlow animation (per-particle key tracks). Particle slot i of the
// system is bound to cached particle i: dead slots are refilled from the
// cache, and the emitter's live particles are pulled each step onto the
// cached positions of the playback time, interpolated between two frames.

#include "core/system/Ref.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::TessarineResource {
class RealflowData;
}

namespace Tessarine::Fwd {

class ParticleCacheStream;

class ParticleGPUCacheEmitterNode
    : public Scenegraph::WithParameters<ParticleGPUCacheEmitterNode, ParticleGPUEmitterNode> {
public:
    static constexpr uint32_t kPrime = ParticleGPUKind::kCacheEmitter;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(ParticleGPUEmitterNode::kTypeId, kPrime);
    // Born particles live this long of a nominal life of kNominalLife.
    static constexpr float kBirthLife = 2.5f;
    static constexpr float kNominalLife = 5.0f;

    ParticleGPUCacheEmitterNode();
    ~ParticleGPUCacheEmitterNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Fills every dead slot from the cached frame of the playback time.
    void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // Pulls the emitter's particles onto the cached positions.
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;

    // Playback time in seconds at a context time.
    float GetPlaybackTime(float contextTime) const;
    // The RealFlow positions at the time into the upload buffer (w 1 for a
    // particle alive then, else all 0); true when any is alive.
    bool UploadRealflowFrame(float time);
    BaseShader* GetEffect();

    ParticleCacheStream* m_cacheStream = nullptr;                   // not owned
    TessarineResource::RealflowData* m_realflow = nullptr;          // not owned
    Scenegraph::Envelope m_playbackRate, m_playbackTimeOffset;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_currentShader = nullptr;

private:
    // Binds the cached frames of the playback time; false when they cannot
    // be had (or there is no source).
    bool BindSource(RenderContext* context, BaseShader* shader, bool emitting);
    void Dispatch(RenderContext* context, BaseShader* shader, ParticleGPUBufferSet* buffers, const char* technique);

    BaseShader* m_classEffect = nullptr; // one reference on the shared one
    Core::Ref<D3D11::StructuredBuffer> m_realflowUpload;
    uint32_t m_hasColour = 0;
};

// Listed after the emitter's; unnamed, as the node type drives them by member.
using ParticleGPUCacheEmitterParameter = Scenegraph::Parameter<ParticleGPUCacheEmitterNode>;
inline constexpr ParticleGPUCacheEmitterParameter kParticleGPUCacheEmitterNodeParameters[] = {
        {&ParticleGPUCacheEmitterNode::m_playbackRate, ""},
        {&ParticleGPUCacheEmitterNode::m_playbackTimeOffset, ""},
};
constexpr const auto& ParametersOf(const ParticleGPUCacheEmitterNode*)
{
    return kParticleGPUCacheEmitterNodeParameters;
}

} // namespace Tessarine::Fwd
