// What every particle shading kernel shares: the particle buffers it reads,
// the shading colour it rewrites and the emitter selection. One thread per
// particle slot, 64 per group, in rows of DispatchGroupCount groups. Every
// kernel stops at NumParticles and at the length of each buffer it touches:
// OpenGL neither drops nor zeroes out-of-range accesses.
//
// Colours are four half floats in two words: red in the low and blue in the
// high half of the first word, green in the low and alpha in the high half
// of the second. Row vectors throughout: a point p maps to mul(p, M).
#ifndef PARTICLE_SHADING_COMMON_FXH
#define PARTICLE_SHADING_COMMON_FXH

#include "ShaderSharedStructures.h"

uint AffectorEmitterMask : AFFECTOREMITTERMASK;
uint NumParticles : NUMPARTICLES;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;

StructuredBuffer<float4> PositionLifeBuffer : POSITIONLIFEBUFFER;
StructuredBuffer<float4> VelocityTimeBuffer : VELOCITYTIMEBUFFER;
StructuredBuffer<ParticlePropertiesElement> PropertyBuffer : PROPERTYBUFFER;
// Buffers of four halves each have an element type of their own (buffers of
// one type would share one block declaration once translated).
struct ShadedColourElement { uint2 v; };
struct ShadingDisplacementElement { uint2 v; };
RWStructuredBuffer<ShadedColourElement> RWShadedColourBuffer : RWSHADEDCOLOURBUFFER;
StructuredBuffer<ShadingDisplacementElement> DisplacementBuffer : DISPLACEMENTBUFFER;

uint ShadingParticleIndex(uint3 id) { return id.x + id.y * DispatchGroupCount * 64; }

// A slot below the capacity and inside the particle buffers the kernels
// read.
bool ShadingSourceInRange(uint index)
{
    uint positions, velocities, properties, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    VelocityTimeBuffer.GetDimensions(velocities, stride);
    PropertyBuffer.GetDimensions(properties, stride);
    return index < NumParticles && index < positions && index < velocities && index < properties;
}

// The same, and inside the shading colour it rewrites.
bool ShadingSlotInRange(uint index)
{
    uint output, stride;
    RWShadedColourBuffer.GetDimensions(output, stride);
    return ShadingSourceInRange(index) && index < output;
}

// Bit (emitter mod 32) of the mask.
bool ShadingSelectsParticle(uint index)
{
    uint emitter = PropertyBuffer[index].m_materialIndex & 255u;
    return ((AffectorEmitterMask >> (emitter & 31u)) & 1u) != 0u;
}

// A slot to shade: in range and of a selected emitter.
bool ShadingTakesParticle(uint index) { return ShadingSlotInRange(index) && ShadingSelectsParticle(index); }

float4 ShadingUnpackHalves(uint2 w)
{
    return float4(f16tof32(w.x & 0xFFFF), f16tof32(w.y & 0xFFFF), f16tof32(w.x >> 16), f16tof32(w.y >> 16));
}

uint2 ShadingPackHalves(float4 c)
{
    return uint2(f32tof16(c.x) | (f32tof16(c.z) << 16), f32tof16(c.y) | (f32tof16(c.w) << 16));
}

float4 LoadShadedColour(uint index) { return ShadingUnpackHalves(RWShadedColourBuffer[index].v); }
void StoreShadedColour(uint index, float4 c) { RWShadedColourBuffer[index].v = ShadingPackHalves(c); }

// The xyz of a particle's displacement (0 past the buffer's end).
float3 ShadingDisplacement(uint index)
{
    uint count, stride;
    DisplacementBuffer.GetDimensions(count, stride);
    return index < count ? ShadingUnpackHalves(DisplacementBuffer[index].v).xyz : float3(0.0, 0.0, 0.0);
}

// 0 at birth, 1 at death.
float ShadingAge(uint index)
{
    float span = VelocityTimeBuffer[index].w;
    return span > 0.0 ? 1.0 - saturate(PositionLifeBuffer[index].w / span) : 1.0;
}

// The blend of a colour C with weight w into the shading colour S shared by
// the spatial members: 0 multiply towards C, 1 add, 2 subtract, 3 blend,
// 4 scale alpha by alphaScale; any other mode leaves S.
float4 ShadingBlend(float4 s, float3 c, float w, uint mode, float alphaScale)
{
    if (mode == 0u) s.rgb = s.rgb * (1.0 + w * (c - 1.0));
    else if (mode == 1u) s.rgb = s.rgb + w * c;
    else if (mode == 2u) s.rgb = s.rgb - w * c;
    else if (mode == 3u) s.rgb = s.rgb + (c - s.rgb) * w;
    else if (mode == 4u) s.a = alphaScale;
    return s;
}

// The radial falloff of the spatial members: 1 inside the inner radius, 0
// beyond the radius, raised to the power between.
float ShadingRadialFalloff(float d, float inner, float radius, float power)
{
    float t = min(max(d - inner, 0.0) / max(radius - inner, 0.00001), 1.0);
    return pow(max(1.0 - t, 0.0), power);
}

#endif
