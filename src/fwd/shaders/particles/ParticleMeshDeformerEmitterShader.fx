// The mesh deformer emitter: one particle per vertex of the mesh a particle
// deformer bends (particle index = vertex index). "GenerateConnectionLengths"
// measures the rest length of every connection between neighbouring
// vertices and each vertex's weight in the chosen weight map;
// "GenerateMeshEmitterParticles" brings dead particles back on their
// vertices; "GenerateAffectorVelocities" keeps pinned vertices' particles
// (weight below 0.01) glued to the mesh.
//
// Every pass runs groups of 64 threads. Connection offsets and indices and
// the respawn list are data, so every index is checked against the length
// of the buffer it addresses: OpenGL does not drop out-of-range reads and
// writes by itself.
//
// Each buffer has an element type of its own: buffers that share one type
// would share one block declaration in the GLSL the effect becomes.

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

#ifndef PARTICLE_HOLD_TO_PARENT
#define PARTICLE_HOLD_TO_PARENT 0x200u
#endif

READ_BUFFER(float4, MeshVertexElement, MeshVertexBuffer, MESHVERTEXBUFFER)
READ_BUFFER(uint2, ConnectionOffsetCountElement, ConnectionOffsetCountBuffer, CONNECTIONOFFSETCOUNTBUFFER)
READ_BUFFER(uint, ConnectionIndexElement, ConnectionIndexBuffer, CONNECTIONINDEXBUFFER)
READ_BUFFER(int2, WeightMapOffsetElement, WeightMapCountOffsetBuffer, WEIGHTMAPCOUNTOFFSETBUFFER)
READ_BUFFER(int2, WeightMapEntryElement, WeightMapIndexValueBuffer, WEIGHTMAPINDEXVALUEBUFFER)
READ_BUFFER(float, AffectorWeightElement, AffectorWeightBuffer, AFFECTORWEIGHTBUFFER)
READ_BUFFER(uint, RespawnListElement, RespawnListBuffer, RESPAWNLISTBUFFER)
READ_BUFFER(float4, EmissionPositionElement, EmissionPositionBuffer, EMISSIONPOSITIONBUFFER)
ByteAddressBuffer RespawnCountBuffer : RESPAWNCOUNTBUFFER;
WRITE_BUFFER(float2, ConnectionLengthElement, RWConnectionLengthBuffer, RWCONNECTIONLENGTHBUFFER)
WRITE_BUFFER(float, RWAffectorWeightElement, RWAffectorWeightBuffer, RWAFFECTORWEIGHTBUFFER)
WRITE_BUFFER(float4, PositionLifeElement, RWPositionLifeBuffer, RWPOSITIONLIFEBUFFER)
WRITE_BUFFER(float4, VelocityTimeElement, RWVelocityTimeBuffer, RWVELOCITYTIMEBUFFER)
WRITE_BUFFER(uint2, ColourElement, RWColourBuffer, RWCOLOURBUFFER)
#include "ShaderSharedStructures.h"
#include "ParticleDispatch.fxh"
RWStructuredBuffer<ParticlePropertiesElement> RWPropertyBuffer : RWPROPERTYBUFFER;
WRITE_BUFFER(float4, RWEmissionPositionElement, RWEmissionPositionBuffer, RWEMISSIONPOSITIONBUFFER)
WRITE_BUFFER(float4, AffectorVelocityElement, RWAffectorVelocityBuffer, RWAFFECTORVELOCITYBUFFER)

float4x4 World : WORLD;
uint NumMeshVertices : NUMMESHVERTICES;
int WeightMapIndex : WEIGHTMAPINDEX;
float Life : LIFE;
uint ParticleMaterialIndex : PARTICLEMATERIALINDEX;
uint UseWeightMaps : USEWEIGHTMAPS;
float TimeDelta : TIMEDELTA;

// ---- lengths
#define LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
LENGTH_OF(MeshVertexBuffer)
LENGTH_OF(ConnectionOffsetCountBuffer)
LENGTH_OF(ConnectionIndexBuffer)
LENGTH_OF(WeightMapCountOffsetBuffer)
LENGTH_OF(WeightMapIndexValueBuffer)
LENGTH_OF(AffectorWeightBuffer)
LENGTH_OF(RespawnListBuffer)
LENGTH_OF(RWConnectionLengthBuffer)
LENGTH_OF(RWAffectorWeightBuffer)
LENGTH_OF(RWPositionLifeBuffer)
LENGTH_OF(RWVelocityTimeBuffer)
LENGTH_OF(RWColourBuffer)
LENGTH_OF(RWPropertyBuffer)
LENGTH_OF(RWEmissionPositionBuffer)
LENGTH_OF(RWAffectorVelocityBuffer)

uint MeshVertexCount() { return min(NumMeshVertices, Length_MeshVertexBuffer()); }

float3 WorldVertex(uint v) { return mul(float4(MeshVertexBuffer[v].v.xyz, 1.0), World).xyz; }

