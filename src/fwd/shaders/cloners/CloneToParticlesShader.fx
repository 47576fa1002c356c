// Clone To Particles: clone slots that each follow one living particle from
// frame to frame. Gathering collects the particles that may be taken (alive,
// visible, of the right age, followed by no slot last frame); each slot
// keeps its particle until it dies or turns invisible, then takes the next
// candidate; a rotation and smoothed scale per particle move towards the
// particle's motion and size; every followed particle makes a clone. Every
// index a kernel reads is bounded by its buffer.
#include "CloneSourceCommon.fxh"

#define NO_PARTICLE 0xFFFFFFFF

float CloneSizeRandomness : CLONESIZERANDOMNESS;
float CloneLuminanceRandomness : CLONELUMINANCERANDOMNESS;
float ParticleMinAge : PARTICLEMINAGE;
float ParticleMaxAge : PARTICLEMAXAGE;
uint RotationMode : ROTATIONMODE;
float RotationRate : ROTATIONRATE;
float RotationRateRandomness : ROTATIONRATERANDOMNESS;
float TimeDelta : TIMEDELTA;
uint MaxNumParticles : MAXNUMPARTICLES;
float MaxRotationRate : MAXROTATIONRATE;
float ScaleStiffness : SCALESTIFFNESS;
uint ParticleEmitterIdMask : PARTICLEEMITTERIDMASK;
uint ParticleEmitterIndex : PARTICLEEMITTERINDEX;

StructuredBuffer<float4> ParticlePositions : PARTICLEPOSITIONBUFFER;
StructuredBuffer<float4> ParticleVelocities : PARTICLEVELOCITYBUFFER;
StructuredBuffer<uint2> ParticleShadedColours : PARTICLESHADEDCOLOURBUFFER;
StructuredBuffer<uint2> ParticleNormals : PARTICLENORMALBUFFER;
StructuredBuffer<float4> ParticleMotion : PARTICLEMOTIONBUFFER;
StructuredBuffer<ParticlePropertiesElement> ParticleProperties : PARTICLEPROPERTYBUFFER;
StructuredBuffer<uint2> EmitterOffsetCounts : EMITTERPARTICLEOFFSETCOUNTSBUFFER;
StructuredBuffer<uint> EmitterParticleIndices : EMITTERPARTICLEINDEXBUFFER;

StructuredBuffer<uint> UsedParticles : USEDPARTICLEINDEXBUFFER;
RWStructuredBuffer<uint> RWUsedParticles : RWUSEDPARTICLEINDEXBUFFER;
RWStructuredBuffer<uint> RWParticleIndices : RWPARTICLEINDEXBUFFER;
StructuredBuffer<uint> ParticleIndices : PARTICLEINDEXBUFFER;
ByteAddressBuffer CandidateCount : COUNTERBUFFER;
RWStructuredBuffer<uint> RWTakeCounter : RWCOUNTERBUFFER;
RWStructuredBuffer<float4> RWParticleRotations : RWPARTICLEROTATIONBUFFER;
StructuredBuffer<float4> ParticleRotations : PARTICLEROTATIONBUFFER;

uint ParticleCount()
{
    uint n, s;
    ParticlePositions.GetDimensions(n, s);
    return min(n, MaxNumParticles);
}

float4 ParticleColour(uint p)
{
    uint n, s;
    ParticleShadedColours.GetDimensions(n, s);
    if (p >= n)
        return float4(1, 1, 1, 1);
    uint2 w = ParticleShadedColours[p];
    return float4(f16tof32(w.x & 0xFFFF), f16tof32(w.y & 0xFFFF), f16tof32(w.x >> 16), f16tof32(w.y >> 16));
}

float ParticleSize(uint p)
{
    uint n, s;
    ParticleNormals.GetDimensions(n, s);
    return p < n ? f16tof32(ParticleNormals[p].y >> 16) : 1.0;
}

float ParticleLifetime(uint p)
{
    uint n, s;
    ParticleVelocities.GetDimensions(n, s);
    return p < n ? ParticleVelocities[p].w : 0.0;
}

bool ParticleVisible(uint p)
{
    return p < ParticleCount() && ParticlePositions[p].w > 0.0 && ParticleColour(p).a > 0.0;
}

bool ParticleFollowed(uint p)
{
    uint n, s;
    UsedParticles.GetDimensions(n, s);
    uint word = p >> 5;
    return word < n && (UsedParticles[word] & (1u << (p & 31))) != 0;
}

// Living, visible, free particles of the right normalised age.
void GatherCandidate(uint p)
{
    if (!ParticleVisible(p) || ParticleFollowed(p))
        return;
    float lifetime = ParticleLifetime(p);
    float age = 1.0 - saturate(lifetime > 0.0 ? ParticlePositions[p].w / lifetime : 0.0);
    if (age < ParticleMinAge || age > ParticleMaxAge)
        return;
    uint capacity, stride;
    RWParticleIndices.GetDimensions(capacity, stride);
    uint slot = RWParticleIndices.IncrementCounter();
    if (slot >= capacity) {
        RWParticleIndices.DecrementCounter();
        return;
    }
    RWParticleIndices[slot] = p;
}

[numthreads(64, 1, 1)]
void GatherActiveParticleIndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint p = id.x;
    if (p >= ParticleCount())
        return;
    uint n, s;
    ParticleProperties.GetDimensions(n, s);
    uint emitter = p < n ? ParticleProperties[p].m_materialIndex & 0xFF : 0;
    if (((1u << (emitter & 31)) & ParticleEmitterIdMask) == 0)
        return;
    GatherCandidate(p);
}

