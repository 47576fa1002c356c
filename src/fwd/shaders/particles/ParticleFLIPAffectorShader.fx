// FLIP fluid affector: particles splat their velocities into a grid over
// the unit box [-1, 1]^3 of the affector (nearest cell, additive), the
// fields solver makes the grid divergence-free, and the particles take the
// solved velocity back (PIC) or the change the solver made (FLIP). A 2D
// variant works on one plane of the box. Every grid load is bounded: cells
// outside the grid read zero.

#define AFFECTOR_NO_VOLUME_GS
#include "ParticleAffectorCommon.fxh"

float3 GridSize : GRIDSIZE;
int3 GridDimensions : GRIDDIMENSIONS;
float VelocityAmount : VELOCITYAMOUNT;
float SurfaceTensionAmount : SURFACETENSIONAMOUNT;
int Axis2D : AXIS2D; // 0 YZ, 1 XZ, 2 XY
float AffectorBlendWeight : AFFECTORBLENDWEIGHT;
float IncomingVelocityScale : INCOMINGVELOCITYSCALE;

static const int3 SamplePositions[8] = {
    int3(0, 0, 0), int3(1, 0, 0), int3(0, 1, 0), int3(1, 1, 0),
    int3(0, 0, 1), int3(1, 0, 1), int3(0, 1, 1), int3(1, 1, 1)
};
static const float SmoothPositionWeights[4] = {0.8, 0.4, 0.2, 0.1};

StructuredBuffer<float4> PreviousPositionLifeBuffer : PREVIOUSPOSITIONLIFEBUFFER;
// Read and written in place (one buffer is not bound both ways at once).
RWStructuredBuffer<float4> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;
RWStructuredBuffer<float4> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;

Texture3D<float4> VelocityTexture3D : VELOCITYTEXTURE3D;
Texture3D<float4> SmoothedPositionTarget : SMOOTHEDPOSTIIONTARGET;
RWTexture3D<float4> RWSmoothedPositionTarget : RWSMOOTHEDPOSTIIONTARGET;
Texture3D<float4> PositionTexture3D : POSITIONTEXTURE3D;
Texture2D<float4> VelocityTexture2D : VELOCITYTEXTURE2D;
Texture2D<float4> PositionTexture2D : POSITIONTEXTURE2D;

// ---- splat

struct FlipSplatVertex {
    float4 m_position : SV_Position;
    float4 m_velocity : TEXCOORD0; // w x local velocity, w
    float4 m_place : TEXCOORD1;    // local position, w
};

struct FlipSplatPoint {
    float4 m_position : SV_Position;
    float4 m_velocity : TEXCOORD0;
    float4 m_place : TEXCOORD1;
    uint m_slice : SV_RenderTargetArrayIndex;
};

// A slot that exists in the velocity and property buffers (each pass
// checks the position buffer it reads itself).
bool FlipSlotInRange(uint index)
{
    uint velocities, properties, stride;
    RWVelocityTimeBuffer.GetDimensions(velocities, stride);
    PropertyBuffer.GetDimensions(properties, stride);
    return index < MaxNumParticles && index < velocities && index < properties;
}

// A slot of the read-only position buffer.
bool FlipReadablePosition(uint index)
{
    uint positions, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    return index < positions;
}

FlipSplatVertex RenderParticlesToGridVS(uint id : SV_VertexID)
{
    FlipSplatVertex o;
    o.m_position = float4(0, 0, 0, 1);
    o.m_velocity = float4(0, 0, 0, 0);
    o.m_place = float4(0, 0, 0, 0);
    // A zero step gives no velocity: nothing is splatted.
    uint previous, properties, stride;
    PreviousPositionLifeBuffer.GetDimensions(previous, stride);
    PropertyBuffer.GetDimensions(properties, stride);
    if (id >= MaxNumParticles || id >= properties || !FlipReadablePosition(id) || id >= previous
        || !(TimeDelta > 0.0))
        return o;
    float4 positionLife = PositionLifeBuffer[id];
    float w = AffectorSelectsParticle(id) && positionLife.w > 0.0 ? 1.0 : 0.0;
    float3 velocity = (positionLife.xyz - PreviousPositionLifeBuffer[id].xyz) / TimeDelta;
    velocity = mul(velocity, (float3x3)WorldInverse) * IncomingVelocityScale;
    float3 local = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    o.m_velocity = float4(velocity * w, w);
    o.m_place = float4(local * w, w);
    return o;
}