// The vertex's weight in a weight map, 0 when it has none.
float WeightMapValue(uint v, int map)
{
    if (map < 0 || v >= Length_WeightMapCountOffsetBuffer()) return 0.0;
    int2 countFirst = WeightMapCountOffsetBuffer[v].v;
    uint entries = Length_WeightMapIndexValueBuffer();
    if (countFirst.x <= 0 || countFirst.y < 0 || uint(countFirst.y) >= entries) return 0.0;
    uint last = min(uint(countFirst.y) + uint(countFirst.x), entries);
    for (uint e = uint(countFirst.y); e < last; ++e) {
        int2 entry = WeightMapIndexValueBuffer[e].v;
        if (entry.x == map) return asfloat(entry.y);
    }
    return 0.0;
}

float AffectorWeight(uint v) { return v < Length_AffectorWeightBuffer() ? AffectorWeightBuffer[v].v : 1.0; }

bool Pinned(uint v) { return UseWeightMaps != 0 && AffectorWeight(v) < 0.01; }

[numthreads(64, 1, 1)]
void GenerateConnectionLengthsCS(uint3 id : SV_DispatchThreadID)
{
    uint v = id.x;
    uint n = MeshVertexCount();
    if (v >= n || v >= Length_ConnectionOffsetCountBuffer())
        return;
    float weight = WeightMapIndex > 0 ? saturate(WeightMapValue(v, WeightMapIndex - 1)) : 1.0;
    float3 from = WorldVertex(v);
    uint2 offsetCount = ConnectionOffsetCountBuffer[v].v;
    uint connections = min(Length_ConnectionIndexBuffer(), Length_RWConnectionLengthBuffer());
    uint first = min(offsetCount.x, connections);
    uint last = first + min(offsetCount.y, connections - first);
    for (uint k = first; k < last; ++k) {
        uint target = ConnectionIndexBuffer[k].v;
        float length = target < n ? distance(WorldVertex(target), from) : 0.0;
        RWConnectionLengthBuffer[k].v = float2(length, weight);
    }
    if (v < Length_RWAffectorWeightBuffer())
        RWAffectorWeightBuffer[v].v = weight;
}

// The particle a respawn thread brings back; past every buffer when none.
// Without a respawn list the pass runs once over the particles in one row;
// with one, over the list's dispatch words, folded into rows by the count
// (ParticleDispatch.fxh).
uint RespawnParticle(uint3 group, uint3 thread)
{
    uint listed = Length_RespawnListBuffer();
    if (listed == 0) return group.x * 64u + thread.x;
    uint count = min(RespawnCountBuffer.Load(0), listed);
    uint t = FoldedItem(group, thread, count);
    return t < count ? RespawnListBuffer[t].v : 0xFFFFFFFFu;
}

[numthreads(64, 1, 1)]
void GenerateMeshEmitterParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = RespawnParticle(group, thread);
    if (p >= MeshVertexCount() || p >= Length_RWPositionLifeBuffer() || p >= Length_RWVelocityTimeBuffer() ||
        p >= Length_RWPropertyBuffer() || p >= Length_RWColourBuffer())
        return;
    if (RWPositionLifeBuffer[p].v.w > 0.0)
        return;
    float3 position = WorldVertex(p);
    RWPositionLifeBuffer[p].v = float4(position, Life);
    RWVelocityTimeBuffer[p].v = float4(0, 0, 0, Life);
    ParticlePropertiesElement properties = RWPropertyBuffer[p];
    properties.m_materialIndex = (ParticleMaterialIndex & 0xFFu) | (Pinned(p) ? PARTICLE_HOLD_TO_PARENT : 0u);
    properties.m_lineIndex = 0xFFFFFFFFu;
    properties.m_spawnCount = properties.m_spawnCount + 1u;
    properties.m_trailSourceParticleIndex = 0u;
    RWPropertyBuffer[p] = properties;
    // Four half-float ones.
    RWColourBuffer[p].v = uint2(0x3C003C00u, 0x3C003C00u);
    if (p < Length_RWEmissionPositionBuffer())
        RWEmissionPositionBuffer[p].v = float4(position, 1.0);
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint p = id.x;
    if (p >= MeshVertexCount() || p >= Length_RWPositionLifeBuffer() || p >= Length_RWPropertyBuffer())
        return;
    uint material = RWPropertyBuffer[p].m_materialIndex;
    if ((material & 0xFFu) != (ParticleMaterialIndex & 0xFFu) || (material & PARTICLE_HOLD_TO_PARENT) == 0u)
        return;
    float4 positionLife = RWPositionLifeBuffer[p].v;
    RWPositionLifeBuffer[p].v = float4(WorldVertex(p), positionLife.w);
    if (p < Length_RWVelocityTimeBuffer())
        RWVelocityTimeBuffer[p].v = float4(0, 0, 0, RWVelocityTimeBuffer[p].v.w);
    if (p < Length_RWAffectorVelocityBuffer())
        RWAffectorVelocityBuffer[p].v = float4(0, 0, 0, 0);
}

#define COMPUTE_TECHNIQUE(name) technique11 name { pass p0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COMPUTE_TECHNIQUE(GenerateConnectionLengths)
COMPUTE_TECHNIQUE(GenerateMeshEmitterParticles)
COMPUTE_TECHNIQUE(GenerateAffectorVelocities)
