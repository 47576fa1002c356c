// Free particle slots for kernels that start new particles during a step
// (events, collisions): they come from the top of the step's respawn list,
// and the slots taken are counted in the respawn offset word, which never
// passes the list's count.
//
// In deterministic mode a kernel takes no slot itself: it notes how many
// slots each particle asks for in the ask buffer (one word a particle,
// bound only then), and the event's ranking passes give the k-th ask, in
// particle order, the k-th free slot and the k-th emit-list entry, so the
// pairing and the cut when slots or entries run out follow particle order.
#ifndef PARTICLE_RESPAWN_SLOTS_FXH
#define PARTICLE_RESPAWN_SLOTS_FXH

struct RespawnSlotElement { uint v; };
struct RespawnOffsetSlotElement { uint v; };
struct ParticleAskElement { uint v; };

StructuredBuffer<RespawnSlotElement> RespawnListBuffer : RESPAWNLISTBUFFER;
ByteAddressBuffer RespawnCountBuffer : RESPAWNCOUNTBUFFER;
RWStructuredBuffer<RespawnOffsetSlotElement> RWRespawnOffsetBuffer : RWRESPAWNOFFSETBUFFER;
RWStructuredBuffer<ParticleAskElement> RWParticleAskBuffer : RWPARTICLEASKBUFFER;

// True when slots are ranked later (an ask buffer is bound): the particle's
// asks are noted and no slot is taken now.
bool NoteSlotAsks(uint particle, uint asks)
{
    uint length, stride;
    RWParticleAskBuffer.GetDimensions(length, stride);
    if (length == 0u)
        return false;
    if (particle < length)
        RWParticleAskBuffer[particle].v = asks;
    return true;
}

// The slots left in the step's respawn list.
uint RespawnSlotCount()
{
    uint listLength, stride;
    RespawnListBuffer.GetDimensions(listLength, stride);
    return min(RespawnCountBuffer.Load(0), listLength);
}

// A free slot, or `none` when the list is used up.
uint TakeFreeSlot(uint none)
{
    uint offsets, stride;
    RWRespawnOffsetBuffer.GetDimensions(offsets, stride);
    if (offsets < 1u)
        return none;
    uint count = RespawnSlotCount();
    // A taker that finds the list used up adds nothing, so the word stays
    // at most the count.
    uint taken = RWRespawnOffsetBuffer[0].v;
    [loop] while (taken < count) {
        uint seen;
        InterlockedCompareExchange(RWRespawnOffsetBuffer[0].v, taken, taken + 1u, seen);
        if (seen == taken)
            return RespawnListBuffer[count - 1u - taken].v;
        taken = seen;
    }
    return none;
}

#endif
