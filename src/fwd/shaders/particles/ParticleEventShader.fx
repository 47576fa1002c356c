// Particle events: one thread per particle slot tests the event's cause on
// the live particles of the affected emitters and applies the event: the
// particle changes emitter, or pairs of (free slot, source particle) are
// listed for the target emitter's emission from particles (the source may
// die). A second technique turns the list's counter into dispatch words.
//
// Free slots come from the step's respawn list (ParticleRespawnSlots.fxh).
// Every index read from a buffer is bounded before use.

#include "ShaderSharedStructures.h"
#include "ParticleRespawnSlots.fxh"

uint AffectorEmitterMask : AFFECTOREMITTERMASK;
uint CauseType : CAUSETYPE;
uint EventType : EVENTTYPE;
uint EventEmitter : EVENTEMITTER;
uint MaxNumParticles : MAXNUMPARTICLES;
uint NumNewParticles : NUMNEWPARTICLES;
float TimeDelta : TIMEDELTA;
float Probability : PROBABILITY;
float TimeValue : TIMEVALUE;
float ParticleLifeValue : PARTICLELIFEVALUE;
float TriggerValue : TRIGGERVALUE;

struct EventVelocityTimeElement { float4 v; };
struct EventAffectorVelocityElement { float4 v; };
struct EventPositionLifeElement { float4 v; };
struct EventEmitEntry { uint2 v; }; // (free slot to fill, source particle)
struct EventDrawCallElement { uint v; };

StructuredBuffer<EventVelocityTimeElement> VelocityTimeBuffer : VELOCITYTIMEBUFFER;
StructuredBuffer<EventAffectorVelocityElement> AffectorVelocityBuffer : AFFECTORVELOCITYBUFFER;
RWStructuredBuffer<EventPositionLifeElement> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
RWStructuredBuffer<ParticlePropertiesElement> RWPropertyBuffer : RWPROPERTYBUFFER;
RWStructuredBuffer<EventEmitEntry> RWCollisionEmitIndexBuffer : RWCOLLISIONEMITINDEXBUFFER;
// The emit list's counter copied out; only read, under the semantic
// replacement effects bind.
ByteAddressBuffer CollisionEmitCountBuffer : RWCOLLISIONEMITCOUNTBUFFER;
RWStructuredBuffer<EventDrawCallElement> RWDrawCallBuffer : RWDRAWCALLBUFFER;

#define EVENT_CHANGE_EMITTER 1u
#define EVENT_EMIT_NEW 2u
#define EVENT_EMIT_NEW_AND_KILL 4u
#define CAUSE_EVERY_PARTICLE 255u

uint EventHash(uint h)
{
    h = h ^ (h << 13);
    return h * (h * h * 15731u + 789221u) + 1376312589u;
}

bool CauseFires(uint i, float life, float span)
{
    float dt = TimeDelta;
    if (CauseType == 1u) {
        float age = 1.0 - saturate(life / span);
        float before = 1.0 - saturate((life + dt) / span);
        return age >= ParticleLifeValue && before < ParticleLifeValue;
    }
    if (CauseType == 2u)
        return span - life >= TimeValue && span - (life + dt) < TimeValue;
    if (CauseType == 6u) {
        uint n, s;
        AffectorVelocityBuffer.GetDimensions(n, s);
        float3 push = i < n ? AffectorVelocityBuffer[i].v.xyz : float3(0.0, 0.0, 0.0);
        return length(VelocityTimeBuffer[i].v.xyz) + length(push) > ParticleLifeValue;
    }
    if (CauseType == 7u)
        return TriggerValue > 0.5;
    return CauseType == CAUSE_EVERY_PARTICLE;
}

[numthreads(64, 1, 1)]
void RenderEventsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint n, s;
    uint count = MaxNumParticles;
    RWPositionLifeBuffer.GetDimensions(n, s);
    count = min(count, n);
    RWPropertyBuffer.GetDimensions(n, s);
    count = min(count, n);
    VelocityTimeBuffer.GetDimensions(n, s);
    count = min(count, n);
    if (i >= count)
        return;

    ParticlePropertiesElement property = RWPropertyBuffer[i];
    uint m = property.m_materialIndex;
    float life = RWPositionLifeBuffer[i].v.w;
    float span = VelocityTimeBuffer[i].v.w;
    float r = float(EventHash(property.m_spawnCount * 1000u + i) & 0x7FFFFFFFu) * (1.0 / 2147483648.0);
    if (((1u << (m & 31u)) & AffectorEmitterMask) == 0u || !(life > 0.0) || !(r < Probability) || (m & 255u) == 0u)
        return;
    if (!CauseFires(i, life, span))
        return;

    if (EventType == EVENT_CHANGE_EMITTER) {
        RWPropertyBuffer[i].m_materialIndex = (m & ~255u) | (EventEmitter & 255u);
        return;
    }
    if ((EventType != EVENT_EMIT_NEW && EventType != EVENT_EMIT_NEW_AND_KILL) || m == EventEmitter)
        return;
    uint entries;
    RWCollisionEmitIndexBuffer.GetDimensions(entries, s);
    uint asks = NoteSlotAsks(i, NumNewParticles) ? 0u : NumNewParticles;
    for (uint k = 0u; k < asks; ++k) {
        uint slot = TakeFreeSlot(MaxNumParticles);
        if (slot >= MaxNumParticles)
            break;
        if (slot == 0u)
            continue;
        uint entry = RWCollisionEmitIndexBuffer.IncrementCounter();
        if (entry < entries)
            RWCollisionEmitIndexBuffer[entry].v = uint2(slot, i);
    }
    if (EventType == EVENT_EMIT_NEW_AND_KILL) {
        float4 pl = RWPositionLifeBuffer[i].v;
        RWPositionLifeBuffer[i].v = float4(pl.xyz, -1.0);
    }
}

