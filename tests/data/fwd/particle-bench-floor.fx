// The floors of the particle benchmark. "Floor": one pass over every slot
// reading its position-life and velocity-time and writing the position-life
// moved by the velocity, nothing else. "AffectorFloor": the buffers of an
// affector kernel, each touched once: position-life, velocity-time and
// properties read, the affector velocity read and written back with a push
// added. "UpdateFloor": the per-particle work the system's step must do in
// its integration, each buffer touched once: position-life, velocity-time,
// motion and properties read, the next position-life, velocity-time and
// motion written, and a living particle counted on its emitter's count
// (one atomic add); nothing of the affector's or the integration's own
// arithmetic.
struct FloorPositionElement { float4 v; };
struct FloorVelocityElement { float4 v; };
struct FloorOutputElement { float4 v; };
StructuredBuffer<FloorPositionElement> PositionLifeBuffer : POSITIONLIFEBUFFER;
StructuredBuffer<FloorVelocityElement> VelocityTimeBuffer : VELOCITYTIMEBUFFER;
RWStructuredBuffer<FloorOutputElement> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
float TimeDelta : TIMEDELTA;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;

[numthreads(64, 1, 1)]
void FloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m;
    RWPositionLifeBuffer.GetDimensions(n, stride);
    PositionLifeBuffer.GetDimensions(m, stride);
    if (i >= min(n, m))
        return;
    float4 p = PositionLifeBuffer[i].v;
    float4 v = VelocityTimeBuffer[i].v;
    RWPositionLifeBuffer[i].v = float4(p.xyz + v.xyz * TimeDelta, p.w - TimeDelta);
}

struct FloorPropertyElement { uint4 v; };
StructuredBuffer<FloorPropertyElement> PropertyBuffer : PROPERTYBUFFER;
RWStructuredBuffer<FloorOutputElement> RWAffectorVelocityBuffer : RWAFFECTORVELOCITYBUFFER;

[numthreads(64, 1, 1)]
void AffectorFloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m;
    RWAffectorVelocityBuffer.GetDimensions(n, stride);
    PositionLifeBuffer.GetDimensions(m, stride);
    if (i >= min(n, m))
        return;
    float4 p = PositionLifeBuffer[i].v;
    float4 v = VelocityTimeBuffer[i].v;
    float selected = (PropertyBuffer[i].v.x & 255u) == 0u ? 1.0 : 0.0;
    float4 a = RWAffectorVelocityBuffer[i].v;
    RWAffectorVelocityBuffer[i].v = float4(a.xyz + (p.xyz + v.xyz) * (TimeDelta * selected), a.w);
}

RWStructuredBuffer<FloorOutputElement> RWNextPositionLifeBuffer : RWNEXTPOSITIONLIFEBUFFER;
RWStructuredBuffer<FloorOutputElement> RWNextVelocityTimeBuffer : RWNEXTVELOCITYTIMEBUFFER;
RWStructuredBuffer<FloorOutputElement> RWMotionBuffer : RWMOTIONBUFFER;
struct FloorCountElement { uint v; };
RWStructuredBuffer<FloorCountElement> RWEmitterParticleCountsBuffer : RWEMITTERPARTICLECOUNTSBUFFER;

[numthreads(64, 1, 1)]
void UpdateFloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m;
    RWNextPositionLifeBuffer.GetDimensions(n, stride);
    PositionLifeBuffer.GetDimensions(m, stride);
    if (i >= min(n, m))
        return;
    float4 p = PositionLifeBuffer[i].v;
    float4 v = VelocityTimeBuffer[i].v;
    float4 motion = RWMotionBuffer[i].v;
    RWNextPositionLifeBuffer[i].v = float4(p.xyz + v.xyz * TimeDelta, p.w - TimeDelta);
    RWNextVelocityTimeBuffer[i].v = float4(v.xyz, v.w + TimeDelta);
    RWMotionBuffer[i].v = float4(motion.xyz * 0.5 + v.xyz * 0.5, motion.w);
    if (p.w > TimeDelta) {
        uint previous;
        InterlockedAdd(RWEmitterParticleCountsBuffer[PropertyBuffer[i].v.x & 255u].v, 1u, previous);
    }
}

technique11 UpdateFloor
{
    pass p0
    {
        SetComputeShader(CompileShader(cs_5_0, UpdateFloorCS()));
    }
}

technique11 AffectorFloor
{
    pass p0
    {
        SetComputeShader(CompileShader(cs_5_0, AffectorFloorCS()));
    }
}

technique11 Floor
{
    pass p0
    {
        SetComputeShader(CompileShader(cs_5_0, FloorCS()));
    }
}