// The clip position of a cell's centre (row 0 at the top).
float4 FlipCellClip(float2 cell, float2 size)
{
    float2 c = (cell + 0.5) / size;
    return float4(c.x * 2.0 - 1.0, 1.0 - c.y * 2.0, 0.0, 1.0);
}

// The plane's (u, v, normal) of a local vector.
float3 FlipToPlane(float3 v)
{
    if (Axis2D == 0)
        return float3(v.z, v.y, v.x);
    if (Axis2D == 1)
        return float3(v.x, v.z, v.y);
    return v;
}

float3 FlipFromPlane(float3 p)
{
    if (Axis2D == 0)
        return float3(p.z, p.y, p.x);
    if (Axis2D == 1)
        return float3(p.x, p.z, p.y);
    return p;
}

// Non-zero while splatting onto the 2D plane (one geometry shader serves
// both grids: the effect compiler takes one stream-output function).
int FlipSplatPlane : FLIPSPLATPLANE;

[maxvertexcount(1)]
void RenderParticlesToGridGS(point FlipSplatVertex input[1], inout PointStream<FlipSplatPoint> output)
{
    float w = input[0].m_velocity.w;
    if (!(w > 0.0))
        return;
    float3 local = input[0].m_place.xyz / w;
    FlipSplatPoint o;
    o.m_velocity = input[0].m_velocity;
    o.m_place = input[0].m_place;
    if (FlipSplatPlane != 0) {
        // Every particle inside the box's (u, v) range, whatever its
        // coordinate along the normal: the box projected onto the plane.
        float2 g = (FlipToPlane(local).xy * 0.5 + 0.5) * GridSize.xy;
        if (any(g < 0.0) || any(g >= GridSize.xy))
            return;
        o.m_position = FlipCellClip(trunc(g), GridSize.xy);
        o.m_velocity.xyz = FlipToPlane(input[0].m_velocity.xyz);
        o.m_slice = 0u;
    } else {
        float3 g = (local * 0.5 + 0.5) * GridSize;
        if (any(g < 0.0) || any(g >= GridSize))
            return;
        o.m_position = FlipCellClip(trunc(g.xy), GridSize.xy);
        o.m_slice = uint(g.z);
    }
    output.Append(o);
}

struct FlipSplatTargets {
    float4 m_velocity : SV_Target0;
    float4 m_place : SV_Target1;
};

FlipSplatTargets RenderParticlesToGridPS(FlipSplatPoint f)
{
    FlipSplatTargets o;
    o.m_velocity = f.m_velocity;
    o.m_place = f.m_place;
    return o;
}

// ---- write-back

float4 FlipLoad3D(int3 c)
{
    if (any(c < 0) || any(c >= GridDimensions))
        return float4(0, 0, 0, 0);
    return VelocityTexture3D.Load(int4(c, 0));
}

float4 FlipLoad2D(int2 c)
{
    if (any(c < 0) || any(c >= GridDimensions.xy))
        return float4(0, 0, 0, 0);
    return VelocityTexture2D.Load(int3(c, 0));
}

float FlipCornerWeight(float3 f, int3 offset)
{
    float3 t = float3(offset.x ? f.x : 1.0 - f.x, offset.y ? f.y : 1.0 - f.y, offset.z ? f.z : 1.0 - f.z);
    return t.x * t.y * t.z;
}

