// The trail emitter's passes: particles born behind the live particles of
// another emitter (or of a whole particle system).
//
// "GenerateSourceParticles" (a whole system as the source) lists the
// system's live particles of material record 0, one thread per particle of
// the source system: element 0 of the list counts them, the indices follow.
// "EmitTrailParticles" / "EmitTrailParticlesEmitter": birth t takes source
// t mod n of the list (of the system, or of the source emitter's range of
// the emitting system's per-emitter index list), starts at a random point
// of the source's last step, inherits its colour faded by its age and
// moves along its motion; a source whose position shows no red in the mask
// image (MASKTEXTURE through MASKTEXTURETRANSFORM) gets no trail.
// "GenerateAffectorVelocities" draws each trail
// particle towards its source while the source lives and otherwise clears
// PARTICLE_PARENT_IS_ALIVE for good.
//
// With SOURCEISOWNSYSTEM the source particles are read through the
// emitting system's writable views (one buffer is not bound twice in one
// pass). Every index read from a buffer is bounded by that buffer's
// length: GL does not drop out-of-range storage reads and writes.

#include "ShaderSharedStructures.h"
#include "ParticleDispatch.fxh"

#ifndef PARTICLE_PARENT_IS_ALIVE
#define PARTICLE_PARENT_IS_ALIVE 0x400u
#endif

struct PositionLifeElement { float4 v; };
struct VelocityTimeElement { float4 v; };
struct ColourElement { uint2 v; };
struct EmissionPositionElement { float4 v; };
struct ParticleNormalElement { uint2 v; };
struct AffectorVelocityElement { float4 v; };
struct RespawnListElement { uint v; };
struct EmissionCounterElement { uint v; };
struct CounterElement { uint v; };
struct DrawCallElement { uint v; };
struct EmitterCountElement { uint v; };
struct RespawnOffsetElement { uint v; };
struct SourcePositionElement { float4 v; };
struct SourcePreviousPositionElement { float4 v; };
struct SourceColourElement { uint2 v; };
struct SourceMotionElement { float4 v; };
struct SourceIndexElement { uint v; };
struct SourceOffsetCountElement { uint2 v; };
struct RWSourceIndexElement { uint v; };

RWStructuredBuffer<PositionLifeElement> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
RWStructuredBuffer<VelocityTimeElement> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;
RWStructuredBuffer<ColourElement> RWColourBuffer : RWCOLOURBUFFER;
RWStructuredBuffer<ParticlePropertiesElement> RWPropertyBuffer : RWPROPERTYBUFFER;
RWStructuredBuffer<EmissionPositionElement> RWEmissionPositionBuffer : RWEMISSIONPOSITIONBUFFER;
RWStructuredBuffer<ParticleNormalElement> RWParticleNormalBuffer : RWPARTICLENORMALBUFFER;
RWStructuredBuffer<AffectorVelocityElement> RWAffectorVelocityBuffer : RWAFFECTORVELOCITYBUFFER;
StructuredBuffer<RespawnListElement> RespawnListBuffer : RESPAWNLISTBUFFER;
StructuredBuffer<CounterElement> CounterBuffer : COUNTERBUFFER;
RWStructuredBuffer<EmissionCounterElement> RWEmissionCounterBuffer : RWEMISSIONCOUNTERBUFFER;
RWStructuredBuffer<CounterElement> RWCounterBuffer : RWCOUNTERBUFFER;
RWStructuredBuffer<DrawCallElement> RWDrawCallBuffer : RWDRAWCALLBUFFER;
StructuredBuffer<EmitterCountElement> EmitterParticleCountsBuffer : EMITTERPARTICLECOUNTSBUFFER;
RWStructuredBuffer<RespawnOffsetElement> RWRespawnOffsetBuffer : RWRESPAWNOFFSETBUFFER;
ByteAddressBuffer RespawnCountBuffer : RESPAWNCOUNTBUFFER;

