/*
 * Runs a particle event on the GPU. ApplyEvent tests the time cause and the event kind on the CPU,
 * then dispatches a kernel over the particle slots that finds the affected particles. For the two
 * emitting kinds the work is bracketed: BeginEmitList borrows the list before the kernel runs, and
 * EmitFromList ranks any asks, turns the list's counter into dispatch arguments, lets the target
 * emitter emit and hands the list back. The ask list is kept in a member between those two calls,
 * so one node can have only one emission under way at a time.
 */
#include "fwd/particles/ParticleGPUEventNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUEventNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUEventNode", kParticleGPUEventNodeParameters);

} // namespace

namespace {

// Shared by the nodes of this class: each takes one reference through TakeShared in GetEffect and
// drops it in its destructor.
BaseShader* g_eventEffect = nullptr;
constexpr const char* kEventEffectFile = ParticleGPUEventNode::kEffectName;

// The kind is tested before the static_cast, so a null node or one of another kind gives null and
// callers need only test the result.
ParticleGPUEmitterNode* EventEmitterOf(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(ParticleGPUKind::kEmitter) ? static_cast<ParticleGPUEmitterNode*>(node) : nullptr;
}

// A shader that lacks the semantic is skipped silently, so one set of bind calls can serve shaders
// that declare only some of the buffers.
void EventBindRaw(BaseShader* shader, const char* semantic, D3D11::RawBuffer* buffer)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetRawBuffer(buffer);
}

} // namespace

ParticleGPUEventNode::ParticleGPUEventNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUEventNodeParameters);
    m_affectedEmitters.AddAcceptedType(ParticleGPUKind::kEmitter);
    m_targetEmitter.AddAcceptedType(ParticleGPUKind::kEmitter);
}

// The argument and count buffers free themselves through their Refs. The ask list and the shared
// effect are raw pointers and must be given back by hand.
ParticleGPUEventNode::~ParticleGPUEventNode()
{
    GiveBackAskList();
    ReleaseShared(m_classEffect, g_eventEffect);
}

int32_t ParticleGPUEventNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The returned count must match the pushes made here: two, plus whatever the base class adds
    // after them.
    out.PushBack(&m_targetEmitter);
    out.PushBack(&m_affectedEmitters);
    return 2 + Scenegraph::Node::GetNodeInputs(out);
}

BaseShader* ParticleGPUEventNode::GetEffect()
{
    // Taken on the first call, even when an override is set, and then held, so the node has at
    // most one reference to release. If creation fails the member stays null and the next call
    // tries again.
    if (!m_classEffect)
        m_classEffect =
                TakeShared(g_eventEffect, [] { return BaseShader::CreateFromEmbedded(kEventEffectFile).Detach(); });
    return m_currentShader ? m_currentShader : m_classEffect;
}

ParticleGPUEmitterNode* ParticleGPUEventNode::GetTargetEmitter()
{
    // Only link 0 is looked at. If it holds no emitter, further links are ignored and the search
    // goes on among the direct children, in order.
    if (m_targetEmitter.GetNumLinks() > 0)
        if (ParticleGPUEmitterNode* emitter = EventEmitterOf(m_targetEmitter.GetNode(0))) return emitter;
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (ParticleGPUEmitterNode* emitter = EventEmitterOf(GetChild(i))) return emitter;
    return nullptr;
}

int32_t ParticleGPUEventNode::GetEventKind()
{
    switch (m_eventKind) {
    case kChangeEmitter:
        return GetTargetEmitter() ? kChangeEmitter : kNoEvent;
    case kEmitNew:
    case kEmitNewAndKill: {
        ParticleGPUEmitterNode* target = GetTargetEmitter();
        return target && target->CanEmitFromParticles() ? m_eventKind : kNoEvent;
    }
    // No target is asked for here, so kind 3 passes through unchanged; ApplyEvent still stops
    // later when there is no target emitter.
    default:
        return m_eventKind;
    }
}

