// The GPU particle system's own passes: integration of one step, the
// respawn list and its dispatch words, the per-emitter offsets and particle
// lists, the deterministic ordering of the respawn list, shading and its
// smoothing, and interpolation between fixed-rate steps.
//
// Per-particle passes run groups of 64 threads; a dispatch of more than
// 65,535 groups is folded into rows, so particle i = (group row x
// DispatchGroupCount + group column) x 64 + thread. The respawn list's
// dispatch words are folded the same way on the GPU (ParticleDispatch.fxh). Every pass stops at
// NumParticles and at the length of each buffer it touches, and every index
// it takes from a buffer (material records, emitter counts, respawn entries)
// is bounded before use: OpenGL does not drop out-of-range writes.
//
// Colours, shaded colours and displacements are four half floats in two
// words: x (red) in the low and z (blue) in the high half of the first
// word, y (green) in the low and w (alpha) in the high half of the second.
//
// Each buffer has an element type of its own: buffers that share one type
// would share one block declaration in the GLSL the effect becomes.

#include "ShaderSharedStructures.h"
#include "ParticleDispatch.fxh"

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

cbuffer ParticleUpdateConstants
{
    float PhysicsVelocityDampening : PHYSICSVELOCITYDAMPENING;
    float TimeDelta : TIMEDELTA;
    float ShadingSmoothing : SHADINGSMOOTHING;
    float MotionSmoothing : MOTIONSMOOTHING;
    float MasterAlpha : MASTERALPHA;
    float MasterBrightness : MASTERBRIGHTNESS;
    uint DispatchGroupCount : DISPATCHGROUPCOUNT;
    uint NumParticles : NUMPARTICLES;
    // Non-zero when the integration lists the first emitter's live
    // particles itself (ListFirstEmitterParticle).
    uint EmitterListFromUpdate : EMITTERLISTFROMUPDATE;
};

READ_BUFFER(float4, PreviousPositionLifeElement, PreviousPositionLifeBuffer, PREVIOUSPOSITIONLIFEBUFFER)
READ_BUFFER(float4, PositionLifeElement, PositionLifeBuffer, POSITIONLIFEBUFFER)
WRITE_BUFFER(float4, RWPositionLifeElement, RWPositionLifeBuffer, RWPOSITIONLIFEBUFFER)
READ_BUFFER(float4, VelocityTimeElement, VelocityTimeBuffer, VELOCITYTIMEBUFFER)
WRITE_BUFFER(float4, RWVelocityTimeElement, RWVelocityTimeBuffer, RWVELOCITYTIMEBUFFER)
READ_BUFFER(ParticlePropertiesElement, PropertyElement, PropertyBuffer, PROPERTYBUFFER)
READ_BUFFER(uint2, ColourElement, ColourBuffer, COLOURBUFFER)
READ_BUFFER(float4, MotionElement, MotionBuffer, MOTIONBUFFER)
WRITE_BUFFER(float4, RWMotionElement, RWMotionBuffer, RWMOTIONBUFFER)
READ_BUFFER(float4, AffectorVelocityElement, AffectorVelocityBuffer, AFFECTORVELOCITYBUFFER)
WRITE_BUFFER(uint, EmitterCountElement, RWEmitterParticleCountsBuffer, RWEMITTERPARTICLECOUNTSBUFFER)
WRITE_BUFFER(uint2, EmitterOffsetCountElement, RWEmitterParticleOffsetCountsBuffer, RWEMITTERPARTICLEOFFSETCOUNTSBUFFER)
WRITE_BUFFER(uint, EmitterParticleIndexElement, RWEmitterParticleIndexBuffer, RWEMITTERPARTICLEINDEXBUFFER)
// Dead particles; the hidden counter holds their number.
WRITE_BUFFER(uint, RespawnListWriteElement, RWRespawnListBuffer, RWRESPAWNLISTBUFFER)
READ_BUFFER(uint, RespawnListElement, RespawnListBuffer, RESPAWNLISTBUFFER)
ByteAddressBuffer RespawnCountBuffer : RESPAWNCOUNTBUFFER;
WRITE_BUFFER(uint, DrawCallElement, RWDrawCallBuffer, RWDRAWCALLBUFFER)
READ_BUFFER(ParticleMaterial, MaterialElement, ParticleMaterialBuffer, PARTICLEMATERIALBUFFER)
READ_BUFFER(uint2, PreviousShadingElement, ShadingColourBuffer, SHADINGCOLOURBUFFER)
WRITE_BUFFER(uint2, ShadingElement, RWShadingColourBuffer, RWSHADINGCOLOURBUFFER)
WRITE_BUFFER(uint2, DisplacementElement, RWDisplacementBuffer, RWDISPLACEMENTBUFFER)
// Deterministic respawn: 64 particle indices a bucket.
WRITE_BUFFER(uint, BucketCounterElement, RWBucketCounterBuffer, RWBUCKETCOUNTERBUFFER)
WRITE_BUFFER(uint, BucketElement, RWBucketBuffer, RWBUCKETBUFFER)
WRITE_BUFFER(uint, BucketOffsetElement, RWBucketOffsetBuffer, RWBUCKETOFFSETBUFFER)

