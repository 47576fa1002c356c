// The procedural emitter's passes.
//
// "EmitParticles": birth i takes dead particle p of the respawn list and,
// when the generator listed any emission cell, the next emission serial n.
// Cell h(3n) mod C of the list (C its count) gives the place: the fine
// cell's corner plus a jitter of less than one cell, from the box's
// [0, 1]^3 to [-1, 1]^3, through SDFTOWORLDTRANSFORM (the box), offset by
// RANDOMNESS and placed by WORLD (the emitter). The cell's opacity becomes
// the particle's alpha; a cell of opacity 0 leaves the particle dead. Each
// born particle is appended to RWNEWEMISSIONPARTICLEINDICES.
// "IncrementEmissionCounter": the shared emission count, which honours
// RESPAWNEANBLED.
//
// Every index read from or written to a buffer is bounded by that buffer's
// length: GL does not drop out-of-range storage reads and writes.

#include "ShaderSharedStructures.h"
#include "ParticleDispatch.fxh"

struct PositionLifeElement { float4 v; };
struct VelocityTimeElement { float4 v; };
struct ColourElement { uint2 v; };
struct EmissionPositionElement { float4 v; };
struct ParticleNormalElement { uint2 v; };
struct RespawnListElement { uint v; };
struct EmissionCounterElement { uint v; };
struct CounterElement { uint v; };
struct DrawCallElement { uint v; };
struct EmitterCountElement { uint v; };
struct RespawnOffsetElement { uint v; };
struct EmissionCellElement { uint v; };

RWStructuredBuffer<PositionLifeElement> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
RWStructuredBuffer<VelocityTimeElement> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;
RWStructuredBuffer<ColourElement> RWColourBuffer : RWCOLOURBUFFER;
RWStructuredBuffer<ParticlePropertiesElement> RWPropertyBuffer : RWPROPERTYBUFFER;
RWStructuredBuffer<EmissionPositionElement> RWEmissionPositionBuffer : RWEMISSIONPOSITIONBUFFER;
RWStructuredBuffer<ParticleNormalElement> RWParticleNormalBuffer : RWPARTICLENORMALBUFFER;
StructuredBuffer<RespawnListElement> RespawnListBuffer : RESPAWNLISTBUFFER;
StructuredBuffer<CounterElement> CounterBuffer : COUNTERBUFFER;
RWStructuredBuffer<EmissionCounterElement> RWEmissionCounterBuffer : RWEMISSIONCOUNTERBUFFER;
RWStructuredBuffer<CounterElement> RWCounterBuffer : RWCOUNTERBUFFER;
RWStructuredBuffer<DrawCallElement> RWDrawCallBuffer : RWDRAWCALLBUFFER;
StructuredBuffer<EmitterCountElement> EmitterParticleCountsBuffer : EMITTERPARTICLECOUNTSBUFFER;
RWStructuredBuffer<RespawnOffsetElement> RWRespawnOffsetBuffer : RWRESPAWNOFFSETBUFFER;
ByteAddressBuffer RespawnCountBuffer : RESPAWNCOUNTBUFFER;
StructuredBuffer<EmissionCellElement> EmissionCellBuffer : EMISSIONCELLBUFFER;
StructuredBuffer<EmissionCellElement> EmissionCellCountBuffer : EMISSIONCELLCOUNTBUFFER;
RWStructuredBuffer<EmissionCellElement> RWNewEmissionParticleIndices : RWNEWEMISSIONPARTICLEINDICES;

float4x4 World : WORLD;
float4x4 SdfToWorldTransform : SDFTOWORLDTRANSFORM;
float4x4 WorldToSdfTransform : WORLDTOSDFTRANSFORM;
uint ParticleMaterialIndex : PARTICLEMATERIALINDEX;
uint FrameEmissionCount : FRAMEEMISSIONCOUNT;
uint RespawnEnabled : RESPAWNEANBLED;
uint MaxSpawnCount : MAXSPAWNCOUNT;
uint MaxNumParticles : MAXNUMPARTICLES;
float Life : LIFE;
float LifeRandomness : LIFERANDOMNESS;
float Randomness : RANDOMNESS;
float ParticleRadius : PARTICLERADIUS;

#define LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
LENGTH_OF(RWPositionLifeBuffer)
LENGTH_OF(RWVelocityTimeBuffer)
LENGTH_OF(RWColourBuffer)
LENGTH_OF(RWPropertyBuffer)
LENGTH_OF(RWEmissionPositionBuffer)
LENGTH_OF(RWParticleNormalBuffer)
LENGTH_OF(RespawnListBuffer)
LENGTH_OF(CounterBuffer)
LENGTH_OF(RWEmissionCounterBuffer)
LENGTH_OF(EmissionCellBuffer)
LENGTH_OF(EmissionCellCountBuffer)
LENGTH_OF(RWNewEmissionParticleIndices)