[numthreads(64, 1, 1)]
void GatherActiveParticleIndicesEmitterCS(uint3 id : SV_DispatchThreadID)
{
    uint emitters, s;
    EmitterOffsetCounts.GetDimensions(emitters, s);
    if (ParticleEmitterIndex >= emitters)
        return;
    uint2 range = EmitterOffsetCounts[ParticleEmitterIndex];
    uint n;
    EmitterParticleIndices.GetDimensions(n, s);
    if (id.x >= range.y || range.x >= n || id.x >= n - range.x)
        return;
    GatherCandidate(EmitterParticleIndices[range.x + id.x]);
}

[numthreads(64, 1, 1)]
void UpdateParticleIndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint c = id.x;
    uint slots, s;
    RWParticleIndices.GetDimensions(slots, s);
    if (c >= slots)
        return;
    if (c >= CloneCount) {
        RWParticleIndices[c] = NO_PARTICLE;
        return;
    }
    uint p = RWParticleIndices[c];
    if (p != NO_PARTICLE && !ParticleVisible(p))
        p = NO_PARTICLE;
    if (p == NO_PARTICLE) {
        uint taken;
        InterlockedAdd(RWTakeCounter[0], 1, taken);
        uint candidates, n;
        ParticleIndices.GetDimensions(n, s);
        candidates = min(CandidateCount.Load(0), n);
        if (taken < candidates) {
            p = ParticleIndices[taken];
            uint rotations;
            RWParticleRotations.GetDimensions(rotations, s);
            if (p < rotations)
                RWParticleRotations[p] = float4(0, 0, 0, 0);
        }
    }
    RWParticleIndices[c] = p;
    if (p != NO_PARTICLE) {
        uint words;
        RWUsedParticles.GetDimensions(words, s);
        if ((p >> 5) < words)
            InterlockedOr(RWUsedParticles[p >> 5], 1u << (p & 31));
    }
}

uint SlotParticle(uint c)
{
    uint n, s;
    ParticleIndices.GetDimensions(n, s);
    return c < n ? ParticleIndices[c] : NO_PARTICLE;
}

// Wrapped into [-pi, pi].
float WrapAngle(float a)
{
    float f = frac((a + 2.0 * CLONE_PI) / (2.0 * CLONE_PI));
    return f > 0.5 ? (f - 1.0) * 2.0 * CLONE_PI : f * 2.0 * CLONE_PI;
}

[numthreads(64, 1, 1)]
void UpdateParticleRotationsCS(uint3 id : SV_DispatchThreadID)
{
    uint c = id.x;
    if (c >= CloneCount)
        return;
    uint p = SlotParticle(c);
    uint rotations, s;
    RWParticleRotations.GetDimensions(rotations, s);
    if (p == NO_PARTICLE || p >= rotations || p >= ParticleCount())
        return;
    float4 q = RWParticleRotations[p];
    uint n;
    ParticleMotion.GetDimensions(n, s);
    float3 m = p < n ? ParticleMotion[p].xyz : float3(0, 0, 0);
    if (length(m) > 0.00001) {
        float3 d = normalize(m);
        if (RotationMode == 0) {
            float3 target = float3(-asin(clamp(d.y, -1.0, 1.0)), 0.5 * CLONE_PI - atan2(d.z, d.x), 0.0);
            float3 step = float3(WrapAngle(target.x - q.x), WrapAngle(target.y - q.y), WrapAngle(target.z - q.z));
            q.xyz += clamp(step, -MaxRotationRate, MaxRotationRate);
        } else {
            float rate = RotationRate * ((1.0 - RotationRateRandomness) + RotationRateRandomness * NormalisedRand(p));
            q.xyz += abs(float3(d.y, d.z, d.x)) * rate * TimeDelta;
        }
    }
    float a = saturate(ParticleColour(p).a);
    q.w += ScaleStiffness * (a * a * ParticleSize(p) - q.w);
    RWParticleRotations[p] = q;
}

[numthreads(64, 1, 1)]
void GenerateParticleClonesCS(uint3 id : SV_DispatchThreadID)
{
    uint c = id.x;
    if (c >= CloneCount)
        return;
    uint p = SlotParticle(c);
    if (p == NO_PARTICLE || !ParticleVisible(p))
        return;
    uint rotations, s;
    ParticleRotations.GetDimensions(rotations, s);
    float4 q = p < rotations ? ParticleRotations[p] : float4(0, 0, 0, 1);
    float size = max(0.0, 1.0 + CloneSizeRandomness * (NormalisedRand(13 * c + 1337) - 1.0));
    float luminance = max(0.0, 1.0 + CloneLuminanceRandomness * (NormalisedRand(7 * c + 911) - 1.0));
    float scale = size * (ScaleAffectsClones != 0 ? q.w : 1.0) * CloneScale;
    float4 colour = ParticleColour(p);
    colour.rgb *= luminance;
    float3 rotation = RotationAffectsClones != 0 ? q.xyz : float3(0, 0, 0);
    AppendCloneRecord(MakeCloneRecord(ParticlePositions[p].xyz, rotation, float3(scale, scale, scale), c, colour));
}

technique11 GatherActiveParticleIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, GatherActiveParticleIndicesCS())); } }
technique11 GatherActiveParticleIndicesEmitter { pass P0 { SetComputeShader(CompileShader(cs_5_0, GatherActiveParticleIndicesEmitterCS())); } }
technique11 UpdateParticleIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdateParticleIndicesCS())); } }
technique11 UpdateParticleRotations { pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdateParticleRotationsCS())); } }
technique11 GenerateParticleClones { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateParticleClonesCS())); } }
