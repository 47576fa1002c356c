// Bins a GPU particle system's live particles into a coarse cubic grid for
// the particle-shape kind: per cell, where its particles and their
// rotations lie in two lists. A cell without particles lists one
// placeholder, its nearest particle. Particle rotations follow the
// particles' motion, turning at most MAXROTATIONRATE per axis a frame.
//
// The lists have a fixed size: entries beyond it are not written and a
// cell whose entries would not all fit lists none (count 0).
#include "ShaderSharedStructures.h"

uint MaxNumParticles : MAXNUMPARTICLES;
uint ListCapacity : LISTCAPACITY;
float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float4x4 WorldToGrid : WORLDTOGRID;
float4x4 GridToWorld : GRIDTOWORLD;
float3 GridSize : GRIDSIZE;
float3 InvGridSize : INVGRIDSIZE;
float InvParticleSize : INVPARTICLESIZE;
float ParticleSize : PARTICLESIZE;
float PotentialCutoff : POTENTIALCUTOFF;
float MaxRotationRate : MAXROTATIONRATE;
float GridWorldScale : GRIDWORLDSCALE;
float GridWorldBias : GRIDWORLDBIAS;
int GridDimension : GRIDDIMENSION;
int OutputPotentials : OUTPUTPOTENTIALS;
int UseColours : USECOLOURS;

StructuredBuffer<float4> PositionLifeBuffer : POSITIONLIFEBUFFER;
StructuredBuffer<float4> VelocityTimeBuffer : VELOCITYTIMEBUFFER;
StructuredBuffer<float4> ParticleMotionBuffer : PARTICLEMOTIONBUFFER;
StructuredBuffer<uint2> ColourBuffer : COLOURBUFFER;
StructuredBuffer<ParticlePropertiesElement> PropertyBuffer : PROPERTYBUFFER;
StructuredBuffer<uint2> ShadedColourBuffer : SHADEDCOLOURBUFFER;
StructuredBuffer<ParticleMaterial> ParticleMaterialBuffer;

// Rotation record: three angles (12 bytes).
struct ParticleRotation {
    float x;
    float y;
    float z;
};
RWStructuredBuffer<ParticleRotation> RWParticleRotationBuffer : RWPARTICLEROTATIONBUFFER;
StructuredBuffer<ParticleRotation> ParticleRotationBuffer : PARTICLEROTATIONBUFFER;
RWStructuredBuffer<uint> RWListCountBuffer : RWLISTCOUNTBUFFER;
RWTexture3D<uint2> RWCellBuffer : RWCELLBUFFER;
RWStructuredBuffer<float4> RWParticleListBuffer : RWPARTICLELISTBUFFER;
RWStructuredBuffer<float4> RWParticleRotationListBuffer : RWPARTICLEROTATIONLISTBUFFER;

static const float kPi = 3.14159265f;

float WrapAngle(float a) { return a - 2.0f * kPi * floor((a + kPi) / (2.0f * kPi)); }

[numthreads(64, 1, 1)]
void UpdateRotationsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= MaxNumParticles) return;
    ParticleRotation r = RWParticleRotationBuffer[i];
    float3 m = ParticleMotionBuffer[i].xyz;
    float speed = length(m);
    if (speed > 0.001f) {
        float3 u = m / speed;
        // Straight up or down the heading is 0 (atan2(0, 0) differs between
        // platforms).
        float heading = (u.x == 0.0f && u.z == 0.0f) ? 0.0f : atan2(u.z, u.x);
        float3 target = float3(kPi * 0.5f - acos(clamp(u.y, -1.0f, 1.0f)), heading, 0.0f);
        float3 current = float3(r.x, r.y, r.z);
        float3 step = float3(WrapAngle(target.x - current.x), WrapAngle(target.y - current.y),
                             WrapAngle(target.z - current.z));
        current += clamp(step, -MaxRotationRate, MaxRotationRate);
        r.x = current.x;
        r.y = current.y;
        r.z = current.z;
    }
    RWParticleRotationBuffer[i] = r;
}

groupshared uint SharedNearestDistance;
groupshared uint SharedNearestIndex;
groupshared uint SharedCount;
groupshared uint SharedOffset;

float4 RotationQuaternion(ParticleRotation r)
{
    float3 h = float3(r.x, r.y, r.z) * 0.5f;
    float3 s = sin(h), c = cos(h);
    return float4(c.x * c.y * c.z + s.x * s.y * s.z, s.x * c.y * c.z - c.x * s.y * s.z,
                  c.x * s.y * c.z + s.x * c.y * s.z, c.x * c.y * s.z - s.x * s.y * c.z);
}