StructuredBuffer<SourcePositionElement> SourcePositionLifeBuffer : SOURCEPOSITIONLIFEBUFFER;
StructuredBuffer<SourcePreviousPositionElement> SourcePreviousPositionLifeBuffer : PREVIOUSPOSITIONLIFEBUFFER;
StructuredBuffer<SourceColourElement> SourceColourBuffer : SOURCECOLOURBUFFER;
StructuredBuffer<ParticlePropertiesElement> SourcePropertyBuffer : SOURCEPROPERTYBUFFER;
StructuredBuffer<SourceMotionElement> SourceMotionBuffer : MOTIONBUFFER;
StructuredBuffer<SourceIndexElement> SourceParticleIndexBuffer : SOURCEPARTICLEINDEXBUFFER;
StructuredBuffer<SourceOffsetCountElement> SourceParticleOffsetCountBuffer : SOURCEPARTICLEOFFSETCOUNTBUFFER;
RWStructuredBuffer<RWSourceIndexElement> RWSourceParticleIndexBuffer : RWSOURCEPARTICLEINDEXBUFFER;
StructuredBuffer<ParticleMaterial> ParticleMaterialBuffer;

Texture2D EmissionColourTexture : EMISSIONCOLOURTEXTURE;
SamplerState EmissionColourSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
Texture2D MaskTexture : MASKTEXTURE;
float4x4 MaskTextureTransform : MASKTEXTURETRANSFORM;

uint ParticleMaterialIndex : PARTICLEMATERIALINDEX;
uint SourceEmitterMaterial : SOURCEEMITTERMATERIAL;
uint SourceIsOwnSystem : SOURCEISOWNSYSTEM;
uint FrameEmissionCount : FRAMEEMISSIONCOUNT;
uint RespawnEnabled : RESPAWNEANBLED;
uint MaxSpawnCount : MAXSPAWNCOUNT;
uint BaseRandomSeed : BASERANDOMSEED;
float Life : LIFE;
float LifeRandomness : LIFERANDOMNESS;
float Randomness : RANDOMNESS;
float InitialVelocityAmount : INITIALVELOCITYAMOUNT;
float InitialVelocityTangentAmount : INITIALVELOCITYTANGENTAMOUNT;
float4 EmissionColour : EMISSIONCOLOUR;
float EmissionColourParameter : EMISSIONCOLOURPARAMETER;
uint EmissionColourMode : EMISSIONCOLOURMODE;
float ParentTransformWeight : PARENTTRANSFORMWEIGHT;
float ParentTransformRandomness : PARENTTRANSFORMRANDOMNESS;
float4 ParentTransformLifeCoeffs : PARENTTRANSFORMLIFECOEFFS;
float TimeDelta : TIMEDELTA;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;

#define LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
LENGTH_OF(RWPositionLifeBuffer)
LENGTH_OF(RWVelocityTimeBuffer)
LENGTH_OF(RWColourBuffer)
LENGTH_OF(RWPropertyBuffer)
LENGTH_OF(RWEmissionPositionBuffer)
LENGTH_OF(RWParticleNormalBuffer)
LENGTH_OF(RWAffectorVelocityBuffer)
LENGTH_OF(RespawnListBuffer)
LENGTH_OF(CounterBuffer)
LENGTH_OF(SourcePositionLifeBuffer)
LENGTH_OF(SourcePreviousPositionLifeBuffer)
LENGTH_OF(SourceColourBuffer)
LENGTH_OF(SourcePropertyBuffer)
LENGTH_OF(SourceMotionBuffer)
LENGTH_OF(SourceParticleIndexBuffer)
LENGTH_OF(SourceParticleOffsetCountBuffer)
LENGTH_OF(RWSourceParticleIndexBuffer)
LENGTH_OF(ParticleMaterialBuffer)

// ---- random numbers

uint Hash(uint n)
{
    n = (n << 13) ^ n;
    return n * (n * n * 15731u + 789221u) + 1376312589u;
}

float Random01(uint n) { return float(Hash(n) & 0x7FFFFFFFu) * (1.0 / 2147483648.0); }
float RandomSigned(uint n) { return float(Hash(n) & 0x7FFFFFFFu) * (1.0 / 1073741824.0) - 1.0; }

