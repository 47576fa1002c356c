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

#include "ParticleBirthCommon.fxh"

struct EmissionCellElement { uint v; };

StructuredBuffer<EmissionCellElement> EmissionCellBuffer : EMISSIONCELLBUFFER;
StructuredBuffer<EmissionCellElement> EmissionCellCountBuffer : EMISSIONCELLCOUNTBUFFER;
RWStructuredBuffer<EmissionCellElement> RWNewEmissionParticleIndices : RWNEWEMISSIONPARTICLEINDICES;

float4x4 SdfToWorldTransform : SDFTOWORLDTRANSFORM;
float4x4 WorldToSdfTransform : WORLDTOSDFTRANSFORM;

BIRTH_LENGTH_OF(EmissionCellBuffer)
BIRTH_LENGTH_OF(EmissionCellCountBuffer)
BIRTH_LENGTH_OF(RWNewEmissionParticleIndices)

// The listed cells, bounded by the list's length.
uint EmissionCellCount()
{
    if (BirthLength_EmissionCellCountBuffer() == 0u) return 0u;
    return min(EmissionCellCountBuffer[0].v, BirthLength_EmissionCellBuffer());
}

[numthreads(64, 1, 1)]
void EmitParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p;
    if (!BirthSlot(group, thread, p)) return;
    uint cells = EmissionCellCount();
    if (cells == 0u || BirthLength_RWEmissionCounterBuffer() == 0u) return;
    uint n = BirthSerial();
    uint e = EmissionCellBuffer[BirthHash(3u * n) % cells].v;
    uint opacity = e >> 24;
    if (opacity == 0u) return;

    float3 cell = float3(e & 255u, (e >> 8) & 255u, (e >> 16) & 255u);
    float3 jitter = float3(BirthHash(p), BirthHash(p + 1970176u), BirthHash(p + 4938752u));
    float3 t = cell / 256.0 + jitter * (1.0 / 549755813888.0);
    float3 q = mul(float4(t * 2.0 - 1.0, 1.0), SdfToWorldTransform).xyz + BirthJitter(p);
    float3 position = mul(float4(q, 1.0), World).xyz;
    WriteBirth(p, position, BirthLife(p), float4(1.0, 1.0, 1.0, float(opacity) / 255.0), 0u, 0xFFFFFFFFu);
    uint slot = RWNewEmissionParticleIndices.IncrementCounter();
    if (slot < BirthLength_RWNewEmissionParticleIndices()) RWNewEmissionParticleIndices[slot].v = p;
}

BIRTH_COMPUTE_TECHNIQUE(EmitParticles)
BIRTH_COMPUTE_TECHNIQUE(IncrementEmissionCounter)
