// The primitive emitter's passes.
//
// Emission ("Render<Shape>Positions"): thread i below COUNTERBUFFER[0] (the
// threads folded into rows as ParticleDispatch.fxh says) takes
// the dead particle listed at RESPAWNLISTBUFFER[COUNTERBUFFER[1] + i], draws
// a point of the emitter's shape and writes a new particle there. The shapes
// in emitter-local units, scaled by SIZE and placed by WORLD:
//   0 sphere    radius 1 (a uniform ball, a random radius, or the surface)
//   1 box       the cube -1..1 (inside, or on one of its six faces)
//   2 cylinder  radius 1 around the y axis, y from -1 to 1 (inside or side wall)
//   3 plane     the square -1..1 of the xz plane (normal +y)
//   4 2D grid   the same square as a grid of ceil(sqrt(MAXSPAWNCOUNT))^2 points
//   5 3D grid   the cube as a grid of ceil(cbrt(MAXSPAWNCOUNT))^3 points
//   6 point     the origin
//   7 circle    radius 1 in the xz plane (a disc, or the ring on its surface)
// after which the point moves by a random direction x RANDOMOFFSET x a random
// amount. The emission direction is the shape's normal at the point (normal
// mode 0), the emitter's motion (1) or the emitter's facing, local +z (2),
// bent towards a random direction by RANDOMNESS; the speed is
// INITIALVELOCITYAMOUNT. Life = LIFE x (1 - LIFERANDOMNESS x a random amount).
//
// Re-application ("Render<Shape>Velocities", all particles): every live
// particle of this emitter's material record is dragged along with the
// emitter's motion since the last step (PARENTTRANSFORMWEIGHT, less a random
// share PARENTTRANSFORMRANDOMNESS, times PARENTTRANSFORMLIFECOEFFS read as a
// curve through ages 0, 1/3, 2/3 and 1), and gets back its emission velocity
// when INITIALVELOCITYAMOUNT is nonzero.
//
// Every index read from a buffer is bounded by that buffer's length: GL does
// not drop out-of-range storage reads and writes.

#include "ShaderSharedStructures.h"
#include "ParticleDispatch.fxh"

#define PI 3.14159265

// Each buffer has an element type of its own: buffers that share one type
// would share one block declaration in the GLSL the effect becomes.
struct PositionLifeElement { float4 v; };
struct VelocityTimeElement { float4 v; };
struct ColourElement { uint2 v; };
struct EmissionPositionElement { float4 v; };
struct ParticleNormalElement { uint2 v; };
struct AffectorVelocityElement { float4 v; };
struct RespawnListElement { uint v; };
struct SourceListElement { uint2 v; }; // (dead particle to fill, parent particle)
struct EmissionCounterElement { uint v; };
struct CounterElement { uint v; };
struct DrawCallElement { uint v; };
struct EmitterCountElement { uint v; };
struct RespawnOffsetElement { uint v; };

RWStructuredBuffer<PositionLifeElement> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
RWStructuredBuffer<VelocityTimeElement> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;
RWStructuredBuffer<ColourElement> RWColourBuffer : RWCOLOURBUFFER;
RWStructuredBuffer<ParticlePropertiesElement> RWPropertyBuffer : RWPROPERTYBUFFER;
RWStructuredBuffer<EmissionPositionElement> RWEmissionPositionBuffer : RWEMISSIONPOSITIONBUFFER;
RWStructuredBuffer<ParticleNormalElement> RWParticleNormalBuffer : RWPARTICLENORMALBUFFER;
RWStructuredBuffer<AffectorVelocityElement> RWAffectorVelocityBuffer : RWAFFECTORVELOCITYBUFFER;
StructuredBuffer<RespawnListElement> RespawnListBuffer : RESPAWNLISTBUFFER;
StructuredBuffer<SourceListElement> RespawnFromParticleListBuffer : RESPAWNFROMPARTICLELISTBUFFER;
StructuredBuffer<CounterElement> CounterBuffer : COUNTERBUFFER;
RWStructuredBuffer<EmissionCounterElement> RWEmissionCounterBuffer : RWEMISSIONCOUNTERBUFFER;
RWStructuredBuffer<CounterElement> RWCounterBuffer : RWCOUNTERBUFFER;
RWStructuredBuffer<DrawCallElement> RWDrawCallBuffer : RWDRAWCALLBUFFER;
StructuredBuffer<EmitterCountElement> EmitterParticleCountsBuffer : EMITTERPARTICLECOUNTSBUFFER;
RWStructuredBuffer<RespawnOffsetElement> RWRespawnOffsetBuffer : RWRESPAWNOFFSETBUFFER;
ByteAddressBuffer RespawnCountBuffer : RESPAWNCOUNTBUFFER;