#include "ParticleIntegration.fxh"

#define NO_ENTRY 0xFFFFFFFF

uint ParticleIndex(uint3 group, uint3 thread)
{
    return (group.y * DispatchGroupCount + group.x) * 64 + thread.x;
}

#define LENGTH_OF(Name, Result) { uint n_, s_; Name.GetDimensions(n_, s_); Result = min(Result, n_); }

float4 UnpackHalves(uint2 w)
{
    return float4(f16tof32(w.x & 0xFFFF), f16tof32(w.y & 0xFFFF), f16tof32(w.x >> 16), f16tof32(w.y >> 16));
}

uint2 PackHalves(float4 c)
{
    return uint2(f32tof16(c.x) | (f32tof16(c.z) << 16), f32tof16(c.y) | (f32tof16(c.w) << 16));
}

uint EmitterOf(ParticlePropertiesElement p)
{
    return p.m_materialIndex & 255;
}

ParticleMaterial MaterialOf(uint emitter)
{
    uint n, s;
    ParticleMaterialBuffer.GetDimensions(n, s);
    uint last = min(n, (uint)PARTICLE_MAX_MATERIALS);
    ParticleMaterial m = ParticleMaterialBuffer[min(emitter, last > 0 ? last - 1 : 0)].v;
    return m;
}

// Record 0 is the system's reserved one, so the first emitter's range of
// the per-emitter list starts at 0 unless some live particle holds record
// 0. The integration, which counts every live particle on its emitter
// anyway, puts a first-emitter particle at the place its count gave it;
// the list pass then only has the other emitters' particles to place, and
// is not dispatched at all when none of them lives. Should record 0 hold
// live particles after all, the list pass places every emitter's as it
// would have. Which particle lands in which place of a range follows the
// order of the atomic adds either way.
#define UPDATE_LISTED_EMITTER 1u
// The list pass's skipped emitter (the padding word of its dispatch words).
#define NO_SKIPPED_EMITTER 0xFFFFFFFFu

void ListFirstEmitterParticle(uint e, uint rank, uint i)
{
    uint indices, stride;
    RWEmitterParticleIndexBuffer.GetDimensions(indices, stride);
    if (EmitterListFromUpdate != 0u && e == UPDATE_LISTED_EMITTER && rank < indices)
        RWEmitterParticleIndexBuffer[rank].v = i;
}

// ---- integration of one step

[numthreads(64, 1, 1)]
void UpdateParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ParticleIndex(group, thread);
    uint count = NumParticles;
    LENGTH_OF(PreviousPositionLifeBuffer, count)
    LENGTH_OF(RWPositionLifeBuffer, count)
    LENGTH_OF(VelocityTimeBuffer, count)
    LENGTH_OF(RWVelocityTimeBuffer, count)
    LENGTH_OF(PropertyBuffer, count)
    LENGTH_OF(AffectorVelocityBuffer, count)
    if (i >= count) return;

    uint motionCount, stride;
    RWMotionBuffer.GetDimensions(motionCount, stride);
    float4 m = i < motionCount ? RWMotionBuffer[i].v : float4(0, 0, 0, 0);
    IntegratedParticle r = IntegrateParticle(PreviousPositionLifeBuffer[i].v, VelocityTimeBuffer[i].v,
                                             AffectorVelocityBuffer[i].v.xyz, m, TimeDelta, MotionSmoothing,
                                             PhysicsVelocityDampening);
    RWPositionLifeBuffer[i].v = r.positionLife;
    RWVelocityTimeBuffer[i].v = r.velocityTime;
    if (r.positionLife.w <= 0.0) {
        uint listLength, listStride;
        RWRespawnListBuffer.GetDimensions(listLength, listStride);
        uint slot = RWRespawnListBuffer.IncrementCounter();
        if (slot < listLength) RWRespawnListBuffer[slot].v = i;
    } else {
        uint emitters, emitterStride, previous;
        RWEmitterParticleCountsBuffer.GetDimensions(emitters, emitterStride);
        uint e = EmitterOf(PropertyBuffer[i].v);
        if (e < emitters) {
            InterlockedAdd(RWEmitterParticleCountsBuffer[e].v, 1u, previous);
            ListFirstEmitterParticle(e, previous, i);
        }
    }
    if (i < motionCount) RWMotionBuffer[i].v = r.motion;
}

