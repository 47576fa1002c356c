// What the particle displacement kernels share: the particle buffers they
// read, the displacement buffer they write (four halves per particle:
// x | z << 16, y | w << 16; xyz the offset in the system's space) and the
// emitter selection. One thread per particle slot, 64 per group, in rows of
// DispatchGroupCount groups.
#ifndef PARTICLE_DISPLACEMENT_COMMON_FXH
#define PARTICLE_DISPLACEMENT_COMMON_FXH

#include "ShaderSharedStructures.h"

uint AffectorEmitterMask0 : AFFECTOREMITTERMASK0;
uint AffectorEmitterMask1 : AFFECTOREMITTERMASK1;
uint MaxNumParticles : MAXNUMPARTICLES;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;

struct DisplacementElement { uint2 v; };

StructuredBuffer<float4> PositionLifeBuffer : POSITIONLIFEBUFFER;
StructuredBuffer<ParticlePropertiesElement> PropertyBuffer : PROPERTYBUFFER;
RWStructuredBuffer<DisplacementElement> RWDisplacementBuffer : RWDISPLACEMENTBUFFER;

uint DisplacementParticleIndex(uint3 id) { return id.x + id.y * DispatchGroupCount * 64; }

// A slot below the capacity and inside every buffer the kernel touches.
bool DisplacementSlotInRange(uint index)
{
    uint positions, properties, output, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    PropertyBuffer.GetDimensions(properties, stride);
    RWDisplacementBuffer.GetDimensions(output, stride);
    return index < MaxNumParticles && index < positions && index < properties && index < output;
}

// Bit (emitter mod 32) of the high word for emitters 32 and up, of the low
// word below.
bool DisplacementSelectsParticle(uint index)
{
    uint emitter = PropertyBuffer[index].m_materialIndex & 255u;
    uint word = emitter >= 32u ? AffectorEmitterMask1 : AffectorEmitterMask0;
    return emitter < 64u && ((word >> (emitter & 31u)) & 1u) != 0u;
}

float4 UnpackDisplacement(uint2 w)
{
    return float4(f16tof32(w.x & 0xFFFF), f16tof32(w.y & 0xFFFF), f16tof32(w.x >> 16), f16tof32(w.y >> 16));
}

uint2 PackDisplacement(float4 d)
{
    return uint2(f32tof16(d.x) | (f32tof16(d.z) << 16), f32tof16(d.y) | (f32tof16(d.w) << 16));
}

// Replaces xyz of a particle's offset; the fourth half stays.
void StoreDisplacement(uint index, float3 offset)
{
    float4 d = UnpackDisplacement(RWDisplacementBuffer[index].v);
    RWDisplacementBuffer[index].v = PackDisplacement(float4(offset, d.w));
}

#endif