Texture2D EmissionColourTexture : EMISSIONCOLOURTEXTURE;
SamplerState EmissionColourSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

uint FrameEmissionCount : FRAMEEMISSIONCOUNT;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 World : WORLD;
float4x4 PreviousEmitterWorldInverse : PREVIOUSEMITTERWORLDINVERSE;
uint ParticleMaterialIndex : PARTICLEMATERIALINDEX;
float Life : LIFE;
float LifeRandomness : LIFERANDOMNESS;
float Randomness : RANDOMNESS;
float RandomOffset : RANDOMOFFSET;
uint BaseRandomSeed : BASERANDOMSEED;
uint EmitterType : EMITTERTYPE;
float Size : SIZE;
uint UniformDistribution : UNIFORMDISTRIBUTION;
uint RespawnEnabled : RESPAWNEANBLED;
uint MaxSpawnCount : MAXSPAWNCOUNT;
uint EmitOnSurface : EMITONSURFACE;
uint UseRepeatableRandoms : USEREPEATABLERANDOMS;
uint NormalDirectionMode : NORMALDIRECTIONMODE;
float3 ParentMotionDirection : PARENTMOTIONDIRECTION;
float4 DebugRenderColour : DEBUGRENDERCOLOUR;
float4 EmissionColour : EMISSIONCOLOUR;
float EmissionColourParameter : EMISSIONCOLOURPARAMETER;
uint EmissionColourMode : EMISSIONCOLOURMODE;
float ParentTransformWeight : PARENTTRANSFORMWEIGHT;
float ParentTransformRandomness : PARENTTRANSFORMRANDOMNESS;
float4 ParentTransformLifeCoeffs : PARENTTRANSFORMLIFECOEFFS;
float InitialVelocityAmount : INITIALVELOCITYAMOUNT;
float TimeDelta : TIMEDELTA;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;

// ---- random numbers: an integer hash of keys made from the particle's key
// and the seed; each use has a stream of its own.

uint Hash(uint n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
}

float Random01(uint n) { return float(Hash(n)) * (1.0 / 2147483648.0); }
float RandomSigned(uint n) { return float(Hash(n)) * (1.0 / 1073741824.0) - 1.0; }

uint StreamKey(uint key, uint stream) { return key * 4u + BaseRandomSeed * 1970176u + stream * 4938752u; }

float4 Random4(uint key, uint stream)
{
    uint k = StreamKey(key, stream);
    return float4(Random01(k * 97u + 37u), Random01(k * 197u + 1091u), Random01(k * 297u + 98711u),
                  Random01(k * 133u + 1337u));
}

float3 RandomDirection(uint key, uint stream)
{
    float4 r = Random4(key, stream);
    float z = r.x * 2.0 - 1.0;
    float phi = r.y * 2.0 * PI;
    float s = sqrt(saturate(1.0 - z * z));
    return float3(s * cos(phi), s * sin(phi), z);
}

// ---- packing

uint2 PackHalf4(float4 c)
{
    return uint2(f32tof16(c.r) | (f32tof16(c.b) << 16), f32tof16(c.g) | (f32tof16(c.a) << 16));
}

float4 UnpackHalf4(uint2 p)
{
    return float4(f16tof32(p.x & 0xffffu), f16tof32(p.y & 0xffffu), f16tof32(p.x >> 16), f16tof32(p.y >> 16));
}

uint ParticleCount()
{
    uint count, stride;
    RWPositionLifeBuffer.GetDimensions(count, stride);
    return count;
}

// ---- shapes

struct ShapePoint {
    float3 position; // local, before SIZE
    float3 normal;   // local
};

uint GridSide(uint dimensions)
{
    float n = float(max(MaxSpawnCount, 1u));
    float side = dimensions == 2u ? sqrt(n) : pow(n, 1.0 / 3.0);
    uint s = uint(ceil(side - 0.0001));
    return max(s, 1u);
}

float GridCoordinate(uint index, uint side)
{
    return side <= 1u ? 0.0 : (float(index) / float(side - 1u)) * 2.0 - 1.0;
}

