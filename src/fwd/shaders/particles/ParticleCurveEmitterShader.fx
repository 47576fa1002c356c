// The spline emitter's passes.
//
// "EmitSpline": birth t takes dead particle p of the respawn list, draws a
// spline time T in [SPLINETIMEMIN, SPLINETIMEMAX] (wrapped on a looping
// spline, clamped to an open spline's end), evaluates the point record's
// cubic Hermite segment there and places the particle a random radius off
// the curve along one normal of it, placed by WORLD. The birth time is kept
// in the w of the particle's emission position.
// "GenerateAffectorVelocities": each live particle of this emitter moves
// its spline time on by FOLLOWSPLINERATE x TIMEDELTA and is pushed by the
// curve's step between the two times, times FOLLOWSPLINEAMOUNT.
//
// Every index read from or written to a buffer is bounded by that buffer's
// length: GL does not drop out-of-range storage reads and writes.

#include "ShaderSharedStructures.h"
#include "ParticleDispatch.fxh"
#include "CloneSourceRecords.h"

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
StructuredBuffer<SplineStruct> SplinePointBuffer : SPLINEPOINTBUFFER;

Texture2D EmissionColourTexture : EMISSIONCOLOURTEXTURE;
SamplerState EmissionColourSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

float4x4 World : WORLD;
uint ParticleMaterialIndex : PARTICLEMATERIALINDEX;
uint FrameEmissionCount : FRAMEEMISSIONCOUNT;
uint RespawnEnabled : RESPAWNEANBLED;
uint MaxSpawnCount : MAXSPAWNCOUNT;
uint BaseRandomSeed : BASERANDOMSEED;
uint UseRepeatableRandoms : USEREPEATABLERANDOMS;
float Life : LIFE;
float LifeRandomness : LIFERANDOMNESS;
float Randomness : RANDOMNESS;
float Radius : RADIUS;
float RadiusRandomness : RADIUSRANDOMNESS;
float SplineTimeMin : SPLINETIMEMIN;
float SplineTimeMax : SPLINETIMEMAX;
float SplineEndTime : SPLINEENDTIME;
uint SplinePointCount : SPLINEPOINTCOUNT;
uint SplineLooping : SPLINELOOPING;
float InitialDirVelocity : INITIALDIRVELOCITY;
float InitialNormalVelocity : INITIALNORMALVELOCITY;
float FollowSplineAmount : FOLLOWSPLINEAMOUNT;
float FollowSplineRate : FOLLOWSPLINERATE;
float TimeDelta : TIMEDELTA;
float4 EmissionColour : EMISSIONCOLOUR;
float EmissionColourParameter : EMISSIONCOLOURPARAMETER;
uint EmissionColourMode : EMISSIONCOLOURMODE;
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
LENGTH_OF(RWEmissionCounterBuffer)
LENGTH_OF(SplinePointBuffer)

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

uint ParticleCount()
{
    return min(min(Length_RWPositionLifeBuffer(), Length_RWVelocityTimeBuffer()), Length_RWPropertyBuffer());
}

// ---- the curve

uint PointCount() { return min(SplinePointCount, Length_SplinePointBuffer()); }

// A spline time brought into the spline: around the loop, else no further
// than the end.
float WrapSplineTime(float t)
{
    if (SplineLooping != 0u) {
        if (t >= SplineEndTime) {
            if (SplineEndTime <= 0.0) return 0.0;
            float f = t / SplineEndTime;
            return (f - trunc(f)) * SplineEndTime;
        }
        return t;
    }
    return min(t, SplineEndTime);
}

// The point record whose segment holds time t, and t's place u in it.
SplineStruct SegmentAt(float t, out float u)
{
    uint n = PointCount();
    uint k = n - 1u;
    for (uint j = 0u; j + 1u < n; ++j) {
        if (t < SplineTime(SplinePointBuffer[j + 1u])) {
            k = j;
            break;
        }
    }
    SplineStruct s = SplinePointBuffer[k];
    float span = SplineNextTime(s) - SplineTime(s);
    u = span > 0.0 ? (t - SplineTime(s)) / span : 0.0;
    return s;
}

float3 HermitePoint(SplineStruct s, float u)
{
    float u2 = u * u, u3 = u2 * u;
    return (2.0 * u3 - 3.0 * u2 + 1.0) * SplinePosition(s) + (u3 - 2.0 * u2 + u) * SplineOutgoingTangent(s) +
           (-2.0 * u3 + 3.0 * u2) * SplineNextPosition(s) + (u3 - u2) * SplineIncomingTangent(s);
}

float3 HermiteDerivative(SplineStruct s, float u)
{
    float u2 = u * u;
    return (6.0 * u2 - 6.0 * u) * SplinePosition(s) + (3.0 * u2 - 4.0 * u + 1.0) * SplineOutgoingTangent(s) +
           (-6.0 * u2 + 6.0 * u) * SplineNextPosition(s) + (3.0 * u2 - 2.0 * u) * SplineIncomingTangent(s);
}