bool FlipAtBorder(int3 b, int axes)
{
    for (int a = 0; a < axes; ++a)
        if (b[a] <= 0 || b[a] >= GridDimensions[a] - 2)
            return true;
    return false;
}

// The solved grid velocity at a particle (in particle space, times the
// velocity scale), normalising each corner by its weight (PIC) or taking
// the corner values as they are (FLIP).
float3 FlipGridVelocity(float3 local, bool normalise, out int3 b)
{
    float3 g = (local * 0.5 + 0.5) * GridSize;
    b = int3(floor(g));
    float3 f = g - floor(g);
    float3 sum = float3(0, 0, 0);
    float weights = 0.0;
    [unroll] for (int k = 0; k < 8; ++k) {
        float4 cell = FlipLoad3D(b + SamplePositions[k]);
        float cw = FlipCornerWeight(f, SamplePositions[k]);
        if (normalise) {
            if (cell.w > 1e-4) {
                sum += cell.xyz / cell.w * cw;
                weights += cw;
            }
        } else {
            sum += cell.xyz * cw;
            weights += cw;
        }
    }
    return mul(sum / max(weights, 0.02), (float3x3)World) * VelocityAmount;
}

// The speed floor: the new velocity keeps at least a fraction of the old
// speed; a vanishing one keeps the old velocity.
float3 FlipSpeedFloor(float3 v, float3 old, float keep)
{
    float s = max(keep * length(old), length(v));
    if (length(v) < 1e-4)
        return old;
    return length(v) > 1e-5 ? normalize(v) * s : v;
}

[numthreads(64, 1, 1)]
void ApplyVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    uint writable, stride;
    RWPositionLifeBuffer.GetDimensions(writable, stride);
    if (!FlipSlotInRange(index) || index >= writable || !AffectorSelectsParticle(index))
        return;
    // Positions are read through the view this kernel writes.
    float4 positionLife = RWPositionLifeBuffer[index];
    float4 velocityTime = RWVelocityTimeBuffer[index];
    float3 local = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    int3 b;
    float3 v = FlipGridVelocity(local, true, b);
    bool border = FlipAtBorder(b, 3);
    if (border)
        v = velocityTime.xyz * 0.95;
    v = FlipSpeedFloor(v, velocityTime.xyz, 0.8);
    if (SurfaceTensionAmount > 0.0 && !border) {
        float3 moved = positionLife.xyz + v * TimeDelta;
        float4 t = SmoothedPositionTarget.SampleLevel(LinearClampSampler, local * 0.5 + 0.5, 0);
        float3 target = mul(float4(t.xyz / max(t.w, 1e-4), 1.0), World).xyz;
        positionLife.xyz += (target - moved) * SurfaceTensionAmount * TimeDelta;
        RWPositionLifeBuffer[index] = positionLife;
    }
    float weight = AffectorLifeFactor(positionLife, velocityTime) * AffectorBlendWeight
                   * AffectorProceduralFactor(index);
    velocityTime.xyz += weight * (v - velocityTime.xyz);
    RWVelocityTimeBuffer[index] = velocityTime;
}

[numthreads(64, 1, 1)]
void ApplyVelocitiesFLIPCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    if (!FlipSlotInRange(index) || !FlipReadablePosition(index) || !AffectorSelectsParticle(index))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = RWVelocityTimeBuffer[index];
    float3 local = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    int3 b;
    float3 change = FlipGridVelocity(local, false, b);
    float weight = AffectorLifeFactor(positionLife, velocityTime) * AffectorBlendWeight;
    if (FlipAtBorder(b, 3))
        weight = 0.0;
    velocityTime.xyz += weight * change;
    RWVelocityTimeBuffer[index] = velocityTime;
}

