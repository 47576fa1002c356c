/*
 * Plays recorded particle motion back into the live particle buffers through a compute shader. The
 * source is either a cache stream, whose two neighbouring frames the shader blends, or keyed
 * tracks that are evaluated on the CPU and uploaded. Emit and ApplyAffector follow the same path,
 * binding the source and then dispatching a technique under the node's world matrix. Emit
 * refreshes the uploaded positions and the colour flag, and ApplyAffector reuses them, so within a
 * step emission has to come first.
 */
#include "fwd/particles/ParticleGPUCacheEmitterNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleCacheStream.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "resource/RealflowData.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_particleGPUCacheEmitterParametersListed =
        Scenegraph::ListParameterTable("ParticleGPUCacheEmitterNode", kParticleGPUCacheEmitterNodeParameters);

BaseShader* g_cacheEmitterEffect = nullptr;
constexpr const char* kCacheEmitterEffectFile = "ParticleCacheEmitterShader.fx";

} // namespace

ParticleGPUCacheEmitterNode::ParticleGPUCacheEmitterNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUCacheEmitterNodeParameters);
}

// Gives up this node's hold on the shared effect; m_currentShader is not released here.
ParticleGPUCacheEmitterNode::~ParticleGPUCacheEmitterNode() { ReleaseShared(m_classEffect, g_cacheEmitterEffect); }

// A shader set from outside wins. Otherwise the class effect is taken on first use and kept, and
// the result is null while there is no device.
BaseShader* ParticleGPUCacheEmitterNode::GetEffect()
{
    if (m_currentShader) return m_currentShader;
    if (!m_classEffect && D3D11::RenderDevice::GetInstance())
        m_classEffect = TakeShared(g_cacheEmitterEffect,
                                   [] { return BaseShader::CreateFromEmbedded(kCacheEmitterEffectFile).Detach(); });
    return m_classEffect;
}

// With a rate of 2 and an offset of 0.5, context time 3 plays source time 6.5. A rate of 0 freezes
// playback at the offset, and a negative one runs it backwards.
float ParticleGPUCacheEmitterNode::GetPlaybackTime(float contextTime) const
{
    return m_playbackRate.GetValue() * contextTime + m_playbackTimeOffset.GetValue();
}

// Returns true when at least one track has a particle at this time. There is one element per
// track, so a particle keeps its index for the whole recording.
bool ParticleGPUCacheEmitterNode::UploadRealflowFrame(float time)
{
    if (!m_realflow) return false;
    const uint32_t count = uint32_t(std::max(m_realflow->GetNumTracks(), 0));
    if (count == 0) return false;
    // A structured buffer cannot be resized, so a different track count needs a new one.
    if (m_realflowUpload && m_realflowUpload->GetElementCount() != count) m_realflowUpload = nullptr;
    if (!m_realflowUpload) {
        Core::Ref<D3D11::StructuredBuffer> upload(new D3D11::StructuredBuffer());
        if (!upload->Create(count, 16, true, false, nullptr)) return false;
        m_realflowUpload = upload;
    }
    auto* elements = static_cast<float*>(m_realflowUpload->Lock());
    if (!elements) return false;
    bool alive = false;
    for (uint32_t j = 0; j < count; ++j) {
        float* e = elements + 4 * j;
        // Cleared before the checks below, so a skipped track reads as w = 0, which means no
        // particle, and not as leftover memory.
        std::fill(e, e + 4, 0.0f);
        const TessarineResource::RealflowTrack& track = m_realflow->m_tracks[j];
        if (!track.m_keys || track.m_numKeys <= 0) continue;
        const int32_t last = track.m_numKeys - 1;
        // Past the final key the last index is used directly; the clamp keeps the search result
        // within the key array.
        const int32_t k = time > track.m_keys[last].m_time
                                  ? last
                                  : std::clamp(TessarineResource::RealflowData::FindKey(track.m_keys, time, last), 0, last);
        // A particle lives strictly before its last key. With keys ending at 2.0, time 1.9 is
        // evaluated while 2.0 counts as gone. The key found must also be marked valid, which
        // allows gaps within a track.
        if (!track.m_keys[k].m_valid || !(track.m_keys[last].m_time > time)) continue;
        const Core::Vector3 p = TessarineResource::RealflowData::Evaluate(track.m_keys, track.m_numKeys, time);
        e[0] = p.x;
        e[1] = p.y;
        e[2] = p.z;
        e[3] = 1.0f;
        alive = true;
    }
    m_realflowUpload->Unlock();
    return alive;
}

