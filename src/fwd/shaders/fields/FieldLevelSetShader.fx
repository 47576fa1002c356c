// The level-set root's passes over its signed distance (negative inside):
// - 2D: surface particles seeded where |d| <= THRESHOLD ride the velocity
//   ("GenerateDistanceParticles2D", "UpdateDistanceParticles2D"), are linked
//   into per-cell lists and lower the distances of their cells
//   ("UpdateDistanceField2D"); "GrowDistanceField2D" regrows distances over
//   a 31 x 31 window;
// - 3D: "GrowDistanceField" regrows them over the 3 x 3 x 3 neighbourhood,
//   "BlendBaseLevelDistanceField" merges a floor plane;
// - "VisualiseSurfaceParticles" draws the 2D particles as points.
// Cell (x, y[, z]) stands for 2 (x, y[, z]) INVSDFSIZE - 1 (its low
// corner). The particle count is kept by an atomic counter of our own:
// seeds past the buffer's capacity are dropped and every read of the count
// is clamped to the capacity.

float3 InvSdfSize : INVSDFSIZE;
int SdfWidth : SDFWIDTH;
int SdfHeight : SDFHEIGHT;
int SdfDepth : SDFDEPTH;
float Threshold : THRESHOLD;
float TimeDelta : TIMEDELTA;
float FloorLevelPos : FLOORLEVELPOS;
float FloorDistanceBlend : FLOORDISTANCEBLEND;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;

Texture2D<float> Sdf2D : SDFTEXTURE2D;
Texture3D<float> Sdf3D : SDFTEXTURE;
Texture2D<float2> Velocity2D : VELOCITYTEXTURE2D;
Texture3D<float4> Velocity3D : VELOCITYTEXTURE3D;
StructuredBuffer<float4> Particles : PARTICLEBUFFER;
RWStructuredBuffer<float4> ParticlesOut : RWPARTICLEBUFFER;
StructuredBuffer<uint> ParticleCount : PARTICLECOUNTBUFFER;
RWStructuredBuffer<uint> ParticleCountOut : RWPARTICLECOUNTBUFFER;
StructuredBuffer<uint> ParticleList : PARTICLELISTBUFFER;
RWStructuredBuffer<uint> ParticleListOut : RWPARTICLELISTBUFFER;
Texture2D<uint> ParticleHeads : PARTICLELISTTEXTURE;
RWTexture2D<uint> ParticleHeadsOut : RWPARTICLELISTTEXTURE;

