// The emission count of an emitter's step (one thread): how many dead slots
// the emitter takes, from where in the respawn list, and the dispatch words
// of its emission pass. The including effect declares the buffers and
// constants it reads: RESPAWNCOUNTBUFFER, RWRESPAWNOFFSETBUFFER,
// RWEMISSIONCOUNTERBUFFER, EMITTERPARTICLECOUNTSBUFFER, RWCOUNTERBUFFER,
// RWDRAWCALLBUFFER, PARTICLEMATERIALINDEX, MAXSPAWNCOUNT, RESPAWNEANBLED
// and FRAMEEMISSIONCOUNT (ParticleDispatch.fxh before it).

#ifndef PARTICLE_EMISSION_COUNTER_FXH
#define PARTICLE_EMISSION_COUNTER_FXH

[numthreads(1, 1, 1)]
void IncrementEmissionCounterCS()
{
    uint respawnCount = RespawnCountBuffer.Load(0);
    uint offset = RWRespawnOffsetBuffer[0].v;
    uint emitted = RWEmissionCounterBuffer[0].v;
    uint counts, stride;
    EmitterParticleCountsBuffer.GetDimensions(counts, stride);
    uint slot = ParticleMaterialIndex & 255u;
    uint live = slot < counts ? EmitterParticleCountsBuffer[slot].v : 0u;
    uint budget = MaxSpawnCount;
    uint belowLive = budget > live ? budget - live : 0u;
    uint belowEmitted = budget > emitted ? budget - emitted : 0u;
    uint n = RespawnEnabled != 0u ? belowLive : min(belowEmitted, belowLive);
    n = min(n, FrameEmissionCount);
    // Only the dead slots the emitters before this one left over.
    n = min(n, respawnCount > offset ? respawnCount - offset : 0u);
    WRITE_FOLDED_DISPATCH(RWDrawCallBuffer, n)
    RWCounterBuffer[0].v = n;
    RWCounterBuffer[1].v = offset;
    uint previous;
    InterlockedAdd(RWRespawnOffsetBuffer[0].v, n, previous);
}

#endif