ShapePoint ShapeSample(uint shape, uint key, uint serial)
{
    ShapePoint s;
    float4 r = Random4(key, 1u);
    float4 q = Random4(key, 2u);
    float3 d = RandomDirection(key, 3u);
    s.position = float3(0, 0, 0);
    s.normal = float3(0, 1, 0);
    if (shape == 0u) { // sphere
        float radius = 1.0;
        if (EmitOnSurface == 0u) radius = UniformDistribution != 0u ? pow(r.x, 1.0 / 3.0) : r.x;
        s.position = d * radius;
        s.normal = d;
    } else if (shape == 1u) { // box
        s.position = float3(r.x, r.y, r.z) * 2.0 - 1.0;
        float3 a = abs(s.position);
        if (EmitOnSurface != 0u) {
            uint face = min(uint(q.x * 6.0), 5u);
            uint axis = face >> 1;
            float side = (face & 1u) != 0u ? -1.0 : 1.0;
            if (axis == 0u) s.position.x = side;
            else if (axis == 1u) s.position.y = side;
            else s.position.z = side;
            a = abs(s.position);
        }
        float m = max(a.x, max(a.y, a.z));
        s.normal = a.x >= m ? float3(sign(s.position.x), 0, 0)
                 : (a.y >= m ? float3(0, sign(s.position.y), 0) : float3(0, 0, sign(s.position.z)));
        if (m <= 0.0) s.normal = float3(0, 1, 0);
    } else if (shape == 2u) { // cylinder
        float angle = r.x * 2.0 * PI;
        float radius = 1.0;
        if (EmitOnSurface == 0u) radius = UniformDistribution != 0u ? sqrt(r.y) : r.y;
        float3 radial = float3(cos(angle), 0, sin(angle));
        s.position = radial * radius + float3(0, r.z * 2.0 - 1.0, 0);
        s.normal = radial;
    } else if (shape == 3u) { // plane
        s.position = float3(r.x * 2.0 - 1.0, 0, r.y * 2.0 - 1.0);
        s.normal = float3(0, 1, 0);
    } else if (shape == 4u) { // 2D grid
        uint side = GridSide(2u);
        uint k = serial % (side * side);
        s.position = float3(GridCoordinate(k % side, side), 0, GridCoordinate(k / side, side));
        s.normal = float3(0, 1, 0);
    } else if (shape == 5u) { // 3D grid
        uint side = GridSide(3u);
        uint k = serial % (side * side * side);
        s.position = float3(GridCoordinate(k % side, side), GridCoordinate((k / side) % side, side),
                            GridCoordinate(k / (side * side), side));
        s.normal = length(s.position) > 0.0001 ? normalize(s.position) : float3(0, 1, 0);
    } else if (shape == 6u) { // point
        s.position = float3(0, 0, 0);
        s.normal = d;
    } else { // circle
        float angle = r.x * 2.0 * PI;
        float radius = 1.0;
        if (EmitOnSurface == 0u) radius = UniformDistribution != 0u ? sqrt(r.y) : r.y;
        float3 radial = float3(cos(angle), 0, sin(angle));
        s.position = radial * radius;
        s.normal = radial;
    }
    return s;
}

// The direction of the shape at a local point (used when re-applying the
// emission velocity to particles that have moved on).
float3 ShapeDirection(uint shape, float3 p)
{
    float3 n = float3(0, 1, 0);
    if (shape == 0u || shape == 5u || shape == 6u) {
        n = p;
    } else if (shape == 1u) {
        float3 a = abs(p);
        float m = max(a.x, max(a.y, a.z));
        n = a.x >= m ? float3(sign(p.x), 0, 0) : (a.y >= m ? float3(0, sign(p.y), 0) : float3(0, 0, sign(p.z)));
    } else if (shape == 2u || shape == 7u) {
        n = float3(p.x, 0, p.z);
    } else {
        n = float3(0, p.y < 0.0 ? -1.0 : 1.0, 0);
    }
    return length(n) > 0.0001 ? normalize(n) : float3(0, 1, 0);
}

float3 ToWorldDirection(float3 local)
{
    float3 w = mul(float4(local, 0.0), World).xyz;
    return length(w) > 0.000001 ? normalize(w) : float3(0, 1, 0);
}