// ---- respawn list

// The number of dead particles the respawn dispatch words cover.
uint RespawnDispatchCount()
{
    return min(RespawnCountBuffer.Load(0), NumParticles);
}

// The respawn count (bounded by the particle count) as dispatch words of
// 64-thread groups, folded into rows.
[numthreads(1, 1, 1)]
void GenerateRespawnListDispatchCallCS()
{
    uint words, stride;
    RWDrawCallBuffer.GetDimensions(words, stride);
    if (words < 4) return;
    WRITE_FOLDED_DISPATCH(RWDrawCallBuffer, RespawnDispatchCount())
}

// ---- per-emitter lists

// (offset, count) of every material record, offsets in record order; the
// number of records with a range.
uint WriteEmitterOffsetCounts()
{
    uint counts, offsets, stride;
    RWEmitterParticleCountsBuffer.GetDimensions(counts, stride);
    RWEmitterParticleOffsetCountsBuffer.GetDimensions(offsets, stride);
    uint n = min(min(counts, offsets), (uint)PARTICLE_MAX_MATERIALS);
    uint offset = 0;
    for (uint e = 0; e < n; ++e) {
        uint c = RWEmitterParticleCountsBuffer[e].v;
        RWEmitterParticleOffsetCountsBuffer[e].v = uint2(offset, c);
        offset += c;
    }
    return n;
}

[numthreads(1, 1, 1)]
void GenerateEmitterOffsetCountsCS()
{
    WriteEmitterOffsetCounts();
}

// The same after an integration that listed the first emitter's particles:
// when they are in place (no live particle of record 0), every other
// emitter's count starts again at 0 (the first one's is its list's length
// already), the dispatch words of the pass that lists the others cover
// every particle when one of them lives, else none, and their padding word
// names the first emitter as the one to skip; otherwise every count starts
// again at 0 and the pass lists every emitter's particles.
[numthreads(1, 1, 1)]
void GenerateEmitterOffsetCountsListedCS()
{
    uint n = WriteEmitterOffsetCounts();
    uint counts, words, stride;
    RWEmitterParticleCountsBuffer.GetDimensions(counts, stride);
    bool inPlace = n > UPDATE_LISTED_EMITTER && RWEmitterParticleCountsBuffer[0].v == 0u;
    bool others = !inPlace;
    for (uint e = 0; e < counts; ++e) {
        if (inPlace && e == UPDATE_LISTED_EMITTER) continue;
        others = others || (e < n && RWEmitterParticleCountsBuffer[e].v != 0u);
        RWEmitterParticleCountsBuffer[e].v = 0u;
    }
    RWDrawCallBuffer.GetDimensions(words, stride);
    if (words < 4) return;
    WRITE_FOLDED_DISPATCH(RWDrawCallBuffer, others ? NumParticles : 0u)
    RWDrawCallBuffer[3].v = inPlace ? UPDATE_LISTED_EMITTER : NO_SKIPPED_EMITTER;
}

// Every live particle of an emitter other than `skipped` writes its index
// into its emitter's range.
void ListEmitterParticle(uint i, uint skipped)
{
    uint count = NumParticles;
    LENGTH_OF(PositionLifeBuffer, count)
    LENGTH_OF(PropertyBuffer, count)
    if (i >= count || PositionLifeBuffer[i].v.w <= 0.0) return;
    uint emitters, offsets, indices, stride;
    RWEmitterParticleCountsBuffer.GetDimensions(emitters, stride);
    RWEmitterParticleOffsetCountsBuffer.GetDimensions(offsets, stride);
    RWEmitterParticleIndexBuffer.GetDimensions(indices, stride);
    uint e = EmitterOf(PropertyBuffer[i].v);
    // Records past the material table have no range of their own.
    if (e == skipped || e >= min(min(emitters, offsets), (uint)PARTICLE_MAX_MATERIALS)) return;
    uint previous;
    InterlockedAdd(RWEmitterParticleCountsBuffer[e].v, 1u, previous);
    uint slot = RWEmitterParticleOffsetCountsBuffer[e].v.x + previous;
    if (slot < indices) RWEmitterParticleIndexBuffer[slot].v = i;
}

