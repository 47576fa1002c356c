// "UpdateParticlesWithAffector": an affector's push and the system's
// integration of the step in one pass over every slot, for a step whose
// only affector is this one. The affector's push goes straight into the
// integration instead of through the affector velocity buffer, so the
// buffer is neither cleared, written nor read.
//
// The including effect includes ParticleAffectorCommon.fxh and defines
//   float3 FusedAffectorPush(uint index, float4 positionLife, float4 velocityTime)
// (zero for a particle the affector leaves alone). The pass reads the
// step's starting position-life and velocity-time from the affector's own
// buffers and writes the new ones to the other buffers of each pair.
#ifndef PARTICLE_FUSED_UPDATE_FXH
#define PARTICLE_FUSED_UPDATE_FXH

struct FusedPositionLifeElement { float4 v; };
struct FusedVelocityTimeElement { float4 v; };
struct FusedMotionElement { float4 v; };
struct FusedEmitterCountElement { uint v; };
struct FusedRespawnElement { uint v; };

RWStructuredBuffer<FusedPositionLifeElement> RWNextPositionLifeBuffer : RWNEXTPOSITIONLIFEBUFFER;
RWStructuredBuffer<FusedVelocityTimeElement> RWNextVelocityTimeBuffer : RWNEXTVELOCITYTIMEBUFFER;
RWStructuredBuffer<FusedMotionElement> RWMotionBuffer : RWMOTIONBUFFER;
RWStructuredBuffer<FusedEmitterCountElement> RWEmitterParticleCountsBuffer : RWEMITTERPARTICLECOUNTSBUFFER;
// Dead particles; the hidden counter holds their number.
RWStructuredBuffer<FusedRespawnElement> RWRespawnListBuffer : RWRESPAWNLISTBUFFER;
// The first emitter's live particles (record 1; record 0 is the system's
// reserved one), listed at the places their counts gave them when
// EmitterListFromUpdate is non-zero (the system's update effect lists the
// other emitters' after the offsets).
struct FusedEmitterIndexElement { uint v; };
RWStructuredBuffer<FusedEmitterIndexElement> RWEmitterParticleIndexBuffer : RWEMITTERPARTICLEINDEXBUFFER;
uint EmitterListFromUpdate : EMITTERLISTFROMUPDATE;

float StepTimeDelta : PARTICLESTEPDELTA;
float StepMotionSmoothing : MOTIONSMOOTHING;
float StepVelocityDampening : PHYSICSVELOCITYDAMPENING;

#include "ParticleIntegration.fxh"

[numthreads(64, 1, 1)]
void UpdateParticlesWithAffectorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint positions, velocities, properties, nextPositions, nextVelocities, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    VelocityTimeBuffer.GetDimensions(velocities, stride);
    PropertyBuffer.GetDimensions(properties, stride);
    RWNextPositionLifeBuffer.GetDimensions(nextPositions, stride);
    RWNextVelocityTimeBuffer.GetDimensions(nextVelocities, stride);
    if (i >= min(min(min(MaxNumParticles, positions), min(velocities, properties)), min(nextPositions, nextVelocities)))
        return;

    float4 p = PositionLifeBuffer[i];
    float4 v = VelocityTimeBuffer[i];
    uint motions;
    RWMotionBuffer.GetDimensions(motions, stride);
    float4 m = i < motions ? RWMotionBuffer[i].v : float4(0, 0, 0, 0);
    IntegratedParticle r = IntegrateParticle(p, v, FusedAffectorPush(i, p, v), m, StepTimeDelta, StepMotionSmoothing,
                                             StepVelocityDampening);
    RWNextPositionLifeBuffer[i].v = r.positionLife;
    RWNextVelocityTimeBuffer[i].v = r.velocityTime;
    if (r.positionLife.w <= 0.0) {
        uint listLength;
        RWRespawnListBuffer.GetDimensions(listLength, stride);
        uint slot = RWRespawnListBuffer.IncrementCounter();
        if (slot < listLength)
            RWRespawnListBuffer[slot].v = i;
    } else {
        uint emitters, previous;
        RWEmitterParticleCountsBuffer.GetDimensions(emitters, stride);
        uint e = PropertyBuffer[i].m_materialIndex & 255u;
        if (e < emitters) {
            InterlockedAdd(RWEmitterParticleCountsBuffer[e].v, 1u, previous);
            uint indices;
            RWEmitterParticleIndexBuffer.GetDimensions(indices, stride);
            if (EmitterListFromUpdate != 0u && e == 1u && previous < indices)
                RWEmitterParticleIndexBuffer[previous].v = i;
        }
    }
    if (i < motions)
        RWMotionBuffer[i].v = r.motion;
}

technique11 UpdateParticlesWithAffector
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, UpdateParticlesWithAffectorCS())); }
}

#endif