SamplerState LevelSetLinearClamp { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
DepthStencilState LevelSetNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState LevelSetNoBlend { BlendEnable[0] = FALSE; };
RasterizerState LevelSetNoCull { CullMode = NONE; };

static const uint kEndOfList = 0xFFFFFFFFu;
// A cell's list is walked at most this far (a damaged list cannot loop).
static const uint kMaxListWalk = 256;

uint ParticleCapacity()
{
    uint count, stride;
    ParticleList.GetDimensions(count, stride);
    return count;
}

// ---------------------------------------------------------------- 2D particles

[numthreads(8, 8, 1)]
void GenerateParticlesCS(uint3 id : SV_DispatchThreadID)
{
    if ((int)id.x >= SdfWidth || (int)id.y >= SdfHeight)
        return;
    float d = Sdf2D.Load(int3(id.xy, 0));
    if (d < -Threshold || d > Threshold)
        return;
    uint capacity, stride;
    ParticlesOut.GetDimensions(capacity, stride);
    uint slot;
    InterlockedAdd(ParticleCountOut[0], 1u, slot);
    if (slot < capacity)
        ParticlesOut[slot] = float4(id.x * InvSdfSize.x, id.y * InvSdfSize.y, 0.0, d);
}

[numthreads(64, 1, 1)]
void UpdateParticlesCS(uint3 id : SV_DispatchThreadID)
{
    uint capacity, stride;
    ParticlesOut.GetDimensions(capacity, stride);
    uint listCapacity;
    ParticleListOut.GetDimensions(listCapacity, stride);
    uint i = id.x;
    if (i >= min(min(ParticleCount[0], capacity), listCapacity))
        return;
    float4 particle = ParticlesOut[i];
    float2 p = particle.xy;
    p += Velocity2D.SampleLevel(LevelSetLinearClamp, float2(p.x, 1.0 - p.y), 0) * TimeDelta;
    uint next = kEndOfList;
    if (p.x >= 0.0 && p.x < 1.0 && p.y >= 0.0 && p.y < 1.0) {
        int2 cell = min(int2(p * float2(SdfWidth, SdfHeight)), int2(SdfWidth, SdfHeight) - 1);
        InterlockedExchange(ParticleHeadsOut[cell], i, next);
    }
    ParticleListOut[i] = next;
    ParticlesOut[i] = float4(p, particle.zw);
}

struct LevelSetVertex {
    float4 position : SV_Position;
};

LevelSetVertex LevelSetQuadVS(float3 position : POSITION)
{
    LevelSetVertex o;
    o.position = float4(position.xy, 0.5, 1.0);
    return o;
}

float UpdateDistancePS(LevelSetVertex i) : SV_Target
{
    int2 cell = int2(i.position.xy);
    float old = Sdf2D.Load(int3(cell, 0));
    uint capacity = min(ParticleCapacity(), ParticleCount[0]);
    uint particles, stride;
    Particles.GetDimensions(particles, stride);
    capacity = min(capacity, particles);
    float2 at = float2(cell) * InvSdfSize.xy;
    float d = 100000.0;
    uint n = ParticleHeads.Load(int3(cell, 0));
    for (uint walked = 0; walked < kMaxListWalk && n < capacity; ++walked) {
        d = min(d, 2.0 * length(Particles[n].xy - at) - 0.005);
        n = ParticleList[n];
    }
    return min(d, old);
}

// ---------------------------------------------------------------- growth

float Grown(float d0, float smallest)
{
    if (d0 == 0.0)
        return 0.0;
    return sign(d0) * min(abs(d0), smallest);
}

float Grow2DPS(LevelSetVertex i) : SV_Target
{
    int2 size = int2(SdfWidth, SdfHeight);
    int2 c = int2(i.position.xy);
    float d0 = Sdf2D.Load(int3(c, 0));
    float2 p = 2.0 * float2(c) * InvSdfSize.xy - 1.0;
    float smallest = 1e30;
    for (int y = -15; y <= 15; ++y)
        for (int x = -15; x <= 15; ++x) {
            int2 n = c + int2(x, y);
            if (any(n < 0) || any(n >= size))
                continue;
            float2 q = 2.0 * float2(n) * InvSdfSize.xy - 1.0;
            smallest = min(smallest, length(q - p) + abs(Sdf2D.Load(int3(n, 0))));
        }
    return Grown(d0, smallest);
}

struct LevelSetSliceVertex {
    float4 position : SV_Position;
    uint slice : TEXCOORD0;
};

struct LevelSetSliceTarget {
    float4 position : SV_Position;
    uint slice : SV_RenderTargetArrayIndex;
};

LevelSetSliceVertex LevelSetVolumeVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    LevelSetSliceVertex o;
    o.position = float4(position.xy, 0.5, 1.0);
    o.slice = uint(float(instance) + 0.001);
    return o;
}

[maxvertexcount(3)]
void LevelSetVolumeGS(triangle LevelSetSliceVertex input[3], inout TriangleStream<LevelSetSliceTarget> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        LevelSetSliceTarget o;
        o.position = input[k].position;
        o.slice = input[k].slice;
        output.Append(o);
    }
}

float Grow3DPS(LevelSetSliceTarget i) : SV_Target
{
    int3 size = int3(SdfWidth, SdfHeight, SdfDepth);
    int3 c = int3(int2(i.position.xy), (int)i.slice);
    float d0 = Sdf3D.Load(int4(c, 0));
    float3 p = 2.0 * float3(c) * InvSdfSize - 1.0;
    float smallest = 1e30;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) {
                int3 n = c + int3(x, y, z);
                if (any(n < 0) || any(n >= size))
                    continue;
                float3 q = 2.0 * float3(n) * InvSdfSize - 1.0;
                smallest = min(smallest, length(q - p) + abs(Sdf3D.Load(int4(n, 0))));
            }
    return Grown(d0, smallest);
}