// Dispatch words for the emission: ceil(count / 64) groups of the list.
[numthreads(1, 1, 1)]
void GenerateRespawnListDispatchCallCS()
{
    uint entries, stride;
    RWCollisionEmitIndexBuffer.GetDimensions(entries, stride);
    uint listed = min(CollisionEmitCountBuffer.Load(0), entries);
    RWDrawCallBuffer[0].v = (listed + 63u) / 64u;
    RWDrawCallBuffer[1].v = 1u;
    RWDrawCallBuffer[2].v = 1u;
    RWDrawCallBuffer[3].v = 0u;
}

// ---- deterministic mode: the noted asks ranked in particle order. The
// sum buffer holds one word per 64 particles, then the first slot taken
// and the number of asks served.

struct EventAskSumElement { uint v; };
RWStructuredBuffer<EventAskSumElement> RWAskSumBuffer : RWASKSUMBUFFER;

uint EventAskAdd(uint a, uint b)
{
    return a + min(b, 0xFFFFFFFFu - a);
}

uint EventAskedParticles()
{
    uint n, s;
    RWParticleAskBuffer.GetDimensions(n, s);
    return min(n, MaxNumParticles);
}

uint EventAskBuckets()
{
    uint n, s;
    RWAskSumBuffer.GetDimensions(n, s);
    return min(n > 2u ? n - 2u : 0u, (EventAskedParticles() + 63u) / 64u);
}

// One thread a bucket of 64 particles: the bucket's asks.
[numthreads(64, 1, 1)]
void SumAsksCS(uint3 id : SV_DispatchThreadID)
{
    uint b = id.x;
    if (b >= EventAskBuckets())
        return;
    uint end = min(b * 64u + 64u, EventAskedParticles());
    uint sum = 0u;
    for (uint p = b * 64u; p < end; ++p)
        sum = EventAskAdd(sum, RWParticleAskBuffer[p].v);
    RWAskSumBuffer[b].v = sum;
}

// One thread: the bucket sums become the asks before each bucket; the asks
// served stop at the free slots and the list's entries, and the slots they
// take are counted in the respawn offset word.
[numthreads(1, 1, 1)]
void GenerateAskOffsetsCS()
{
    uint buckets = EventAskBuckets();
    uint sums, offsets, entries, s;
    RWAskSumBuffer.GetDimensions(sums, s);
    RWRespawnOffsetBuffer.GetDimensions(offsets, s);
    RWCollisionEmitIndexBuffer.GetDimensions(entries, s);
    if (sums < 2u)
        return;
    uint total = 0u;
    for (uint b = 0u; b < buckets; ++b) {
        uint sum = RWAskSumBuffer[b].v;
        RWAskSumBuffer[b].v = total;
        total = EventAskAdd(total, sum);
    }
    uint taken = offsets > 0u ? RWRespawnOffsetBuffer[0].v : 0u;
    uint count = RespawnSlotCount();
    uint served = offsets > 0u ? min(total, min(entries, count > taken ? count - taken : 0u)) : 0u;
    RWAskSumBuffer[sums - 2u].v = taken;
    RWAskSumBuffer[sums - 1u].v = served;
    if (offsets > 0u)
        RWRespawnOffsetBuffer[0].v = taken + served;
}

// One thread a particle: its asks take the entries from their rank on, each
// with the free slot of the same rank (slot 0 stays empty, as when slots
// are taken one by one).
[numthreads(64, 1, 1)]
void AssignRankedSlotsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint sums, s;
    RWAskSumBuffer.GetDimensions(sums, s);
    if (i >= EventAskedParticles() || i / 64u >= EventAskBuckets() || sums < 2u)
        return;
    uint asks = RWParticleAskBuffer[i].v;
    if (asks == 0u)
        return;
    uint rank = RWAskSumBuffer[i / 64u].v;
    for (uint p = i & ~63u; p < i; ++p)
        rank = EventAskAdd(rank, RWParticleAskBuffer[p].v);
    uint taken = RWAskSumBuffer[sums - 2u].v;
    uint served = RWAskSumBuffer[sums - 1u].v;
    uint count = RespawnSlotCount();
    for (uint k = 0u; k < asks && rank < served; ++k, ++rank) {
        // rank < served keeps taken + rank below the count.
        uint slot = RespawnListBuffer[count - 1u - (taken + rank)].v;
        RWCollisionEmitIndexBuffer.IncrementCounter();
        if (slot > 0u && slot < MaxNumParticles)
            RWCollisionEmitIndexBuffer[rank].v = uint2(slot, i);
    }
}

#define EVENT_COMPUTE_TECHNIQUE(name) technique11 name { pass p0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
EVENT_COMPUTE_TECHNIQUE(RenderEvents)
EVENT_COMPUTE_TECHNIQUE(GenerateRespawnListDispatchCall)
EVENT_COMPUTE_TECHNIQUE(SumAsks)
EVENT_COMPUTE_TECHNIQUE(GenerateAskOffsets)
EVENT_COMPUTE_TECHNIQUE(AssignRankedSlots)
