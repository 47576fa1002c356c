// What the screen-space particle renderers (dot matrix, blob, 2D shapes,
// 2D gradient, surfaces) share: the particle buffers they read, the
// emitter selection, the shaded colours and the capture of live particle
// indices into an append buffer.
//
// Every read of a particle buffer is bounded by the buffer's own length:
// a slot past a buffer reads as a dead, transparent particle.
// Row vectors throughout: a point p maps to mul(p, M).
#ifndef PARTICLE_SCREEN_RENDER_COMMON_FXH
#define PARTICLE_SCREEN_RENDER_COMMON_FXH

#include "ParticleRenderCommon.fxh"
#include "ShaderSharedStructures.h"

uint RenderedEmitterMask0 : RENDEREDEMITTERMASK0 = 0xFFFFFFFF;
uint RenderedEmitterMask1 : RENDEREDEMITTERMASK1 = 0xFFFFFFFF;
float ParticleAlpha : PARTICLEALPHA = 1.0;
float ParticleSize : PARTICLESIZE = 1.0;
float LuminanceRandomness : LUMINANCERANDOMNESS = 0.0;
float TimeDelta : TIMEDELTA = 0.016;
uint NumParticles : NUMPARTICLES = 0;

StructuredBuffer<float4> PositionLifeBuffer : POSITIONLIFEBUFFER;
StructuredBuffer<float4> PositionLifePrevBuffer : POSITIONLIFEPREVBUFFER;
StructuredBuffer<float4> VelocityTimeBuffer : VELOCITYTIMEBUFFER;
#ifndef SCREEN_PARTICLE_LAYER_COLOUR_BUFFER
StructuredBuffer<uint2> ColourBuffer : COLOURBUFFER;
#endif
StructuredBuffer<uint2> ShadedColourBuffer : SHADEDCOLOURBUFFER;
StructuredBuffer<ParticlePropertiesElement> PropertyBuffer : PROPERTYBUFFER;
StructuredBuffer<uint> SortIndexBuffer : SORTINDEXBUFFER;
StructuredBuffer<ParticleMaterial> ParticleMaterialBuffer;
#ifndef SCREEN_PARTICLE_OWN_INDEX_BUFFER
AppendStructuredBuffer<uint> RWParticleIndexBuffer : RWPARTICLEINDEXBUFFER;
#endif

// The hash scaled to [-1, 0).
float ScreenParticleRandom(uint n) { return float(IRand(n)) * (1.0 / 2147483648.0) - 1.0; }

// A slot inside the position, velocity, property and shaded-colour buffers.
bool ScreenParticleSlotValid(uint index)
{
    uint positions, velocities, properties, colours, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    VelocityTimeBuffer.GetDimensions(velocities, stride);
    PropertyBuffer.GetDimensions(properties, stride);
    ShadedColourBuffer.GetDimensions(colours, stride);
    return index < positions && index < velocities && index < properties && index < colours;
}

// The particle slot a vertex stands for: the sorted or captured entry at
// the vertex id when sorted, else the vertex id. Past the index buffer the
// slot is out of range (0xFFFFFFFF).
uint ScreenParticleIndex(uint vertexId, bool sorted)
{
    if (!sorted)
        return vertexId;
    uint count, stride;
    SortIndexBuffer.GetDimensions(count, stride);
    return vertexId < count ? SortIndexBuffer[vertexId] : 0xFFFFFFFFu;
}

bool ScreenParticleEmitterSelected(uint index)
{
    return EmitterRendered(PropertyBuffer[index].m_materialIndex, RenderedEmitterMask0, RenderedEmitterMask1);
}

// The particle's material record (the reserved record 0 past the table).
ParticleMaterial ScreenParticleMaterial(uint index)
{
    uint count, stride;
    ParticleMaterialBuffer.GetDimensions(count, stride);
    uint record = PropertyBuffer[index].m_materialIndex & 255u;
    if (record >= count || record >= PARTICLE_MAX_MATERIALS)
        record = 0u;
    ParticleMaterial m = (ParticleMaterial)0;
    if (record < count)
        m = ParticleMaterialBuffer[record];
    return m;
}

float4 ScreenParticleShadedColour(uint index) { return UnpackRGBA16(ShadedColourBuffer[index]); }

// saturate(remaining life / life span): above 0 while the particle lives.
float ScreenParticleLifeFraction(uint index)
{
    float span = VelocityTimeBuffer[index].w;
    return span != 0.0 ? saturate(PositionLifeBuffer[index].w / span) : 0.0;
}

#ifndef SCREEN_PARTICLE_OWN_INDEX_BUFFER
// Appends every live slot of a selected emitter whose shaded alpha times
// the renderer's alpha is above 0.
[numthreads(64, 1, 1)]
void CaptureActiveParticlesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (index >= NumParticles || !ScreenParticleSlotValid(index))
        return;
    if (ScreenParticleLifeFraction(index) > 0.0 && ScreenParticleEmitterSelected(index)
        && ScreenParticleShadedColour(index).w * ParticleAlpha > 0.0)
        RWParticleIndexBuffer.Append(index);
}
#endif

// One triangle over the whole target (three vertices, no input layout).
struct ScreenParticleFullScreenVertex {
    float4 m_position : SV_Position;
};

ScreenParticleFullScreenVertex ScreenParticleFullScreenVS(uint vertex : SV_VertexID)
{
    ScreenParticleFullScreenVertex o;
    o.m_position = float4(vertex == 1u ? 3.0 : -1.0, vertex == 2u ? 3.0 : -1.0, 0.0, 1.0);
    return o;
}

#define SCREEN_PARTICLE_CAPTURE_TECHNIQUE                                                                    \
    technique11 CaptureActiveParticles                                                                       \
    {                                                                                                        \
        pass p0 { SetComputeShader(CompileShader(cs_5_0, CaptureActiveParticlesCS())); }                     \
    }

#endif