float LifeScale(uint i, float life)
{
    float f = saturate(life / VelocityTimeBuffer[i].w);
    float t = 1.0f - f;
    float a0 = t < 0.2f ? 5.0f * t : (t > 0.8f ? 5.0f * f : 1.0f);
    return a0 * a0 * (3.0f - 2.0f * a0);
}

[numthreads(64, 1, 1)]
void GenerateCellPointsCS(uint3 t : SV_GroupThreadID, uint3 g : SV_GroupID)
{
    if (t.x == 0u) {
        SharedNearestDistance = 0xFFFFFFFFu;
        SharedNearestIndex = 0xFFFFFFFFu;
        SharedCount = 0u;
        SharedOffset = 0xFFFFFFFFu;
    }
    GroupMemoryBarrierWithGroupSync();
    float3 q = float3(g) * InvGridSize * GridWorldScale + GridWorldBias;
    float3 corner = mul(float4(q, 1.0f), GridToWorld).xyz;
    float e = length(mul(InvGridSize * GridWorldScale, (float3x3)GridToWorld));
    float reach = e + ParticleSize;

    uint count = 0u;
    float smallest = 1e30f;
    uint smallestIndex = 0u;
    for (uint i = t.x; i < MaxNumParticles; i += 64u) {
        float4 pl = PositionLifeBuffer[i];
        if (pl.w <= 0.0f) continue;
        float s = length(pl.xyz - corner) - reach;
        if (s < e) ++count;
        if (s < smallest) {
            smallest = s;
            smallestIndex = i;
        }
    }
    // The nearest particle: the smallest quantised distance first, then the
    // lowest index among the threads that found it. The index keeps all 32
    // bits, so no count of particles aliases it, and 0xFFFFFFFF (no
    // particle) lies outside the index range.
    uint quantised = uint(min(max(smallest, 0.0f), 100.0f) * 4096.0f);
    uint previous;
    if (smallest < 1e30f) InterlockedMin(SharedNearestDistance, quantised, previous);
    GroupMemoryBarrierWithGroupSync();
    if (smallest < 1e30f && quantised == SharedNearestDistance) InterlockedMin(SharedNearestIndex, smallestIndex, previous);
    uint localOffset = 0u;
    if (count > 0u) InterlockedAdd(SharedCount, count, localOffset);
    GroupMemoryBarrierWithGroupSync();
    if (t.x == 0u) {
        uint n = SharedCount;
        uint base;
        InterlockedAdd(RWListCountBuffer[0], max(n, 1u), base);
        bool fits = base + max(n, 1u) <= ListCapacity;
        if (!fits) n = 0u;
        RWCellBuffer[g] = uint2(base, fits ? n : 0u);
        SharedOffset = fits ? base : 0xFFFFFFFFu;
        if (fits && n == 0u) {
            uint nearest = SharedNearestIndex;
            float3 position = float3(100000.0f, 100000.0f, 100000.0f);
            if (nearest < MaxNumParticles) position = PositionLifeBuffer[nearest].xyz;
            RWParticleListBuffer[base] = float4(position, ParticleSize);
            RWParticleRotationListBuffer[base] = float4(0.0f, 0.0f, 1.0f, 0.0f);
        }
        if (fits && n > 0u) SharedCount = n;
        else SharedCount = 0u;
    }
    GroupMemoryBarrierWithGroupSync();
    if (count == 0u || SharedCount == 0u || SharedOffset == 0xFFFFFFFFu) return;
    uint written = 0u;
    for (uint j = t.x; j < MaxNumParticles; j += 64u) {
        float4 pl = PositionLifeBuffer[j];
        if (pl.w <= 0.0f) continue;
        float s = length(pl.xyz - corner) - reach;
        if (!(s < e)) continue;
        uint slot = SharedOffset + localOffset + written;
        ++written;
        RWParticleListBuffer[slot] = float4(pl.xyz, ParticleSize * LifeScale(j, pl.w));
        RWParticleRotationListBuffer[slot] = RotationQuaternion(ParticleRotationBuffer[j]);
    }
}

technique11 UpdateRotations { pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdateRotationsCS())); } }
technique11 GenerateCellPoints { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellPointsCS())); } }