// The emission direction for a shape normal given in local units.
float3 EmissionDirection(float3 localNormal, uint key)
{
    float3 reference;
    if (NormalDirectionMode == 1u)
        reference = length(ParentMotionDirection) > 0.0001 ? normalize(ParentMotionDirection) : ToWorldDirection(float3(0, 0, 1));
    else if (NormalDirectionMode == 2u)
        reference = ToWorldDirection(float3(0, 0, 1));
    else
        reference = ToWorldDirection(localNormal);
    float3 bent = lerp(reference, RandomDirection(key, 4u), saturate(Randomness));
    return length(bent) > 0.0001 ? normalize(bent) : reference;
}

float4 EmissionColourFor(uint key)
{
    if (EmissionColourMode == 0u) return EmissionColour;
    float u = EmissionColourParameter;
    if (EmissionColourMode == 3u) u = Random01(StreamKey(key, 5u));
    return EmissionColourTexture.SampleLevel(EmissionColourSampler, float2(frac(u), 0.5), 0);
}

void WriteParticle(uint p, float3 position, float3 direction, float3 normal, uint key)
{
    float life = max(Life * (1.0 - saturate(LifeRandomness) * Random01(StreamKey(key, 6u))), 0.0001);
    RWPositionLifeBuffer[p].v = float4(position, life);
    RWVelocityTimeBuffer[p].v = float4(direction * InitialVelocityAmount, life);
    uint colours, props, positions, normals, stride;
    RWColourBuffer.GetDimensions(colours, stride);
    if (p < colours) RWColourBuffer[p].v = PackHalf4(EmissionColourFor(key));
    RWPropertyBuffer.GetDimensions(props, stride);
    if (p < props) {
        ParticlePropertiesElement e = RWPropertyBuffer[p];
        e.m_materialIndex = ParticleMaterialIndex & 255u;
        e.m_lineIndex = 0u;
        e.m_spawnCount = e.m_spawnCount + 1u;
        e.m_trailSourceParticleIndex = p;
        RWPropertyBuffer[p] = e;
    }
    RWEmissionPositionBuffer.GetDimensions(positions, stride);
    if (p < positions) RWEmissionPositionBuffer[p].v = float4(position, 1.0);
    RWParticleNormalBuffer.GetDimensions(normals, stride);
    if (p < normals) RWParticleNormalBuffer[p].v = PackHalf4(float4(normal, 1.0)); // w: the size factor renderers read
}

// The dead particle thread i of an emission writes, or the particle count
// when the thread has nothing to do.
uint EmissionTarget(uint i)
{
    uint particles = ParticleCount();
    uint listLength, counterLength, stride;
    CounterBuffer.GetDimensions(counterLength, stride);
    RespawnListBuffer.GetDimensions(listLength, stride);
    if (counterLength < 2u || i >= CounterBuffer[0].v) return particles;
    uint slot = CounterBuffer[1].v + i;
    if (slot >= listLength) return particles;
    uint p = RespawnListBuffer[slot].v;
    if (p >= particles || RWPositionLifeBuffer[p].v.w > 0.0) return particles;
    return p;
}

// The emission thread of a group's thread: the words IncrementEmissionCounter
// wrote fold COUNTERBUFFER[0] threads into rows.
uint EmissionThread(uint3 group, uint3 thread)
{
    uint counterLength, stride;
    CounterBuffer.GetDimensions(counterLength, stride);
    return FoldedItem(group, thread, counterLength > 0u ? CounterBuffer[0].v : 0u);
}

void EmitFromShape(uint i, uint shape)
{
    uint p = EmissionTarget(i);
    if (p >= ParticleCount()) return;
    uint serial;
    InterlockedAdd(RWEmissionCounterBuffer[0].v, 1u, serial);
    uint key = UseRepeatableRandoms != 0u ? p : serial;
    ShapePoint s = ShapeSample(shape, key, key);
    float3 position = mul(float4(s.position * Size, 1.0), World).xyz;
    position += RandomDirection(key, 7u) * RandomOffset * Random01(StreamKey(key, 8u));
    float3 normal = ToWorldDirection(s.normal);
    WriteParticle(p, position, EmissionDirection(s.normal, key), normal, key);
}

// ---- re-application over all particles

float LifeCurve(float age)
{
    float x = saturate(age) * 3.0;
    if (x < 1.0) return lerp(ParentTransformLifeCoeffs.x, ParentTransformLifeCoeffs.y, x);
    if (x < 2.0) return lerp(ParentTransformLifeCoeffs.y, ParentTransformLifeCoeffs.z, x - 1.0);
    return lerp(ParentTransformLifeCoeffs.z, ParentTransformLifeCoeffs.w, x - 2.0);
}

