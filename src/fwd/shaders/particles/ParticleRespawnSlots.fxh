// Free particle slots for kernels that start new particles during a step
// (events, collisions): they come from the top of the step's respawn list,
// and the slots taken are counted in the respawn offset word, which never
// passes the list's count.
#ifndef PARTICLE_RESPAWN_SLOTS_FXH
#define PARTICLE_RESPAWN_SLOTS_FXH

struct RespawnSlotElement { uint v; };
struct RespawnOffsetSlotElement { uint v; };

StructuredBuffer<RespawnSlotElement> RespawnListBuffer : RESPAWNLISTBUFFER;
ByteAddressBuffer RespawnCountBuffer : RESPAWNCOUNTBUFFER;
RWStructuredBuffer<RespawnOffsetSlotElement> RWRespawnOffsetBuffer : RWRESPAWNOFFSETBUFFER;

// A free slot, or `none` when the list is used up.
uint TakeFreeSlot(uint none)
{
    uint listLength, offsets, stride;
    RespawnListBuffer.GetDimensions(listLength, stride);
    RWRespawnOffsetBuffer.GetDimensions(offsets, stride);
    if (offsets < 1u)
        return none;
    uint count = min(RespawnCountBuffer.Load(0), listLength);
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