[numthreads(64, 1, 1)]
void ApplyVelocities2DCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    if (!FlipSlotInRange(index) || !FlipReadablePosition(index) || !AffectorSelectsParticle(index))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = RWVelocityTimeBuffer[index];
    float3 local = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    float3 plane = FlipToPlane(local);
    float2 g = (plane.xy * 0.5 + 0.5) * GridSize.xy;
    int2 b = int2(floor(g));
    float2 f = g - floor(g);
    float3 sum = float3(0, 0, 0);
    float weights = 0.0;
    [unroll] for (int k = 0; k < 4; ++k) {
        float4 cell = FlipLoad2D(b + SamplePositions[k].xy);
        float cw = FlipCornerWeight(float3(f, 0.0), SamplePositions[k]);
        if (cell.w > 1e-4) {
            sum += cell.xyz / cell.w * cw;
            weights += cw;
        }
    }
    float3 v = mul(FlipFromPlane(sum / max(weights, 0.02)), (float3x3)World) * VelocityAmount;
    if (FlipAtBorder(int3(b, 1), 2))
        v = velocityTime.xyz * 0.9;
    v = FlipSpeedFloor(v, velocityTime.xyz, 0.95);
    float weight = AffectorLifeFactor(positionLife, velocityTime) * AffectorBlendWeight;
    velocityTime.xyz += weight * (v - velocityTime.xyz);
    RWVelocityTimeBuffer[index] = velocityTime;
}

// ---- surface tension: a separable smoothing of the position grid

float4 FlipSmoothLoad(int3 c)
{
    if (any(c < 0) || any(c >= GridDimensions))
        return float4(0, 0, 0, 0);
    return SmoothedPositionTarget.Load(int4(c, 0));
}

void FlipSmooth(uint3 id, int3 axis)
{
    if (any(int3(id) >= GridDimensions))
        return;
    float4 sum = FlipSmoothLoad(int3(id)) * SmoothPositionWeights[0];
    [unroll] for (int k = 1; k < 4; ++k)
        sum += (FlipSmoothLoad(int3(id) + axis * k) + FlipSmoothLoad(int3(id) - axis * k)) * SmoothPositionWeights[k];
    RWSmoothedPositionTarget[id] = sum * (1.0 / 2.2);
}

[numthreads(4, 4, 4)]
void SmoothPositionTargetXCS(uint3 id : SV_DispatchThreadID) { FlipSmooth(id, int3(1, 0, 0)); }
[numthreads(4, 4, 4)]
void SmoothPositionTargetYCS(uint3 id : SV_DispatchThreadID) { FlipSmooth(id, int3(0, 1, 0)); }
[numthreads(4, 4, 4)]
void SmoothPositionTargetZCS(uint3 id : SV_DispatchThreadID) { FlipSmooth(id, int3(0, 0, 1)); }

// ---- techniques

technique11 RenderParticlesToGrid
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderParticlesToGridVS()));
        SetGeometryShader(CompileShader(gs_5_0, RenderParticlesToGridGS()));
        SetPixelShader(CompileShader(ps_5_0, RenderParticlesToGridPS()));
        SetBlendState(AdditiveBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 RenderParticlesToGrid2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderParticlesToGridVS()));
        SetGeometryShader(CompileShader(gs_5_0, RenderParticlesToGridGS()));
        SetPixelShader(CompileShader(ps_5_0, RenderParticlesToGridPS()));
        SetBlendState(AdditiveBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 ApplyVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, ApplyVelocitiesCS())); }
}

technique11 ApplyVelocitiesFLIP
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, ApplyVelocitiesFLIPCS())); }
}

technique11 ApplyVelocities2D
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, ApplyVelocities2DCS())); }
}

technique11 SmoothPositionTargetX
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, SmoothPositionTargetXCS())); }
}

technique11 SmoothPositionTargetY
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, SmoothPositionTargetYCS())); }
}

technique11 SmoothPositionTargetZ
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, SmoothPositionTargetZCS())); }
}