uint32_t ParticleGPUEventNode::GetEmitterMask()
{
    uint32_t mask = 0;
    // An emitter's bit is its material index modulo 32, so index 35 sets bit 3, the same bit as
    // index 3. Linked emitters count only with flag bit 0 set, while the parent emitter is added
    // without that test.
    for (uint32_t i = 0; i < m_affectedEmitters.GetNumLinks(); ++i)
        if (ParticleGPUEmitterNode* emitter = EventEmitterOf(m_affectedEmitters.GetNode(i)))
            if (emitter->m_flags & 1u) mask |= 1u << (emitter->GetMaterialIndex() & 31u); // evaluated this frame
    if (m_parentEmitter) mask |= 1u << (m_parentEmitter->GetMaterialIndex() & 31u);
    return mask ? mask : 0xFFFFFFFFu;
}

bool ParticleGPUEventNode::PassesTimeCause(float nodeTime, float layerTime)
{
    const float value = m_timeValue.GetValue();
    // This cause is a level, not a crossing: it passes on every step from the moment the value is
    // reached, and leaves m_previousTime alone.
    if (m_cause == kNodeTimeReached) return nodeTime >= value;
    if (m_cause != kLayerTime && m_cause != kEventNodeTime) return true;
    const float t = m_cause == kLayerTime ? layerTime : nodeTime;
    // Fires once per crossing; a jump back re-arms it.
    const bool crossed = m_previousTime < value && value <= t;
    // Stored whether or not the cause fired. With a value of 1.0, a step from 0.98 to 1.01 fires;
    // the next step starts at 1.01, which is no longer below 1.0, so it does not fire until time
    // has dropped below 1.0 again.
    m_previousTime = t;
    return crossed;
}

