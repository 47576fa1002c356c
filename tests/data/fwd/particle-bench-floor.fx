// The floor of the particle benchmark: one pass over every slot reading its
// position-life and velocity-time and writing the position-life moved by
// the velocity, nothing else.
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

technique11 Floor
{
    pass p0
    {
        SetComputeShader(CompileShader(cs_5_0, FloorCS()));
    }
}