[numthreads(64, 1, 1)]
void GenerateEmitterParticlesBufferCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    ListEmitterParticle(ParticleIndex(group, thread), NO_SKIPPED_EMITTER);
}

// The same, dispatched with the words GenerateEmitterOffsetCountsListed
// wrote, for the emitters other than the one the integration listed.
[numthreads(64, 1, 1)]
void GenerateOtherEmitterParticlesBufferCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint words, stride;
    RWDrawCallBuffer.GetDimensions(words, stride);
    ListEmitterParticle(ParticleIndex(group, thread), words < 4 ? NO_SKIPPED_EMITTER : RWDrawCallBuffer[3].v);
}

// ---- deterministic respawn: the list sorted by particle index

uint RespawnCount()
{
    uint listLength, stride;
    RespawnListBuffer.GetDimensions(listLength, stride);
    return min(min(RespawnCountBuffer.Load(0), NumParticles), listLength);
}

// Dispatched over the respawn list: index j goes to bucket j / 64.
[numthreads(64, 1, 1)]
void SendIndicesToBucketsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint entry = FoldedItem(group, thread, RespawnDispatchCount());
    if (entry >= RespawnCount()) return;
    uint j = RespawnListBuffer[entry].v;
    uint buckets, slots, stride, slot;
    RWBucketCounterBuffer.GetDimensions(buckets, stride);
    RWBucketBuffer.GetDimensions(slots, stride);
    if (j >= NumParticles || j / 64 >= buckets) return;
    InterlockedAdd(RWBucketCounterBuffer[j / 64].v, 1u, slot);
    uint target = (j & ~63u) + slot;
    if (slot < 64 && target < slots) RWBucketBuffer[target].v = j;
}

// Exclusive prefix sums of the bucket counters.
[numthreads(1, 1, 1)]
void GenerateBucketOffsetsCS()
{
    uint buckets, offsets, stride;
    RWBucketCounterBuffer.GetDimensions(buckets, stride);
    RWBucketOffsetBuffer.GetDimensions(offsets, stride);
    uint n = min(buckets, offsets);
    uint offset = 0;
    for (uint b = 0; b < n; ++b) {
        RWBucketOffsetBuffer[b].v = offset;
        offset += min(RWBucketCounterBuffer[b].v, 64u);
    }
}

groupshared uint BucketTable[64];

// One group a bucket: the bucket's indices in ascending order, written to
// the respawn list from the bucket's offset on.
[numthreads(64, 1, 1)]
void SortItemsInBucketsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint b = group.y * DispatchGroupCount + group.x;
    uint buckets, offsets, slots, listLength, stride;
    RWBucketCounterBuffer.GetDimensions(buckets, stride);
    RWBucketOffsetBuffer.GetDimensions(offsets, stride);
    RWBucketBuffer.GetDimensions(slots, stride);
    RWRespawnListBuffer.GetDimensions(listLength, stride);
    bool inRange = b < min(buckets, offsets);
    uint k = thread.x;
    BucketTable[k] = NO_ENTRY;
    GroupMemoryBarrierWithGroupSync();
    if (inRange && k < min(RWBucketCounterBuffer[b].v, 64u) && b * 64 + k < slots) {
        uint j = RWBucketBuffer[b * 64 + k].v;
        if (j >= b * 64 && j < b * 64 + 64) BucketTable[j - b * 64] = j;
    }
    GroupMemoryBarrierWithGroupSync();
    if (k == 0 && inRange) {
        uint o = RWBucketOffsetBuffer[b].v;
        for (uint t = 0; t < 64; ++t) {
            if (BucketTable[t] != NO_ENTRY && o < listLength) {
                RWRespawnListBuffer[o].v = BucketTable[t];
                ++o;
            }
        }
    }
}

// ---- shading

