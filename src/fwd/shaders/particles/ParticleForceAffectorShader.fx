// Force affector: accelerates the particles inside its sphere along its
// local Z axis (directional), away from its centre (repel) or towards it
// (attract), the strength fading linearly to the radius. The direction is
// turned by the force transform.

#include "ParticleAffectorCommon.fxh"

float AffectorRadius : AFFECTORRADIUS;
float Amount : AMOUNT;
float Randomness : RANDOMNESS;
int ForceMode : FORCEMODE; // 0 directional, 1 repel, 2 attract
float4x4 ForceTransform : FORCETRANSFORM;

// Read and written in place (the read-only view of the same buffer is not
// used: one buffer is not bound both ways at once).
RWStructuredBuffer<float4> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    uint positions, velocities, properties, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    RWVelocityTimeBuffer.GetDimensions(velocities, stride);
    PropertyBuffer.GetDimensions(properties, stride);
    if (index >= MaxNumParticles || index >= positions || index >= velocities || index >= properties
        || !AffectorSelectsParticle(index))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = RWVelocityTimeBuffer[index];
    float3 local = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    float r = length(local);
    // No radius: no particle is in range.
    float falloff = AffectorRadius > 0.0 ? saturate(1.0 - r / AffectorRadius) : 0.0;
    float f = max(falloff * AffectorLifeFactor(positionLife, velocityTime), 0.0) * AffectorProceduralFactor(index);
    float3 direction = normalize(World[2].xyz);
    if ((ForceMode == 1 || ForceMode == 2) && r > 0.0001) {
        float3 outward = normalize(mul(local / r, (float3x3)World));
        direction = ForceMode == 1 ? outward : -outward;
    }
    direction = mul(direction, (float3x3)ForceTransform);
    float rnd = AffectorUnitRandom(AffectorHash(index)) - 1.0;
    velocityTime.xyz += direction * (f * Amount * TimeDelta * (1.0 + Randomness * rnd));
    RWVelocityTimeBuffer[index] = velocityTime;
}

technique11 GenerateAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocitiesCS())); }
}