uint2 PackHalf4(float4 c)
{
    return uint2(f32tof16(c.r) | (f32tof16(c.b) << 16), f32tof16(c.g) | (f32tof16(c.a) << 16));
}

float4 UnpackHalf4(uint2 p)
{
    return float4(f16tof32(p.x & 0xffffu), f16tof32(p.y & 0xffffu), f16tof32(p.x >> 16), f16tof32(p.y >> 16));
}

uint ParticleCount()
{
    return min(min(Length_RWPositionLifeBuffer(), Length_RWVelocityTimeBuffer()), Length_RWPropertyBuffer());
}

// ---- the source particles

uint SourceCount()
{
    return SourceIsOwnSystem != 0u ? ParticleCount()
                                   : min(Length_SourcePositionLifeBuffer(), Length_SourcePropertyBuffer());
}

// Accessors of one kind each (Own_: the emitting system's writable views,
// Other_: another system's buffers), so that an emission pass uses only the
// buffers of its kind: a compute pass may use at most 16 storage buffers.
float4 Own_PositionLife(uint s) { return RWPositionLifeBuffer[s].v; }
float4 Own_Colour(uint s) { return s < Length_RWColourBuffer() ? UnpackHalf4(RWColourBuffer[s].v) : float4(1, 1, 1, 1); }
ParticlePropertiesElement Own_Properties(uint s) { return RWPropertyBuffer[s]; }
float Own_TotalLife(uint s) { return RWVelocityTimeBuffer[s].v.w; }
float4 Other_PositionLife(uint s) { return SourcePositionLifeBuffer[s].v; }
float4 Other_Colour(uint s) { return s < Length_SourceColourBuffer() ? UnpackHalf4(SourceColourBuffer[s].v) : float4(1, 1, 1, 1); }
ParticlePropertiesElement Other_Properties(uint s) { return SourcePropertyBuffer[s]; }
// Another system's particles are aged by their emitter's life (its
// material record), which spares a buffer.
float Other_TotalLife(uint s)
{
    uint record = SourcePropertyBuffer[s].m_materialIndex & 255u;
    return record < Length_ParticleMaterialBuffer() ? ParticleMaterialBuffer[record].m_emitterLife : 0.0;
}

float4 SourcePositionLife(uint s)
{
    return SourceIsOwnSystem != 0u ? RWPositionLifeBuffer[s].v : SourcePositionLifeBuffer[s].v;
}

ParticlePropertiesElement SourceProperties(uint s)
{
    return SourceIsOwnSystem != 0u ? RWPropertyBuffer[s] : SourcePropertyBuffer[s];
}

[numthreads(64, 1, 1)]
void GenerateSourceParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = group.y * DispatchGroupCount * 64u + group.x * 64u + thread.x;
    if (i >= SourceCount()) return;
    if (SourcePositionLife(i).w <= 0.0 || (SourceProperties(i).m_materialIndex & 255u) != (SourceEmitterMaterial & 255u))
        return;
    uint slot;
    InterlockedAdd(RWSourceParticleIndexBuffer[0].v, 1u, slot);
    if (slot + 1u < Length_RWSourceParticleIndexBuffer()) RWSourceParticleIndexBuffer[slot + 1u].v = i;
}

// The source of birth t, or 0xFFFFFFFF for none: from the source
// emitter's range of the per-emitter index list, or from the list of a
// whole system's sources.
uint EmitterSourceOfBirth(uint t)
{
    uint listed = Length_SourceParticleIndexBuffer();
    uint record = SourceEmitterMaterial & 255u;
    if (record >= Length_SourceParticleOffsetCountBuffer()) return 0xFFFFFFFFu;
    uint2 offsetCount = SourceParticleOffsetCountBuffer[record].v;
    uint first = min(offsetCount.x, listed);
    uint n = min(offsetCount.y, listed - first);
    if (n == 0u) return 0xFFFFFFFFu;
    uint s = SourceParticleIndexBuffer[first + t % n].v;
    return s < ParticleCount() ? s : 0xFFFFFFFFu;
}