// The stream takes precedence when both sources are set. The emitting flag separates the call that
// refreshes shared state from the one that reuses it. False means there is nothing to play at this
// time, and Emit then skips its dispatch.
bool ParticleGPUCacheEmitterNode::BindSource(RenderContext* context, BaseShader* shader, bool emitting)
{
    const float t = GetPlaybackTime(context->m_time);
    if (m_cacheStream) {
        uint32_t a = 0, b = 0;
        float lerp = 0.0f;
        if (!ParticleCacheStream::FramesAt(t, m_cacheStream->GetFrameCount(), a, b, lerp)) return false;
        // Both frames have to be available before anything is bound; a negative slot means the
        // frame could not be had, and the step is skipped.
        const int32_t slotA = m_cacheStream->Fetch(a);
        if (slotA < 0) return false;
        const int32_t slotB = m_cacheStream->Fetch(b);
        if (slotB < 0) return false;
        // Requested during emission only, so the affector call of the same step does not ask
        // again.
        if (emitting) m_cacheStream->Prefetch(a, 4);
        ParticleCacheSlot* first = m_cacheStream->GetSlot(slotA);
        ParticleCacheSlot* second = m_cacheStream->GetSlot(slotB);
        if (!first || !second || !first->GetPositionBuffer()) return false;
        ObjectCompute::Bind(shader, "CACHEDPOSITIONBUFFER", first->GetPositionBuffer());
        ObjectCompute::Bind(shader, "CACHEDCOLOURBUFFER", first->GetColourBuffer());
        ObjectCompute::Bind(shader, "CACHEDPOSITIONBUFFER2", second->GetPositionBuffer());
        ObjectCompute::Bind(shader, "CACHEDCOLOURBUFFER2", second->GetColourBuffer());
        // Colour is blended between the two frames, so it is used only when both carry it. The
        // affector call keeps the value found at emission.
        if (emitting) m_hasColour = first->GetColourBuffer() && second->GetColourBuffer() ? 1u : 0u;
        ObjectCompute::BindUInt(shader, "HASCOLOURBUFFER", m_hasColour);
        ObjectCompute::BindUInt(shader, "CACHEDEXISTENCE", 0u);
        ObjectCompute::BindFloat(shader, "FRAMELERP", lerp);
        return true;
    }
    if (m_realflow) {
        // Outside emission no tracks are evaluated: the buffer filled by the last emission is
        // bound again, and its mere existence counts as success.
        const bool alive = emitting ? UploadRealflowFrame(t) : m_realflowUpload.Get() != nullptr;
        ObjectCompute::Bind(shader, "CACHEDPOSITIONBUFFER", m_realflowUpload);
        // The same buffer serves as both frames with a blend of 0, since the tracks were already
        // interpolated for the exact time on the CPU.
        ObjectCompute::Bind(shader, "CACHEDPOSITIONBUFFER2", m_realflowUpload);
        ObjectCompute::Bind(shader, "CACHEDCOLOURBUFFER", nullptr);
        ObjectCompute::Bind(shader, "CACHEDCOLOURBUFFER2", nullptr);
        m_hasColour = 0;
        ObjectCompute::BindUInt(shader, "HASCOLOURBUFFER", 0u);
        // w marks the particles that exist at the time.
        ObjectCompute::BindUInt(shader, "CACHEDEXISTENCE", 1u);
        ObjectCompute::BindFloat(shader, "FRAMELERP", 0.0f);
        return alive;
    }
    return false;
}

// Expects BindSource to have set the source buffers on this shader. Both techniques share one set
// of output bindings, and an unknown technique leaves the particles untouched.
void ParticleGPUCacheEmitterNode::Dispatch(RenderContext* context, BaseShader* shader, ParticleGPUBufferSet* buffers,
                                           const char* technique)
{
    if (!shader->SetTechnique(shader->GetTechnique(technique))) return;
    ObjectCompute::BindUInt(shader, "PARTICLEMATERIALINDEX", m_materialIndex);
    const struct {
        const char* m_semantic;
        D3D11::StructuredBuffer* m_buffer;
    } bindings[] = {
        {"RWPOSITIONLIFEBUFFER", buffers->m_positionLife},
        {"RWEMISSIONPOSITIONBUFFER", buffers->m_emissionPosition},
        {"RWVELOCITYTIMEBUFFER", buffers->m_velocityTime},
        {"RWPROPERTYBUFFER", buffers->m_property},
        {"RWCOLOURBUFFER", buffers->m_colour},
        {"RWPARTICLENORMALBUFFER", buffers->m_particleNormal},
        {"RWAFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity},
    };
    for (const auto& b : bindings) ObjectCompute::Bind(shader, b.m_semantic, b.m_buffer);
    ObjectCompute::BindFloat(shader, "TIMEDELTA", buffers->m_stepDelta);
    ObjectCompute::BindUInt(shader, "NUMPARTICLES", buffers->m_particleCount);
    DispatchOverParticles(context, shader, buffers->m_particleCount);
    // Direct3D will not let a buffer be read while it is still bound for writing, so the outputs
    // are detached before later passes use them.
    UnbindUnorderedViews();
}

// EndEmissionStep runs even when no source could be bound, because the context's world matrix has
// been swapped by then and must be put back.
void ParticleGPUCacheEmitterNode::Emit(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* shader = GetEffect();
    if (!shader || !context || !buffers || !buffers->HasParticleBuffers()) return;
    const Core::Matrix44 saved = SwapContextWorld(context, m_worldMatrix);
    if (BindSource(context, shader, true)) Dispatch(context, shader, buffers, "RenderEmitter");
    EndEmissionStep(context, saved);
}

void ParticleGPUCacheEmitterNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    // Below 0.05 the emitter counts as inactive and leaves the affector velocities as they are.
    if (m_emitterActive.GetValue() < 0.05f) return;
    BaseShader* shader = GetEffect();
    if (!shader || !context || !buffers || !buffers->HasParticleBuffers()) return;
    // Checked before the world matrix is swapped, so this return has nothing to restore.
    if (!m_cacheStream && !m_realflow) return;
    const Core::Matrix44 saved = SwapContextWorld(context, m_worldMatrix);
    if (BindSource(context, shader, false) || m_realflow)
        Dispatch(context, shader, buffers, "GenerateAffectorVelocities");
    EndEmissionStep(context, saved);
}

} // namespace Tessarine::Fwd