void ApplyToParticle(uint3 group, uint3 thread, uint shape)
{
    uint i = group.y * DispatchGroupCount * 64u + group.x * 64u + thread.x;
    if (i >= ParticleCount()) return;
    uint props, velocities, affector, stride;
    RWPropertyBuffer.GetDimensions(props, stride);
    RWVelocityTimeBuffer.GetDimensions(velocities, stride);
    RWAffectorVelocityBuffer.GetDimensions(affector, stride);
    if (i >= props || i >= velocities) return;
    if ((RWPropertyBuffer[i].m_materialIndex & 255u) != (ParticleMaterialIndex & 255u)) return;
    float4 pl = RWPositionLifeBuffer[i].v;
    if (pl.w <= 0.0) return;
    float4 vt = RWVelocityTimeBuffer[i].v;
    if (ParentTransformWeight > 0.0001 && i < affector) {
        float age = vt.w > 0.0 ? 1.0 - saturate(pl.w / vt.w) : 1.0;
        float w = ParentTransformWeight * (1.0 - saturate(ParentTransformRandomness) * Random01(StreamKey(i, 9u)));
        w *= LifeCurve(age);
        float3 local = mul(float4(pl.xyz, 1.0), PreviousEmitterWorldInverse).xyz;
        float3 moved = mul(float4(local, 1.0), World).xyz;
        RWAffectorVelocityBuffer[i].v.xyz += (moved - pl.xyz) * w;
    }
    if (abs(InitialVelocityAmount) >= 0.0001) {
        float3 local = mul(float4(pl.xyz, 1.0), PreviousEmitterWorldInverse).xyz;
        float3 n = ShapeDirection(shape, local);
        float3 direction = NormalDirectionMode == 0u ? ToWorldDirection(n) : EmissionDirection(n, i);
        RWVelocityTimeBuffer[i].v = float4(direction * InitialVelocityAmount, vt.w);
    }
}

// ---- emission from the parent emitter's particles: entry i of the source
// list pairs a dead particle to fill with the parent particle it starts
// from; the shape's point, scaled and turned by the emitter, is its offset
// from the parent.

[numthreads(64, 1, 1)]
void EmitFromParticlesCS(uint3 id : SV_DispatchThreadID)
{
    uint entries, stride;
    RespawnFromParticleListBuffer.GetDimensions(entries, stride);
    if (id.x >= entries) return;
    uint2 entry = RespawnFromParticleListBuffer[id.x].v;
    uint p = entry.x, source = entry.y;
    // The parents are particles of the same buffer, read through its
    // writable view (one buffer is not bound twice in one pass).
    uint particles = ParticleCount();
    if (p >= particles || source >= particles || RWPositionLifeBuffer[p].v.w > 0.0) return;
    uint serial;
    InterlockedAdd(RWEmissionCounterBuffer[0].v, 1u, serial);
    uint key = UseRepeatableRandoms != 0u ? p : serial;
    ShapePoint s = ShapeSample(EmitterType, key, key);
    float3 offset = mul(float4(s.position * Size, 0.0), World).xyz;
    float3 position = RWPositionLifeBuffer[source].v.xyz + offset;
    WriteParticle(p, position, EmissionDirection(s.normal, key), ToWorldDirection(s.normal), key);
}

// ---- the emission count of this step (one thread): how many dead slots
// the emitter takes, from where in the respawn list, and its dispatch.

[numthreads(1, 1, 1)]
void IncrementEmissionCounterCS()
{
    uint respawnCount = RespawnCountBuffer.Load(0);
    uint offset = RWRespawnOffsetBuffer[0].v;
    uint emitted = RWEmissionCounterBuffer[0].v;
    uint counts, stride;
    EmitterParticleCountsBuffer.GetDimensions(counts, stride);
    uint slot = ParticleMaterialIndex & 255u;
    uint live = slot < counts ? EmitterParticleCountsBuffer[slot].v : 0u;
    uint budget = MaxSpawnCount;
    uint belowLive = budget > live ? budget - live : 0u;
    uint belowEmitted = budget > emitted ? budget - emitted : 0u;
    uint n = RespawnEnabled != 0u ? belowLive : min(belowEmitted, belowLive);
    n = min(n, FrameEmissionCount);
    // Only the dead slots the emitters before this one left over.
    n = min(n, respawnCount > offset ? respawnCount - offset : 0u);
    WRITE_FOLDED_DISPATCH(RWDrawCallBuffer, n)
    RWCounterBuffer[0].v = n;
    RWCounterBuffer[1].v = offset;
    uint previous;
    InterlockedAdd(RWRespawnOffsetBuffer[0].v, n, previous);
}