// ---- random numbers: h(k) in [0, 2^31), s(k) in [-1, 1), u(k) in [0, 1)

uint ProceduralHash(uint k)
{
    k = (k << 13) ^ k;
    return (k * (k * k * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

float ProceduralSigned(uint k) { return float(ProceduralHash(k)) * (1.0 / 1073741824.0) - 1.0; }
float ProceduralUnit(uint k) { return float(ProceduralHash(k)) * (1.0 / 2147483648.0); }

uint2 PackHalf4(float4 c)
{
    return uint2(f32tof16(c.r) | (f32tof16(c.b) << 16), f32tof16(c.g) | (f32tof16(c.a) << 16));
}

uint ParticleCount()
{
    return min(min(min(Length_RWPositionLifeBuffer(), Length_RWVelocityTimeBuffer()), Length_RWPropertyBuffer()),
               MaxNumParticles);
}

// The dead particle birth i fills, or ParticleCount() for none.
uint EmissionTarget(uint i)
{
    uint particles = ParticleCount();
    if (Length_CounterBuffer() < 2u || i >= CounterBuffer[0].v) return particles;
    uint slot = CounterBuffer[1].v + i;
    if (slot >= Length_RespawnListBuffer()) return particles;
    uint p = RespawnListBuffer[slot].v;
    if (p >= particles || RWPositionLifeBuffer[p].v.w > 0.0) return particles;
    return p;
}

// The listed cells, bounded by the list's length.
uint EmissionCellCount()
{
    if (Length_EmissionCellCountBuffer() == 0u) return 0u;
    return min(EmissionCellCountBuffer[0].v, Length_EmissionCellBuffer());
}

[numthreads(64, 1, 1)]
void EmitParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = FoldedItem(group, thread, Length_CounterBuffer() > 0u ? CounterBuffer[0].v : 0u);
    uint p = EmissionTarget(i);
    uint cells = EmissionCellCount();
    if (p >= ParticleCount() || cells == 0u || Length_RWEmissionCounterBuffer() == 0u) return;
    uint n;
    InterlockedAdd(RWEmissionCounterBuffer[0].v, 1u, n);
    uint e = EmissionCellBuffer[ProceduralHash(3u * n) % cells].v;
    uint opacity = e >> 24;
    if (opacity == 0u) return;

    float3 cell = float3(e & 255u, (e >> 8) & 255u, (e >> 16) & 255u);
    float3 jitter = float3(ProceduralHash(p), ProceduralHash(p + 1970176u), ProceduralHash(p + 4938752u));
    float3 t = cell / 256.0 + jitter * (1.0 / 549755813888.0);
    float3 q = mul(float4(t * 2.0 - 1.0, 1.0), SdfToWorldTransform).xyz;
    q += Randomness * float3(ProceduralSigned(p), ProceduralSigned(p + 1970176u), ProceduralSigned(p + 4938752u));
    float3 position = mul(float4(q, 1.0), World).xyz;
    float life = Life * (1.0 - LifeRandomness) + Life * LifeRandomness * ProceduralUnit(p + 1268736u);

    RWPositionLifeBuffer[p].v = float4(position, life);
    if (p < Length_RWEmissionPositionBuffer()) RWEmissionPositionBuffer[p].v = float4(position, life);
    RWVelocityTimeBuffer[p].v = float4(0.0, 0.0, 0.0, life);
    ParticlePropertiesElement properties = RWPropertyBuffer[p];
    properties.m_materialIndex = ParticleMaterialIndex;
    properties.m_lineIndex = 0u;
    properties.m_spawnCount = properties.m_spawnCount + 1u;
    properties.m_trailSourceParticleIndex = 0xFFFFFFFFu;
    RWPropertyBuffer[p] = properties;
    if (p < Length_RWParticleNormalBuffer()) RWParticleNormalBuffer[p].v = PackHalf4(float4(0.0, 0.0, 1.0, 1.0));
    if (p < Length_RWColourBuffer()) RWColourBuffer[p].v = PackHalf4(float4(1.0, 1.0, 1.0, float(opacity) / 255.0));
    uint slot = RWNewEmissionParticleIndices.IncrementCounter();
    if (slot < Length_RWNewEmissionParticleIndices()) RWNewEmissionParticleIndices[slot].v = p;
}

#include "ParticleEmissionCounter.fxh"

#define COMPUTE_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COMPUTE_TECHNIQUE(EmitParticles)
COMPUTE_TECHNIQUE(IncrementEmissionCounter)