uint ListedSourceOfBirth(uint t, uint sources)
{
    uint listed = Length_SourceParticleIndexBuffer();
    uint n = listed > 0u ? min(SourceParticleIndexBuffer[0].v, listed - 1u) : 0u;
    if (n == 0u) return 0xFFFFFFFFu;
    uint s = SourceParticleIndexBuffer[1u + t % n].v;
    return s < sources ? s : 0xFFFFFFFFu;
}

// ---- emission

// True when the mask shows red where the source projects (x and y over w,
// then x 0.5 + 0.5); the white texture is bound without a mask.
bool PassesMask(float3 position)
{
    float4 m = mul(float4(position, 1.0), MaskTextureTransform);
    float2 uv = (abs(m.w) > 1e-20 ? m.xy / m.w : m.xy) * 0.5 + 0.5;
    return MaskTexture.SampleLevel(EmissionColourSampler, uv, 0).r > 0.0;
}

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

// The source's fade over its age, by its material's fade times.
float SourceFade(ParticlePropertiesElement e, float life, float total)
{
    uint record = e.m_materialIndex & 255u;
    if (record >= Length_ParticleMaterialBuffer()) return 1.0;
    ParticleMaterial m = ParticleMaterialBuffer[record];
    float a = total > 0.0 ? 1.0 - life / total : 0.0;
    float f = 1.0;
    if (a < m.m_fadeInTime) f = m.m_fadeInTime > 0.0 ? a / m.m_fadeInTime : 1.0;
    else if (a > m.m_fadeOutTime) f = m.m_fadeOutTime < 1.0 ? 1.0 - (a - m.m_fadeOutTime) / (1.0 - m.m_fadeOutTime) : 1.0;
    f = saturate(f);
    return f * f * (3.0 - 2.0 * f);
}

// Writes trail particle p of birth t behind source s.
void WriteTrail(uint t, uint p, uint s, float4 source, float4 colour, ParticlePropertiesElement sourceProperties)
{
    float3 position = source.xyz;
    if (s < Length_SourcePreviousPositionLifeBuffer()) {
        float4 previous = SourcePreviousPositionLifeBuffer[s].v;
        if (previous.w > 0.05) position = lerp(source.xyz, previous.xyz, Random01(t + 22729u));
    }
    uint seed = BaseRandomSeed;
    position += float3(RandomSigned(p + seed), RandomSigned(p + seed + 1970176u), RandomSigned(p + seed + 4938752u)) * Randomness;
    float life = Life * (1.0 - LifeRandomness) + Random01(t + 1268736u) * Life * LifeRandomness;
    if (life <= 0.0) return;
    float3 m = s < Length_SourceMotionBuffer() ? SourceMotionBuffer[s].v.xyz : float3(0, 0, 0);
    float3 q = float3(m.z, m.y, m.x);
    if ((Hash(p) & 0x7FFFFFFFu) < 0x40000000u) q = -q;
    float3 velocity = (m + (q - m) * InitialVelocityTangentAmount) * InitialVelocityAmount *
                      (0.5 + float(Hash(13u * p + 1337u) & 0x7FFFFFFFu) * (1.0 / 4294967296.0));
    RWPositionLifeBuffer[p].v = float4(position, life);
    if (p < Length_RWEmissionPositionBuffer()) RWEmissionPositionBuffer[p].v = float4(position, life);
    RWVelocityTimeBuffer[p].v = float4(velocity, life);
    ParticlePropertiesElement e = RWPropertyBuffer[p];
    e.m_materialIndex = (ParticleMaterialIndex & 255u) | PARTICLE_PARENT_IS_ALIVE;
    e.m_lineIndex = s;
    e.m_spawnCount = ((e.m_spawnCount & 0xFFFFu) + 1u) | (sourceProperties.m_spawnCount << 16);
    e.m_trailSourceParticleIndex = s + 1u;
    RWPropertyBuffer[p] = e;
    if (p < Length_RWColourBuffer()) RWColourBuffer[p].v = PackHalf4(colour);
    if (p < Length_RWParticleNormalBuffer()) RWParticleNormalBuffer[p].v = PackHalf4(float4(0, 0, 1, 1));
}

