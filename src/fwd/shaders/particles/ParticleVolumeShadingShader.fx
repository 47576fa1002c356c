// Volume shadow shading: particles shadow each other from one spot light.
// "GenerateShadowBuffer" projects the particles, nearest to the light
// first (the depth sorter's order, a stride of 1 / ParticleUseAmount
// through it), into a 256 x 256 grid of cells through
// ShadowSampleTransform and keeps up to MaxSampleCount samples a cell: one
// word each, the depth (the projected w) as a half float in the low and
// the opacity in the high 16 bits. "GenerateAffectorColours" multiplies
// each selected particle's shading rgb by the transmittance of the samples
// of its cell that lie in front of it: the product of (1 - opacity).
// Particles whose projection falls outside the grid are left unshadowed.

#include "ParticleShadingCommon.fxh"

float4x4 ShadowSampleTransform : SHADOWSAMPLETRANSFORM;
float ParticleSize : PARTICLESIZE;
float ParticleAlpha : PARTICLEALPHA;
uint2 SampleBufferSize : SAMPLEBUFFERSIZE;
uint MaxSampleCount : MAXSAMPLECOUNT;
float ParticleUseAmount : PARTICLEUSEAMOUNT;

struct VolumeShadowColourElement { uint2 v; };
struct VolumeShadowMaterialElement { ParticleMaterial v; };
struct VolumeShadowSortElement { uint v; };
struct VolumeShadowCountElement { uint v; };
struct VolumeShadowSampleElement { uint v; };
struct VolumeShadowLiveElement { uint v; };
StructuredBuffer<VolumeShadowColourElement> ColourBuffer : COLOURBUFFER;
StructuredBuffer<VolumeShadowMaterialElement> ParticleMaterialBuffer : PARTICLEMATERIALBUFFER;
StructuredBuffer<VolumeShadowSortElement> SortIndexBuffer : SORTINDEXBUFFER;
// Its first word: the number of sorted (live) particles.
StructuredBuffer<VolumeShadowLiveElement> SortCountBuffer : SORTCOUNTBUFFER;
RWStructuredBuffer<VolumeShadowCountElement> RWSampleCountBuffer : RWSAMPLECOUNTBUFFER;
RWStructuredBuffer<VolumeShadowSampleElement> RWSampleBuffer : RWSAMPLEBUFFER;
StructuredBuffer<VolumeShadowCountElement> SampleCountBuffer : SAMPLECOUNTBUFFER;
StructuredBuffer<VolumeShadowSampleElement> ShadowSampleBuffer : SHADOWSAMPLEBUFFER;

#define VOLUME_SHADOW_MAX_SAMPLES 16u

// The particle's cell of the grid and its depth; false outside the grid
// or behind the light.
bool VolumeShadowCell(float3 position, out uint cell, out float depth, bool depthInRange)
{
    float4 c = mul(float4(position, 1.0), ShadowSampleTransform);
    depth = c.w;
    cell = 0u;
    if (!(c.w > 0.0))
        return false;
    float3 uvz = float3(c.x / c.w, 1.0 - c.y / c.w, c.z / c.w);
    if (!(uvz.x > 0.0 && uvz.x < 1.0 && uvz.y > 0.0 && uvz.y < 1.0))
        return false;
    if (depthInRange && !(uvz.z > 0.0 && uvz.z < 1.0))
        return false;
    uint2 size = max(SampleBufferSize, uint2(1u, 1u));
    uint2 xy = min(uint2(uvz.xy * float2(size)), size - 1u);
    cell = xy.x + xy.y * size.x;
    return true;
}

float VolumeShadowFade(float age, ParticleMaterial m)
{
    float f = 1.0;
    if (age < m.m_fadeInTime) f = age / m.m_fadeInTime;
    else if (age > m.m_fadeOutTime) f = m.m_fadeOutTime < 1.0 ? 1.0 - (age - m.m_fadeOutTime) / (1.0 - m.m_fadeOutTime) : 0.0;
    f = saturate(f);
    return f * f * (3.0 - 2.0 * f);
}

uint VolumeShadowMaxSamples() { return min(MaxSampleCount, VOLUME_SHADOW_MAX_SAMPLES); }

[numthreads(64, 1, 1)]
void GenerateShadowBufferCS(uint3 id : SV_DispatchThreadID)
{
    uint i = ShadingParticleIndex(id);
    uint sorted, live, stride, colours, materials, counts, samples;
    SortIndexBuffer.GetDimensions(sorted, stride);
    SortCountBuffer.GetDimensions(live, stride);
    ColourBuffer.GetDimensions(colours, stride);
    ParticleMaterialBuffer.GetDimensions(materials, stride);
    RWSampleCountBuffer.GetDimensions(counts, stride);
    RWSampleBuffer.GetDimensions(samples, stride);
    live = live > 0u ? min(SortCountBuffer[0].v, sorted) : 0u;
    if (!(ParticleUseAmount > 0.0))
        return;
    uint j = uint(float(i) / ParticleUseAmount);
    if (j >= live)
        return;
    uint k = SortIndexBuffer[j].v;
    if (!ShadingSourceInRange(k) || k >= colours || materials == 0u)
        return;
    float4 positionLife = PositionLifeBuffer[k];
    float span = VelocityTimeBuffer[k].w;
    float age = span > 0.0 ? 1.0 - saturate(positionLife.w / span) : 1.0;
    ParticleMaterial material = ParticleMaterialBuffer[min(PropertyBuffer[k].m_materialIndex & 255u, materials - 1u)].v;
    float colourAlpha = f16tof32(ColourBuffer[k].v.y >> 16);
    float opacity = saturate(VolumeShadowFade(age, material) * ParticleAlpha * colourAlpha * material.m_colour.w *
                             ParticleAlpha);
    uint cell;
    float depth;
    if (!(opacity > 0.0) || !VolumeShadowCell(positionLife.xyz, cell, depth, true) || cell >= counts)
        return;
    uint n;
    InterlockedAdd(RWSampleCountBuffer[cell].v, 1u, n);
    uint slot = cell * VOLUME_SHADOW_MAX_SAMPLES + n;
    if (n < VolumeShadowMaxSamples() && slot < samples)
        RWSampleBuffer[slot].v = (f32tof16(opacity) << 16) | f32tof16(depth);
}

[numthreads(64, 1, 1)]
void GenerateAffectorColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    if (!ShadingTakesParticle(index))
        return;
    uint counts, samples, stride;
    SampleCountBuffer.GetDimensions(counts, stride);
    ShadowSampleBuffer.GetDimensions(samples, stride);
    uint cell;
    float depth;
    if (!VolumeShadowCell(PositionLifeBuffer[index].xyz, cell, depth, false) || cell >= counts)
        return;
    float transmittance = 1.0;
    uint n = min(SampleCountBuffer[cell].v, VolumeShadowMaxSamples());
    for (uint s = 0; s < n; ++s) {
        uint slot = cell * VOLUME_SHADOW_MAX_SAMPLES + s;
        if (slot >= samples)
            break;
        uint word = ShadowSampleBuffer[slot].v;
        if (f16tof32(word & 0xFFFF) + 0.01 < depth)
            transmittance *= 1.0 - f16tof32(word >> 16);
    }
    float4 c = LoadShadedColour(index);
    c.rgb *= transmittance;
    StoreShadedColour(index, c);
}

technique11 GenerateShadowBuffer
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateShadowBufferCS())); }
}
technique11 GenerateAffectorColours
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorColoursCS())); }
}