float BlendFloorPS(LevelSetSliceTarget i) : SV_Target
{
    int3 c = int3(int2(i.position.xy), (int)i.slice);
    float d = Sdf3D.Load(int4(c, 0));
    float f = (2.0 * float(c.y) * InvSdfSize.y - 1.0) - FloorLevelPos;
    return min(d + FloorDistanceBlend * (f - d), d);
}

float PassThrough3DPS(LevelSetSliceTarget i) : SV_Target
{
    return Sdf3D.Load(int4(int2(i.position.xy), (int)i.slice, 0));
}

// ---------------------------------------------------------------- preview

struct PointVertex {
    float4 position : SV_Position;
    float4 colour : COLOR0;
};

PointVertex SurfacePointVS(uint id : SV_VertexID)
{
    PointVertex o;
    uint particles, stride;
    Particles.GetDimensions(particles, stride);
    o.colour = float4(1, 1, 1, 1);
    if (id >= min(ParticleCount[0], particles)) {
        o.position = float4(100000.0, 100000.0, 0.0, 1.0);
        return o;
    }
    float2 p = Particles[id].xy;
    o.position = mul(float4(2.0 * p - 1.0, 0.0, 1.0), WorldViewProjection);
    return o;
}

float4 SurfacePointPS(PointVertex i) : SV_Target { return i.colour; }

#define LEVEL_SET_COMPUTE(NAME, CS)                                                                                \
    technique11 NAME                                                                                               \
    {                                                                                                              \
        pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); }                                                 \
    }
#define LEVEL_SET_QUAD(NAME, PS)                                                                                   \
    technique11 NAME                                                                                               \
    {                                                                                                              \
        pass P0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, LevelSetQuadVS()));                                              \
            SetGeometryShader(NULL);                                                                               \
            SetPixelShader(CompileShader(ps_5_0, PS()));                                                           \
            SetBlendState(LevelSetNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                        \
            SetDepthStencilState(LevelSetNoDepth, 0);                                                              \
            SetRasterizerState(LevelSetNoCull);                                                                    \
        }                                                                                                          \
    }
#define LEVEL_SET_SLICES(NAME, PS)                                                                                 \
    technique11 NAME                                                                                               \
    {                                                                                                              \
        pass P0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, LevelSetVolumeVS()));                                            \
            SetGeometryShader(CompileShader(gs_5_0, LevelSetVolumeGS()));                                          \
            SetPixelShader(CompileShader(ps_5_0, PS()));                                                           \
            SetBlendState(LevelSetNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                        \
            SetDepthStencilState(LevelSetNoDepth, 0);                                                              \
            SetRasterizerState(LevelSetNoCull);                                                                    \
        }                                                                                                          \
    }

LEVEL_SET_COMPUTE(GenerateDistanceParticles2D, GenerateParticlesCS)
LEVEL_SET_COMPUTE(UpdateDistanceParticles2D, UpdateParticlesCS)
LEVEL_SET_QUAD(UpdateDistanceField2D, UpdateDistancePS)
LEVEL_SET_QUAD(GrowDistanceField2D, Grow2DPS)
LEVEL_SET_SLICES(GrowDistanceField, Grow3DPS)
LEVEL_SET_SLICES(BlendBaseLevelDistanceField, BlendFloorPS)
// Present for replacement effects' sake; the passes here do not run them.
LEVEL_SET_SLICES(BeginReinitialise, PassThrough3DPS)

technique11 VisualiseSurfaceParticles
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, SurfacePointVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, SurfacePointPS()));
        SetBlendState(LevelSetNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(LevelSetNoDepth, 0);
        SetRasterizerState(LevelSetNoCull);
    }
}