float3 CurvePoint(float t)
{
    float u;
    SplineStruct s = SegmentAt(t, u);
    return HermitePoint(s, u);
}

float3 SafeUnit(float3 v, float3 fallback)
{
    float l = length(v);
    return l > 1e-20 ? v / l : fallback;
}

// ---- emission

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

float4 EmissionColourFor(uint s)
{
    if (EmissionColourMode == 0u) return EmissionColour;
    float u = EmissionColourMode == 3u ? Random01(s) : EmissionColourParameter;
    return EmissionColourTexture.SampleLevel(EmissionColourSampler, float2(u, 0.5), 0);
}

[numthreads(64, 1, 1)]
void EmitSplineCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint t = FoldedItem(group, thread, Length_CounterBuffer() > 0u ? CounterBuffer[0].v : 0u);
    uint p = EmissionTarget(t);
    if (p >= ParticleCount() || PointCount() == 0u) return;
    uint serial = 0u;
    if (Length_RWEmissionCounterBuffer() > 0u) InterlockedAdd(RWEmissionCounterBuffer[0].v, 1u, serial);
    uint s = UseRepeatableRandoms != 0u ? p : serial;

    float T = WrapSplineTime(lerp(SplineTimeMin, SplineTimeMax, Random01(7u * s + BaseRandomSeed + 13148u)));
    float u;
    SplineStruct segment = SegmentAt(T, u);
    float3 curve = HermitePoint(segment, u);
    float3 d = SafeUnit(HermiteDerivative(segment, u), float3(0, 0, 1));
    float3 a = abs(d.y) < 0.9 ? float3(1, 0, 0) : float3(0, 1, 0);
    // A direction along the X axis meets the first helper axis: take the
    // second there rather than normalise a zero vector.
    float3 c = cross(d, a);
    if (dot(c, c) < 1e-12) c = cross(d, float3(0, 1, 0));
    float3 e1 = SafeUnit(c, float3(0, 1, 0));
    float3 radial = SafeUnit(cross(d, e1), float3(1, 0, 0));

    float r = max(Radius + RadiusRandomness * RandomSigned(p + 5921530u), 0.0);
    float3 local = curve + radial * r +
                   float3(RandomSigned(p), RandomSigned(p + 1970176u), RandomSigned(p + 4938752u)) * Randomness;
    float3 position = mul(float4(local, 1.0), World).xyz;
    float3 worldRadial = SafeUnit(mul(float4(radial, 0.0), World).xyz, radial);
    float3 worldDirection = SafeUnit(mul(float4(d, 0.0), World).xyz, d);
    float life = Life * (1.0 - LifeRandomness) + Random01(s + BaseRandomSeed + 1268736u) * Life * LifeRandomness;

    RWPositionLifeBuffer[p].v = float4(position, life);
    if (p < Length_RWEmissionPositionBuffer()) RWEmissionPositionBuffer[p].v = float4(position, T);
    RWVelocityTimeBuffer[p].v = float4(worldDirection * InitialDirVelocity + worldRadial * InitialNormalVelocity, life);
    if (p < Length_RWParticleNormalBuffer()) RWParticleNormalBuffer[p].v = PackHalf4(float4(worldRadial, 1.0));
    ParticlePropertiesElement e = RWPropertyBuffer[p];
    e.m_materialIndex = ParticleMaterialIndex;
    e.m_lineIndex = 0xFFFFFFFFu;
    e.m_spawnCount = e.m_spawnCount + 1u;
    e.m_trailSourceParticleIndex = 0u;
    RWPropertyBuffer[p] = e;
    if (p < Length_RWColourBuffer()) RWColourBuffer[p].v = PackHalf4(EmissionColourFor(s));
}

// ---- following the spline

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = group.y * DispatchGroupCount * 64u + group.x * 64u + thread.x;
    if (i >= ParticleCount() || i >= Length_RWEmissionPositionBuffer() || i >= Length_RWAffectorVelocityBuffer() ||
        PointCount() == 0u)
        return;
    if ((RWPropertyBuffer[i].m_materialIndex & 255u) != (ParticleMaterialIndex & 255u)) return;
    if (RWPositionLifeBuffer[i].v.w <= 0.0) return;
    float4 emission = RWEmissionPositionBuffer[i].v;
    float T = WrapSplineTime(emission.w);
    float next = WrapSplineTime(T + FollowSplineRate * TimeDelta);
    RWEmissionPositionBuffer[i].v = float4(emission.xyz, next);
    float4 av = RWAffectorVelocityBuffer[i].v;
    RWAffectorVelocityBuffer[i].v = float4(av.xyz + (CurvePoint(next) - CurvePoint(T)) * FollowSplineAmount, av.w);
}

#include "ParticleEmissionCounter.fxh"

#define COMPUTE_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COMPUTE_TECHNIQUE(EmitSpline)
COMPUTE_TECHNIQUE(GenerateAffectorVelocities)
COMPUTE_TECHNIQUE(IncrementEmissionCounter)
