// What the SDF, field and video feature emitters share: the particle
// buffers a birth writes, the buffers of the emission count pass
// (ParticleEmissionCounter.fxh), the integer hash behind their random
// numbers and the taking of a dead slot from the respawn list.
//
// Every index is bounded by the length of the buffer it reads or writes:
// GL neither drops nor zeroes out-of-range storage accesses.

#ifndef PARTICLE_BIRTH_COMMON_FXH
#define PARTICLE_BIRTH_COMMON_FXH

#include "ShaderSharedStructures.h"
#include "ParticleDispatch.fxh"

struct BirthFloat4Element { float4 v; };
struct BirthHalf4Element { uint2 v; };
struct BirthUIntElement { uint v; };

RWStructuredBuffer<BirthFloat4Element> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
RWStructuredBuffer<BirthFloat4Element> RWEmissionPositionBuffer : RWEMISSIONPOSITIONBUFFER;
RWStructuredBuffer<BirthFloat4Element> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;
RWStructuredBuffer<ParticlePropertiesElement> RWPropertyBuffer : RWPROPERTYBUFFER;
RWStructuredBuffer<BirthHalf4Element> RWColourBuffer : RWCOLOURBUFFER;
RWStructuredBuffer<BirthHalf4Element> RWParticleNormalBuffer : RWPARTICLENORMALBUFFER;
StructuredBuffer<BirthUIntElement> RespawnListBuffer : RESPAWNLISTBUFFER;
StructuredBuffer<BirthUIntElement> CounterBuffer : COUNTERBUFFER;
RWStructuredBuffer<BirthUIntElement> RWEmissionCounterBuffer : RWEMISSIONCOUNTERBUFFER;
RWStructuredBuffer<BirthUIntElement> RWCounterBuffer : RWCOUNTERBUFFER;
RWStructuredBuffer<BirthUIntElement> RWDrawCallBuffer : RWDRAWCALLBUFFER;
StructuredBuffer<BirthUIntElement> EmitterParticleCountsBuffer : EMITTERPARTICLECOUNTSBUFFER;
RWStructuredBuffer<BirthUIntElement> RWRespawnOffsetBuffer : RWRESPAWNOFFSETBUFFER;
ByteAddressBuffer RespawnCountBuffer : RESPAWNCOUNTBUFFER;

uint FrameEmissionCount : FRAMEEMISSIONCOUNT;
uint MaxSpawnCount : MAXSPAWNCOUNT;
uint RespawnEnabled : RESPAWNEANBLED;
uint ParticleMaterialIndex : PARTICLEMATERIALINDEX;
uint MaxNumParticles : MAXNUMPARTICLES;
float4x4 World : WORLD;
float Life : LIFE;
float LifeRandomness : LIFERANDOMNESS;
float Randomness : RANDOMNESS;

#define BIRTH_LENGTH_OF(Name) uint BirthLength_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
BIRTH_LENGTH_OF(RWPositionLifeBuffer)
BIRTH_LENGTH_OF(RWEmissionPositionBuffer)
BIRTH_LENGTH_OF(RWVelocityTimeBuffer)
BIRTH_LENGTH_OF(RWPropertyBuffer)
BIRTH_LENGTH_OF(RWColourBuffer)
BIRTH_LENGTH_OF(RWParticleNormalBuffer)
BIRTH_LENGTH_OF(RespawnListBuffer)
BIRTH_LENGTH_OF(CounterBuffer)
BIRTH_LENGTH_OF(RWEmissionCounterBuffer)

// ---- random numbers: the 31-bit integer hash, s in [-1, 1), u in [0, 1)
uint BirthHash(uint k)
{
    uint m = (k << 13) ^ k;
    return (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

float BirthSigned(uint k) { return float(BirthHash(k)) * (1.0 / 1073741824.0) - 1.0; }
float BirthUnit(uint k) { return float(BirthHash(k)) * (1.0 / 2147483648.0); }

// The offset of "Randomness" and the life of slot p.
float3 BirthJitter(uint p)
{
    return Randomness * float3(BirthSigned(p), BirthSigned(p + 1970176u), BirthSigned(p + 4938752u));
}

float BirthLife(uint p)
{
    return Life * (1.0 - LifeRandomness) + Life * LifeRandomness * BirthUnit(p + 1268736u);
}

// Four halves in the packed layout the renderers read: (x, z) then (y, w).
uint2 BirthPackHalf4(float4 c)
{
    return uint2(f32tof16(c.x) | (f32tof16(c.z) << 16), f32tof16(c.y) | (f32tof16(c.w) << 16));
}

// The slots every particle buffer holds.
uint BirthParticleCount()
{
    return min(min(min(BirthLength_RWPositionLifeBuffer(), BirthLength_RWVelocityTimeBuffer()),
                   BirthLength_RWPropertyBuffer()), MaxNumParticles);
}

// The dead slot birth i of this step takes (the emission count pass gave
// the step's births and their start in the respawn list); false when the
// thread has none.
bool BirthSlot(uint3 group, uint3 thread, out uint p)
{
    p = 0u;
    uint n = BirthLength_CounterBuffer() > 1u ? CounterBuffer[0].v : 0u;
    uint i = FoldedItem(group, thread, n);
    if (i >= n) return false;
    uint o = CounterBuffer[1].v + i;
    if (o >= BirthLength_RespawnListBuffer()) return false;
    p = RespawnListBuffer[o].v;
    return p < BirthParticleCount() && RWPositionLifeBuffer[p].v.w <= 0.0;
}

// The emitter's serial of this birth (its running count of births).
uint BirthSerial()
{
    uint serial = 0u;
    if (BirthLength_RWEmissionCounterBuffer() > 0u)
        InterlockedAdd(RWEmissionCounterBuffer[0].v, 1u, serial);
    return serial;
}

// Writes a new particle into slot p (bounded by BirthSlot).
void WriteBirth(uint p, float3 position, float life, float4 colour, uint lineIndex, uint trailSource)
{
    RWPositionLifeBuffer[p].v = float4(position, life);
    if (p < BirthLength_RWEmissionPositionBuffer()) RWEmissionPositionBuffer[p].v = float4(position, life);
    RWVelocityTimeBuffer[p].v = float4(0.0, 0.0, 0.0, life);
    ParticlePropertiesElement prop = RWPropertyBuffer[p];
    prop.m_materialIndex = ParticleMaterialIndex;
    prop.m_lineIndex = lineIndex;
    prop.m_spawnCount = prop.m_spawnCount + 1u;
    prop.m_trailSourceParticleIndex = trailSource;
    RWPropertyBuffer[p] = prop;
    if (p < BirthLength_RWColourBuffer()) RWColourBuffer[p].v = BirthPackHalf4(colour);
    if (p < BirthLength_RWParticleNormalBuffer())
        RWParticleNormalBuffer[p].v = BirthPackHalf4(float4(0.0, 0.0, 1.0, 1.0));
}

#include "ParticleEmissionCounter.fxh"

// A technique of one compute pass running name##CS.
#define BIRTH_COMPUTE_TECHNIQUE(name) \
    technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }

#endif