void ParticleGPUEventNode::ApplyEvent(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    // Collision events don't start here: a collision affector runs its own kernel and uses
    // BeginEmitList and EmitFromList directly.
    if (!context || !buffers || m_cause == kCollision) return;
    // Tested before the kind and the buffers, so the previous time moves on even in a step where
    // the event can't take effect. Such a crossing is used up, not kept for later.
    if (!PassesTimeCause(context->m_time, context->m_absoluteTime)) return;
    const bool timeCause = m_cause == kNodeTimeReached || m_cause == kLayerTime || m_cause == kEventNodeTime;
    // The time test is already settled on the CPU, so the kernel is told to take every particle:
    // cause 4 is sent as 255, while cause 6 stays 6.
    const uint32_t cause = timeCause ? uint32_t(kEveryParticle) : uint32_t(m_cause);

    const int32_t kind = GetEventKind();
    if (kind == kNoEvent) return;
    BaseShader* shader = GetEffect();
    ParticleGPUEmitterNode* target = GetTargetEmitter();
    if (!shader || !target || !buffers->HasParticleBuffers() || buffers->m_particleCount == 0) return;
    if (!shader->GetTechnique("RenderEvents")) return;

    namespace OC = ObjectCompute;
    OC::Bind(shader, "POSITIONLIFEBUFFER", buffers->m_positionLife);
    OC::Bind(shader, "PREVIOUSPOSITIONLIFEBUFFER", buffers->m_previousPositionLife);
    OC::Bind(shader, "VELOCITYTIMEBUFFER", buffers->m_velocityTime);
    OC::Bind(shader, "PROPERTYBUFFER", buffers->m_property);
    OC::Bind(shader, "COLOURBUFFER", buffers->m_colour);
    OC::Bind(shader, "AFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity);
    OC::Bind(shader, "RWPOSITIONLIFEBUFFER", buffers->m_positionLife);
    OC::Bind(shader, "RWVELOCITYTIMEBUFFER", buffers->m_velocityTime);
    OC::Bind(shader, "RWPROPERTYBUFFER", buffers->m_property);
    OC::Bind(shader, "RWCOLOURBUFFER", buffers->m_colour);
    OC::Bind(shader, "RWAFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity);
    OC::Bind(shader, "RESPAWNLISTBUFFER", buffers->m_respawnList);
    OC::Bind(shader, "RWRESPAWNOFFSETBUFFER", buffers->m_respawnOffsets);
    // The count buffer is asked for only when there is a respawn list for it to describe;
    // otherwise null is bound.
    EventBindRaw(shader, "RESPAWNCOUNTBUFFER", buffers->m_respawnList ? buffers->GetRespawnCountBuffer() : nullptr);
    if (D3D11::ShaderParam* p = shader->GetVariableByName("ParticleMaterialBuffer"))
        p->SetStructuredBuffer(buffers->m_materialBuffer);
    OC::BindFloat(shader, "TIMEDELTA", buffers->m_stepDelta);
    OC::BindUInt(shader, "MAXNUMPARTICLES", buffers->m_particleCount);
    OC::BindUInt(shader, "EVENTTYPE", uint32_t(kind));
    OC::BindUInt(shader, "CAUSETYPE", cause);
    OC::BindUInt(shader, "EVENTEMITTER", target->GetMaterialIndex());
    OC::BindUInt(shader, "AFFECTOREMITTERMASK", GetEmitterMask());
    FeedParameters(shader, *this, kParticleGPUEventNodeParameters);
    // This parameter feeds no semantic in the table, so FeedParameters doesn't set it. The
    // fraction is cut off, 2.9 giving 2, and zero, negative or NaN values give 0, since casting a
    // negative float to unsigned is undefined.
    const float newParticles = m_numNewParticles.GetValue();
    OC::BindUInt(shader, "NUMNEWPARTICLES", newParticles > 0.0f ? uint32_t(newParticles) : 0u);

    D3D11::StructuredBuffer* emitList = nullptr;
    if (kind == kEmitNew || kind == kEmitNewAndKill) {
        // Must come before the binds below, because it also sets m_askList. The other kinds leave
        // emitList null, and EmitFromList then returns at once.
        emitList = BeginEmitList(buffers);
        if (!emitList) return;
    }
    OC::Bind(shader, "RWCOLLISIONEMITINDEXBUFFER", emitList);
    OC::Bind(shader, "RWPARTICLEASKBUFFER", m_askList);
    {
        GpuMarker section("RenderEvents");
        OC::Run(shader, "RenderEvents", buffers->m_particleCount, context);
    }
    // Both are unbound before EmitFromList, which uses the same buffers in further passes and then
    // returns them to the cache.
    OC::Bind(shader, "RWCOLLISIONEMITINDEXBUFFER", nullptr);
    OC::Bind(shader, "RWPARTICLEASKBUFFER", nullptr);
    EmitFromList(context, buffers, emitList);
}

D3D11::StructuredBuffer* ParticleGPUEventNode::BeginEmitList(ParticleGPUBufferSet* buffers)
{
    ParticleGPUEmitterNode* target = GetTargetEmitter();
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    // Integer division: 1000 slots give 250 entries, and fewer than 4 slots give 0, in which case
    // no list is borrowed and the emitting event is dropped for this step.
    const uint32_t entries = buffers ? buffers->m_particleCount / kEmitListDivisor : 0;
    D3D11::StructuredBuffer* emitList =
            target && cache && entries > 0 ? cache->GetStructuredBuffer(entries, 8, false, true) : nullptr;
    if (!emitList) return nullptr;
    // A borrowed buffer may still hold an earlier user's counter and contents, so both are reset
    // before a kernel appends to it.
    emitList->ResetCounter();
    emitList->ClearUnorderedAccessView(0xFFFFFFFFu);
    // Returns an ask list left from a begin that was never followed by EmitFromList, so that the
    // pointer isn't overwritten while still borrowed.
    GiveBackAskList();
    if (buffers->m_deterministic) {
        m_askList = cache->GetStructuredBuffer(buffers->m_particleCount, 4, false, false);
        if (m_askList) m_askList->ClearUnorderedAccessView(0);
    }
    if (!target->GetEmissionCounter()) target->EnsureEmissionCounter();
    return emitList;
}

void ParticleGPUEventNode::EmitFromList(RenderContext* context, ParticleGPUBufferSet* buffers,
                                        D3D11::StructuredBuffer*& emitList)
{
    if (!emitList) return;
    // Ranking fills the list, so it has to finish before DispatchEventEmission copies the list's
    // counter.
    if (m_askList) RankAsks(context, buffers, emitList);
    GiveBackAskList();
    ParticleGPUEmitterNode* target = GetTargetEmitter();
    DispatchEventEmission(context, emitList);
    // Without arguments nothing is emitted, but the list is still returned below, so a failed step
    // doesn't keep it from the cache.
    if (m_arguments && target) target->EmitFromParticles(context, buffers, emitList, m_arguments);
    ShadowMapResources::GiveBack(emitList);
}

void ParticleGPUEventNode::GiveBackAskList()
{
    ShadowMapResources::GiveBack(m_askList);
    m_askList = nullptr;
}

void ParticleGPUEventNode::RankAsks(RenderContext* context, ParticleGPUBufferSet* buffers,
                                    D3D11::StructuredBuffer* emitList)
{
    namespace OC = ObjectCompute;
    BaseShader* shader = GetEffect();
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!shader || !cache || !buffers || !context) return;
    // All three techniques are checked before anything is borrowed or run, so the ranking is done
    // whole or not at all.
    for (const char* technique : {"SumAsks", "GenerateAskOffsets", "AssignRankedSlots"})
        if (!OC::HasTechnique(shader, technique)) return;
    // One sum a bucket of 64 particles, then the first slot and the count.
    const uint32_t buckets = (buffers->m_particleCount + 63) / 64;
    D3D11::StructuredBuffer* sums = cache->GetStructuredBuffer(buckets + 2, 4, false, false);
    if (!sums) return;
    GpuMarker section("RankEventAsks");
    sums->ClearUnorderedAccessView(0);
    OC::Bind(shader, "RWPARTICLEASKBUFFER", m_askList);
    OC::Bind(shader, "RWASKSUMBUFFER", sums);
    // Bound afresh because a collision event arrives here without ApplyEvent having set anything
    // on this shader.
    OC::Bind(shader, "RESPAWNLISTBUFFER", buffers->m_respawnList);
    OC::Bind(shader, "RWRESPAWNOFFSETBUFFER", buffers->m_respawnOffsets);
    EventBindRaw(shader, "RESPAWNCOUNTBUFFER", buffers->m_respawnList ? buffers->GetRespawnCountBuffer() : nullptr);
    OC::BindUInt(shader, "MAXNUMPARTICLES", buffers->m_particleCount);
    OC::Bind(shader, "RWCOLLISIONEMITINDEXBUFFER", emitList);
    // The order matters: the sums per bucket come first, the offsets are built from them, and only
    // then can each particle find its own slots in particle order.
    OC::Run(shader, "SumAsks", buckets, context);
    OC::Run(shader, "GenerateAskOffsets", 1, context);
    OC::Run(shader, "AssignRankedSlots", buffers->m_particleCount, context);
    OC::Bind(shader, "RWCOLLISIONEMITINDEXBUFFER", nullptr);
    OC::Bind(shader, "RWPARTICLEASKBUFFER", nullptr);
    OC::Bind(shader, "RWASKSUMBUFFER", nullptr);
    ShadowMapResources::GiveBack(sums);
}

void ParticleGPUEventNode::DispatchEventEmission(RenderContext* context, D3D11::StructuredBuffer* emitList)
{
    BaseShader* shader = GetEffect();
    if (!shader || !emitList || !shader->GetTechnique("GenerateRespawnListDispatchCall")) return;
    if (!m_arguments) {
        // Kept in a local until Create succeeds, so the member is either null or usable and a
        // failure is retried on the next call. The count buffer below follows the same pattern.
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) return;
        m_arguments = arguments;
    }
    if (!m_emitCount) {
        Core::Ref<D3D11::RawBuffer> count(new D3D11::RawBuffer());
        if (!count->Create(16, true, false)) return;
        m_emitCount = count;
    }
    // A structured buffer's counter is hidden from ordinary reads, so it is copied into a raw
    // buffer that the kernel can load. The copy must come after the last pass that appends to the
    // list.
    emitList->CopyCountTo(m_emitCount);
    ObjectCompute::Bind(shader, "RWCOLLISIONEMITINDEXBUFFER", emitList);
    EventBindRaw(shader, "RWCOLLISIONEMITCOUNTBUFFER", m_emitCount);
    ObjectCompute::Bind(shader, "RWDRAWCALLBUFFER", m_arguments->GetTwin());
    if (shader->SetTechnique(shader->GetTechnique("GenerateRespawnListDispatchCall"))) {
        // One group is enough, as the pass only works out a single set of dispatch arguments.
        shader->DispatchAllPasses(*context, 1, 1, 1);
        ParticleGPUEmitterNode::UnbindUnorderedViews();
    }
    ObjectCompute::Bind(shader, "RWDRAWCALLBUFFER", nullptr);
    ObjectCompute::Bind(shader, "RWCOLLISIONEMITINDEXBUFFER", nullptr);
    // Called after the dispatch has written the arguments and their buffer has been unbound as an
    // output.
    m_arguments->UpdateCountBuffer();
}

} // namespace Tessarine::Fwd
