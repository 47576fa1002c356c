// Spring affector: pulls every particle back towards the position where
// it was emitted once it is farther than the spring length, and damps its
// velocity.

#include "ParticleAffectorCommon.fxh"

float SpringLength : SPRINGLENGTH;
float SpringStrength : SPRINGSTRENGTH;
float SpringDampening : SPRINGDAMPENING; // 0 .. 0.9999

StructuredBuffer<float4> EmissionPositionBuffer : EMISSIONPOSITIONBUFFER;
RWStructuredBuffer<float4> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;

[numthreads(64, 1, 1)]
void EvaluateSpringsCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    uint positions, velocities, emissions, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    RWVelocityTimeBuffer.GetDimensions(velocities, stride);
    EmissionPositionBuffer.GetDimensions(emissions, stride);
    if (index >= MaxNumParticles || index >= positions || index >= velocities || index >= emissions)
        return;
    float4 velocityTime = RWVelocityTimeBuffer[index];
    if (TimeDelta > 0.0)
        velocityTime.xyz *= pow(1.0 - SpringDampening, TimeDelta);
    float3 d = PositionLifeBuffer[index].xyz - EmissionPositionBuffer[index].xyz;
    float r = length(d);
    // A particle on its emission point has no direction to be pulled in.
    if (r > SpringLength && r > 0.0)
        velocityTime.xyz -= (d / r) * ((r - SpringLength) * SpringStrength * TimeDelta * 100.0);
    RWVelocityTimeBuffer[index] = velocityTime;
}

technique11 EvaluateSprings
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, EvaluateSpringsCS())); }
}