// The system's own shading of slot i over the shading colour the shading
// nodes' first pass left (white when none of them acts in it).
void ShadeParticle(uint i, bool startsWhite)
{
    uint count = NumParticles;
    LENGTH_OF(PositionLifeBuffer, count)
    LENGTH_OF(VelocityTimeBuffer, count)
    LENGTH_OF(PropertyBuffer, count)
    LENGTH_OF(ColourBuffer, count)
    LENGTH_OF(RWShadingColourBuffer, count)
    if (i >= count) return;

    float life = PositionLifeBuffer[i].v.w;
    float birthLife = VelocityTimeBuffer[i].v.w;
    float age = birthLife > 0.0 ? 1.0 - saturate(life / birthLife) : 1.0;
    ParticleMaterial material = MaterialOf(EmitterOf(PropertyBuffer[i].v));
    float fi = material.m_fadeInTime;
    float fo = material.m_fadeOutTime;
    float x = 1.0;
    if (age < fi) x = age / fi;
    else if (age > fo) x = fo < 1.0 ? 1.0 - (age - fo) / (1.0 - fo) : 0.0;
    x = saturate(x);
    float fade = pow(max(x * x * (3.0 - 2.0 * x), 0.0), material.m_fadePower);

    float4 shaded = startsWhite ? float4(1.0, 1.0, 1.0, 1.0) : UnpackHalves(RWShadingColourBuffer[i].v);
    float4 emission = UnpackHalves(ColourBuffer[i].v);
    float4 result;
    result.rgb = (shaded.rgb * material.m_diffuse + material.m_emissiveness) * emission.rgb * material.m_colour.rgb;
    result.a = emission.a * fade * material.m_colour.a;
    RWShadingColourBuffer[i].v = PackHalves(result);
}

[numthreads(64, 1, 1)]
void UpdateShadingCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    ShadeParticle(ParticleIndex(group, thread), false);
}

// The same when nothing wrote the shading colour since it was reset to
// white: the colour is neither cleared nor read.
[numthreads(64, 1, 1)]
void UpdateShadingFromWhiteCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    ShadeParticle(ParticleIndex(group, thread), true);
}

// Blends this frame's shaded colour with last frame's; newborn particles
// take this frame's.
[numthreads(64, 1, 1)]
void SmoothShadingCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ParticleIndex(group, thread);
    uint count = NumParticles;
    LENGTH_OF(PositionLifeBuffer, count)
    LENGTH_OF(VelocityTimeBuffer, count)
    LENGTH_OF(ShadingColourBuffer, count)
    LENGTH_OF(RWShadingColourBuffer, count)
    if (i >= count) return;
    float4 c = UnpackHalves(RWShadingColourBuffer[i].v) *
               float4(MasterBrightness, MasterBrightness, MasterBrightness, MasterAlpha);
    float4 previous = UnpackHalves(ShadingColourBuffer[i].v);
    bool newborn = PositionLifeBuffer[i].v.w >= VelocityTimeBuffer[i].v.w - 0.002;
    RWShadingColourBuffer[i].v = PackHalves(newborn ? c : c + ShadingSmoothing * (previous - c));
}

// ---- interpolation between fixed-rate steps (fraction in MotionSmoothing)

[numthreads(64, 1, 1)]
void InterpolateParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ParticleIndex(group, thread);
    uint count = NumParticles;
    LENGTH_OF(PositionLifeBuffer, count)
    LENGTH_OF(PreviousPositionLifeBuffer, count)
    LENGTH_OF(RWDisplacementBuffer, count)
    if (i >= count) return;
    float3 d = (MotionSmoothing - 1.0) * (PositionLifeBuffer[i].v.xyz - PreviousPositionLifeBuffer[i].v.xyz);
    // Added to what the displacement nodes wrote this frame.
    RWDisplacementBuffer[i].v = PackHalves(float4(UnpackHalves(RWDisplacementBuffer[i].v).xyz + d, 0.0));
}

#define COMPUTE_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COMPUTE_TECHNIQUE(UpdateParticles)
COMPUTE_TECHNIQUE(GenerateRespawnListDispatchCall)
COMPUTE_TECHNIQUE(UpdateShading)
COMPUTE_TECHNIQUE(UpdateShadingFromWhite)
COMPUTE_TECHNIQUE(SmoothShading)
COMPUTE_TECHNIQUE(InterpolateParticles)
COMPUTE_TECHNIQUE(SendIndicesToBuckets)
COMPUTE_TECHNIQUE(GenerateBucketOffsets)
COMPUTE_TECHNIQUE(SortItemsInBuckets)
COMPUTE_TECHNIQUE(GenerateEmitterOffsetCounts)
COMPUTE_TECHNIQUE(GenerateEmitterParticlesBuffer)
COMPUTE_TECHNIQUE(GenerateEmitterOffsetCountsListed)
COMPUTE_TECHNIQUE(GenerateOtherEmitterParticlesBuffer)
