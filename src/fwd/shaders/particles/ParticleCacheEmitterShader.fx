// Particle cache playback: slot i of the system plays cached particle i.
// "RenderEmitter" refills every dead slot at the cached position of the
// playback time (two cached frames mixed by FrameLerp); the emitter's live
// particles are pulled onto that position by "GenerateAffectorVelocities"
// through the affector velocity, which the system's update adds. Slots past
// the cached particles are left alone, and with an existence marker (w of
// the cached position, RealFlow tracks) particles absent at the time are
// neither born nor pulled.

#include "ShaderSharedStructures.h"
#include "ParticleDispatch.fxh"

float FrameEmissionCount : FRAMEEMISSIONCOUNT;
float4x4 World : WORLD;
uint ParticleMaterialIndex : PARTICLEMATERIALINDEX;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;
float FrameLerp : FRAMELERP;
uint HasColourBuffer : HASCOLOURBUFFER;
uint CachedExistence : CACHEDEXISTENCE;
uint NumParticles : NUMPARTICLES;

struct CachePositionElement { float4 v; };
struct CachePositionElement2 { float4 v; };
struct CacheColourElement { uint2 v; };
struct CacheColourElement2 { uint2 v; };
struct CachePositionLifeElement { float4 v; };
struct CacheVelocityTimeElement { float4 v; };
struct CacheParticleColourElement { uint2 v; };
struct CacheNormalElement { uint2 v; };
struct CacheAffectorVelocityElement { float4 v; };

StructuredBuffer<CachePositionElement> CachedPositionBuffer : CACHEDPOSITIONBUFFER;
StructuredBuffer<CachePositionElement2> CachedPositionBuffer2 : CACHEDPOSITIONBUFFER2;
StructuredBuffer<CacheColourElement> CachedColourBuffer : CACHEDCOLOURBUFFER;
StructuredBuffer<CacheColourElement2> CachedColourBuffer2 : CACHEDCOLOURBUFFER2;
RWStructuredBuffer<CachePositionLifeElement> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
RWStructuredBuffer<CacheVelocityTimeElement> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;
RWStructuredBuffer<ParticlePropertiesElement> RWPropertyBuffer : RWPROPERTYBUFFER;
RWStructuredBuffer<CacheParticleColourElement> RWColourBuffer : RWCOLOURBUFFER;
RWStructuredBuffer<CacheNormalElement> RWParticleNormalBuffer : RWPARTICLENORMALBUFFER;
RWStructuredBuffer<CacheAffectorVelocityElement> RWAffectorVelocityBuffer : RWAFFECTORVELOCITYBUFFER;

uint2 CachePackHalves(float4 c)
{
    return uint2(f32tof16(c.r) | (f32tof16(c.b) << 16), f32tof16(c.g) | (f32tof16(c.a) << 16));
}

float4 CacheUnpackHalves(uint2 p)
{
    return float4(f16tof32(p.x & 0xFFFF), f16tof32(p.y & 0xFFFF), f16tof32(p.x >> 16), f16tof32(p.y >> 16));
}

// The slot of the thread, or a value past every buffer when it has none.
uint CacheSlot(uint3 group, uint3 thread)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, s;
    uint count = NumParticles;
    RWPositionLifeBuffer.GetDimensions(n, s);
    count = min(count, n);
    RWPropertyBuffer.GetDimensions(n, s);
    count = min(count, n);
    RWVelocityTimeBuffer.GetDimensions(n, s);
    count = min(count, n);
    // Only the particles the cache holds.
    CachedPositionBuffer.GetDimensions(n, s);
    count = min(count, n);
    CachedPositionBuffer2.GetDimensions(n, s);
    count = min(count, n);
    return i < count ? i : 0xFFFFFFFFu;
}

// The cached particle at the playback time; false when it is absent then.
bool CachedParticle(uint i, out float3 position, out float4 colour)
{
    float4 a = CachedPositionBuffer[i].v;
    float4 b = CachedPositionBuffer2[i].v;
    position = mul(float4(lerp(a.xyz, b.xyz, FrameLerp), 1.0), World).xyz;
    colour = float4(1.0, 1.0, 1.0, 1.0);
    uint n1, n2, s;
    CachedColourBuffer.GetDimensions(n1, s);
    CachedColourBuffer2.GetDimensions(n2, s);
    if (HasColourBuffer != 0u && i < n1 && i < n2)
        colour = lerp(CacheUnpackHalves(CachedColourBuffer[i].v), CacheUnpackHalves(CachedColourBuffer2[i].v), FrameLerp);
    return CachedExistence == 0u || a.w > 0.0;
}

void CacheWriteColour(uint i, float4 colour)
{
    uint n, s;
    RWColourBuffer.GetDimensions(n, s);
    if (i < n)
        RWColourBuffer[i].v = CachePackHalves(colour);
}

[numthreads(64, 1, 1)]
void RenderEmitterCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = CacheSlot(group, thread);
    if (i == 0xFFFFFFFFu || RWPositionLifeBuffer[i].v.w > 0.0)
        return;
    float3 position;
    float4 colour;
    if (!CachedParticle(i, position, colour))
        return;
    RWPositionLifeBuffer[i].v = float4(position, 2.5);
    RWVelocityTimeBuffer[i].v = float4(0.0, 0.0, 0.0, 5.0);
    ParticlePropertiesElement p = RWPropertyBuffer[i];
    p.m_materialIndex = ParticleMaterialIndex;
    p.m_lineIndex = 0xFFFFFFFFu;
    p.m_spawnCount = p.m_spawnCount + 1u;
    p.m_trailSourceParticleIndex = 0u;
    RWPropertyBuffer[i] = p;
    CacheWriteColour(i, colour);
    uint n, s;
    RWParticleNormalBuffer.GetDimensions(n, s);
    if (i < n)
        RWParticleNormalBuffer[i].v = CachePackHalves(float4(0.0, 0.0, 1.0, 1.0));
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = CacheSlot(group, thread);
    if (i == 0xFFFFFFFFu || (RWPropertyBuffer[i].m_materialIndex & 255u) != ParticleMaterialIndex)
        return;
    float3 position;
    float4 colour;
    if (!CachedParticle(i, position, colour))
        return;
    uint n, s;
    RWAffectorVelocityBuffer.GetDimensions(n, s);
    if (i < n)
        RWAffectorVelocityBuffer[i].v = float4(position - RWPositionLifeBuffer[i].v.xyz, 0.0);
    CacheWriteColour(i, colour);
}

technique11 RenderEmitter { pass p0 { SetComputeShader(CompileShader(cs_5_0, RenderEmitterCS())); } }
technique11 GenerateAffectorVelocities { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocitiesCS())); } }