// ---- the passes of each shape
[numthreads(64, 1, 1)] void RenderSpherePositionsCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EmitFromShape(EmissionThread(g, t), 0u); }
[numthreads(64, 1, 1)] void RenderSphereVelocitiesCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { ApplyToParticle(g, t, 0u); }
[numthreads(64, 1, 1)] void RenderBoxPositionsCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EmitFromShape(EmissionThread(g, t), 1u); }
[numthreads(64, 1, 1)] void RenderBoxVelocitiesCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { ApplyToParticle(g, t, 1u); }
[numthreads(64, 1, 1)] void RenderCylinderPositionsCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EmitFromShape(EmissionThread(g, t), 2u); }
[numthreads(64, 1, 1)] void RenderCylinderVelocitiesCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { ApplyToParticle(g, t, 2u); }
[numthreads(64, 1, 1)] void RenderPlanePositionsCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EmitFromShape(EmissionThread(g, t), 3u); }
[numthreads(64, 1, 1)] void RenderPlaneVelocitiesCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { ApplyToParticle(g, t, 3u); }
[numthreads(64, 1, 1)] void Render2DGridPositionsCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EmitFromShape(EmissionThread(g, t), 4u); }
[numthreads(64, 1, 1)] void Render2DGridVelocitiesCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { ApplyToParticle(g, t, 4u); }
[numthreads(64, 1, 1)] void Render3DGridPositionsCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EmitFromShape(EmissionThread(g, t), 5u); }
[numthreads(64, 1, 1)] void Render3DGridVelocitiesCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { ApplyToParticle(g, t, 5u); }
[numthreads(64, 1, 1)] void RenderPointPositionsCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EmitFromShape(EmissionThread(g, t), 6u); }
[numthreads(64, 1, 1)] void RenderPointVelocitiesCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { ApplyToParticle(g, t, 6u); }
[numthreads(64, 1, 1)] void RenderCirclePositionsCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EmitFromShape(EmissionThread(g, t), 7u); }
[numthreads(64, 1, 1)] void RenderCircleVelocitiesCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { ApplyToParticle(g, t, 7u); }

technique11 RenderSpherePositions { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderSpherePositionsCS())); } }
technique11 RenderBoxPositions { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderBoxPositionsCS())); } }
technique11 RenderCylinderPositions { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderCylinderPositionsCS())); } }
technique11 RenderPlanePositions { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderPlanePositionsCS())); } }
technique11 Render2DGridPositions { pass P0 { SetComputeShader(CompileShader(cs_5_0, Render2DGridPositionsCS())); } }
technique11 Render3DGridPositions { pass P0 { SetComputeShader(CompileShader(cs_5_0, Render3DGridPositionsCS())); } }
technique11 RenderPointPositions { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderPointPositionsCS())); } }
technique11 RenderCirclePositions { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderCirclePositionsCS())); } }
technique11 RenderSphereVelocities { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderSphereVelocitiesCS())); } }
technique11 RenderBoxVelocities { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderBoxVelocitiesCS())); } }
technique11 RenderCylinderVelocities { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderCylinderVelocitiesCS())); } }
technique11 RenderPlaneVelocities { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderPlaneVelocitiesCS())); } }
technique11 Render2DGridVelocities { pass P0 { SetComputeShader(CompileShader(cs_5_0, Render2DGridVelocitiesCS())); } }
technique11 Render3DGridVelocities { pass P0 { SetComputeShader(CompileShader(cs_5_0, Render3DGridVelocitiesCS())); } }
technique11 RenderPointVelocities { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderPointVelocitiesCS())); } }
technique11 RenderCircleVelocities { pass P0 { SetComputeShader(CompileShader(cs_5_0, RenderCircleVelocitiesCS())); } }
technique11 EmitFromParticles { pass P0 { SetComputeShader(CompileShader(cs_5_0, EmitFromParticlesCS())); } }
technique11 IncrementEmissionCounter { pass P0 { SetComputeShader(CompileShader(cs_5_0, IncrementEmissionCounterCS())); } }