// One emission pass: Kind is Own_ or Other_, SOURCE picks the source of birth t.
#define DEFINE_EMIT_TRAIL(Name, Kind, SOURCE)                                                            \
    [numthreads(64, 1, 1)] void Name##CS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)  \
    {                                                                                                  \
        uint t = FoldedItem(group, thread, Length_CounterBuffer() > 0u ? CounterBuffer[0].v : 0u);     \
        uint p = EmissionTarget(t);                                                                    \
        if (p >= ParticleCount()) return;                                                              \
        uint s = SOURCE;                                                                               \
        if (s == 0xFFFFFFFFu) return;                                                                  \
        float4 source = Kind##PositionLife(s);                                                         \
        if (source.w <= 0.0 || !PassesMask(source.xyz)) return;                                       \
        uint serial;                                                                                   \
        InterlockedAdd(RWEmissionCounterBuffer[0].v, 1u, serial);                                      \
        ParticlePropertiesElement sourceProperties = Kind##Properties(s);                              \
        float4 colour = Kind##Colour(s);                                                               \
        colour.a *= SourceFade(sourceProperties, source.w, Kind##TotalLife(s));                        \
        WriteTrail(t, p, s, source, colour, sourceProperties);                                         \
    }

DEFINE_EMIT_TRAIL(EmitTrailParticlesEmitter, Own_, EmitterSourceOfBirth(t))
DEFINE_EMIT_TRAIL(EmitTrailParticlesOwnSystem, Own_, ListedSourceOfBirth(t, ParticleCount()))
DEFINE_EMIT_TRAIL(EmitTrailParticles, Other_, ListedSourceOfBirth(t, min(Length_SourcePositionLifeBuffer(), Length_SourcePropertyBuffer())))

// ---- following the source

float LifeBezier(float a)
{
    float r = 1.0 - a;
    return dot(ParentTransformLifeCoeffs, float4(r * r * r, 3.0 * a * r * r, 3.0 * a * a * r, a * a * a));
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = group.y * DispatchGroupCount * 64u + group.x * 64u + thread.x;
    if (i >= ParticleCount()) return;
    ParticlePropertiesElement e = RWPropertyBuffer[i];
    if ((e.m_materialIndex & 255u) != (ParticleMaterialIndex & 255u) || (e.m_materialIndex & PARTICLE_PARENT_IS_ALIVE) == 0u)
        return;
    float4 pl = RWPositionLifeBuffer[i].v;
    if (pl.w <= 0.0) return;
    uint s = e.m_trailSourceParticleIndex - 1u;
    bool alive = e.m_trailSourceParticleIndex > 0u && s < SourceCount() && SourcePositionLife(s).w > TimeDelta;
    if (!alive) {
        e.m_materialIndex &= ~PARTICLE_PARENT_IS_ALIVE;
        RWPropertyBuffer[i] = e;
        return;
    }
    float3 d = SourcePositionLife(s).xyz - pl.xyz;
    float gap = length(d);
    if (gap <= 0.0 || i >= Length_RWAffectorVelocityBuffer()) return;
    float total = RWVelocityTimeBuffer[i].v.w;
    float a = total > 0.0 ? 1.0 - saturate(pl.w / total) : 1.0;
    float w = saturate(LifeBezier(a) * ParentTransformWeight *
                       (1.0 + saturate(ParentTransformRandomness) * RandomSigned(137u * i + 123u)));
    float4 av = RWAffectorVelocityBuffer[i].v;
    RWAffectorVelocityBuffer[i].v = float4(lerp(av.xyz, d / gap * min(gap, TimeDelta * 5.0), w), av.w);
}

#include "ParticleEmissionCounter.fxh"

#define COMPUTE_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COMPUTE_TECHNIQUE(GenerateSourceParticles)
COMPUTE_TECHNIQUE(EmitTrailParticles)
COMPUTE_TECHNIQUE(EmitTrailParticlesEmitter)
COMPUTE_TECHNIQUE(EmitTrailParticlesOwnSystem)
COMPUTE_TECHNIQUE(GenerateAffectorVelocities)
COMPUTE_TECHNIQUE(IncrementEmissionCounter)
