// Explode affector: gives each newly emitted particle inside its sphere a
// one-time push (after emission), outwards in a random direction or from
// the affector's centre and shaped as a sphere, cylinder, disc or rippled
// sphere; or, in the swirl mode, records where the particle started and
// keeps turning it about the affector's Y axis at every update. Bit 11 of
// a particle's material word marks it as handled.

#include "ParticleAffectorCommon.fxh"

static const uint ExplodedBit = 2048u;

float SpreadAngle : SPREADANGLE; // not used by the kernels
float VelocityScale : VELOCITYSCALE;
float Randomness : RANDOMNESS;
float Radius : RADIUS;
int ExplodeMode : EXPLODEMODE;   // 0 random direction, 1 from the centre, 2 swirl
int ExplodeShape : EXPLODESHAPE; // 0 sphere, 1 cylinder, 2 disc, 3 rippled sphere
float AffectedParticleAmount : AFFECTEDPARTICLEAMOUNT;

RWStructuredBuffer<float4> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;
// Read and written in place (the read-only views of the same buffers are
// not used: one buffer is not bound both ways at once).
RWStructuredBuffer<ParticlePropertiesElement> RWPropertyBuffer : RWPROPERTYBUFFER;

// The emitter selection of the common header, on the writable view.
bool ExplodeSelectsEmitter(uint index)
{
    uint emitter = RWPropertyBuffer[index].m_materialIndex & 255u;
    uint word = emitter >= 32u ? AffectorEmitterMask1 : AffectorEmitterMask0;
    return ((word >> (emitter & 31u)) & 1u) != 0u;
}

// Slot, emitter, share of slots, sphere and mask; the mask value comes back.
bool ExplodeSelects(uint index, float3 local, float3 position, float threshold, out float mask)
{
    mask = 0.0;
    uint positions, velocities, properties, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    RWVelocityTimeBuffer.GetDimensions(velocities, stride);
    RWPropertyBuffer.GetDimensions(properties, stride);
    if (index >= MaxNumParticles || index >= positions || index >= velocities || index >= properties
        || !ExplodeSelectsEmitter(index))
        return false;
    if (float(AffectorHash(index) & 4095u) >= AffectedParticleAmount * 4096.0)
        return false;
    if (!(length(local) < Radius))
        return false;
    mask = AffectorMaskFactor(position);
    return mask > threshold;
}

float3 ExplodeShaped(float3 d)
{
    if (ExplodeShape == 1) {
        float3 c = float3(d.x, 0.001 * d.y, d.z);
        float l = length(c);
        return l > 0.0 ? c / l : c;
    }
    if (ExplodeShape == 2) {
        float l = length(d);
        float3 n = l > 0.0 ? d / l : d;
        return n * (pow(saturate(1.0 - abs(n.y)), 8.0) * 0.95 + 0.05);
    }
    if (ExplodeShape == 3)
        return d * (abs(sin(20.0 * d.y)) * 0.9 + 0.1);
    return d;
}

float ExplodeRandomFactor(uint index) { return AffectorUnitRandom(AffectorHash(index * 1337u + 13u)) - 1.0; }

[numthreads(64, 1, 1)]
void GenerateSpawnAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (index >= MaxNumParticles)
        return;
    uint positions, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    float4 positionLife = PositionLifeBuffer[min(index, max(positions, 1u) - 1u)];
    float3 local = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    float mask;
    if (!ExplodeSelects(index, local, positionLife.xyz, 0.01, mask))
        return;
    ParticlePropertiesElement property = RWPropertyBuffer[index];
    if ((property.m_materialIndex & ExplodedBit) != 0u)
        return;
    property.m_materialIndex |= ExplodedBit;
    if (ExplodeMode == 2) {
        // The swirl starts from where the particle is now.
        property.m_trailSourceParticleIndex = f32tof16(local.x) | (f32tof16(local.z) << 16);
        RWPropertyBuffer[index] = property;
        return;
    }
    RWPropertyBuffer[index] = property;
    float3 jitter = float3(AffectorSignedRandom(AffectorHash(index + 17u)),
                           AffectorSignedRandom(AffectorHash(index + 191u)),
                           AffectorSignedRandom(AffectorHash(index + 1337u)));
    float3 d = ExplodeMode == 1 ? local : jitter;
    float l = length(d);
    d = l > 0.0 ? d / l : float3(0.0, 0.0, 0.0);
    d = ExplodeShaped(d) + 0.1 * Randomness * jitter;
    float size = length(d);
    float3 turned = mul(d, (float3x3)World);
    float turnedSize = length(turned);
    d = turnedSize > 0.0 ? turned * (size / turnedSize) : float3(0.0, 0.0, 0.0);
    float4 velocityTime = RWVelocityTimeBuffer[index];
    velocityTime.xyz += d * (mask * VelocityScale * clamp(1.0 + Randomness * ExplodeRandomFactor(index), -1.0, 1.0));
    RWVelocityTimeBuffer[index] = velocityTime;
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    if (ExplodeMode != 2 || index >= MaxNumParticles)
        return;
    uint positions, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    float4 positionLife = PositionLifeBuffer[min(index, max(positions, 1u) - 1u)];
    float3 local = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    float mask;
    if (!ExplodeSelects(index, local, positionLife.xyz, 0.001, mask))
        return;
    ParticlePropertiesElement property = RWPropertyBuffer[index];
    property.m_materialIndex |= ExplodedBit;
    RWPropertyBuffer[index] = property;
    uint packed = property.m_trailSourceParticleIndex;
    float2 a = float2(f16tof32(packed & 0xFFFFu), f16tof32(packed >> 16));
    float al = length(a);
    a = al > 0.0 ? a / al : float2(0.0, 0.0);
    float4 velocityTime = RWVelocityTimeBuffer[index];
    float age = max(velocityTime.w - positionLife.w, 0.0);
    float angle = pow(age, 1.3) * 1.4
                  + 0.41 * sin(AffectorUnitRandom(AffectorHash(index + 1337u)) + 3.0 * age);
    if (a.x > 0.0)
        angle = -angle;
    angle *= float(AffectorHash(index)) * (1.0 / 4294967296.0) + 0.5;
    float c = cos(angle), s = sin(angle);
    float3 d = float3(a.x * c - a.y * s, 0.0, a.x * s + a.y * c) / (1.0 + 0.2 * age);
    d = ExplodeShaped(d);
    velocityTime.xyz += d * (mask * VelocityScale * (1.0 + saturate(Randomness) * ExplodeRandomFactor(index)));
    RWVelocityTimeBuffer[index] = velocityTime;
}

technique11 GenerateSpawnAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateSpawnAffectorVelocitiesCS())); }
}

technique11 GenerateAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocitiesCS())); }
}
