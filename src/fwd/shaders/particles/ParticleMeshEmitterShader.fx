// The mesh emitter's passes.
//
// The polygon table (triangle emission): "CalculatePolygonAreas" gives each
// triangle truncate(area x 1000) slots, area = half the sum of the absolute
// components of the cross product of two edges (at least one slot when the
// area is not zero, none for a triangle with two equal indices), and adds
// them to the total. "SumPolygonBlocks" sums the slots of each block of 512
// triangles, "ScanPolygonBlocks" turns the block sums into exclusive prefix
// sums (one thread) and "WritePolygonOffsets" writes (first slot, slots)
// for every triangle of its block: the table covers any triangle count.
//
// Vertex attributes ("PrepareMeshVertexAttributes", one thread per vertex,
// before the other passes): per vertex (u, v, weight, colour), the UV of
// "MESHVERTEXUVBUFFER", the vertex's weight in map WEIGHTMAPINDEX - 1
// (saturated, 0 outside the map) and the packed RGBA colour (white unless
// vertex colours are used), so that the emission passes read one buffer
// for all three. With USEWEIGHTMAP a triangle's slots scale by its weights
// and births inside it are placed with a density that follows the
// interpolated vertex weight.
//
// Emission: thread i below COUNTERBUFFER[0] takes the dead particle listed
// at RESPAWNLISTBUFFER[COUNTERBUFFER[1] + i] and places it on a triangle
// found by a binary search of the slot offsets ("GenerateMeshEmitter
// Particles"), on a vertex ("GenerateMeshVertexEmitterParticles") or on an
// edge ("GenerateMeshEdgeEmitterParticles").
//
// Following ("GenerateAffectorVelocities", "GenerateMeshVertexAffector
// Velocities", "GenerateMeshEdgeAffectorVelocities", every particle): each
// live particle of this emitter finds its birth point again on the current
// mesh (its triangle, vertex or edge and its index-seeded place on it). The
// first time, it gets its emission velocity towards that point; while
// PARENTTRANSFORMWEIGHT (shaped by PARENTTRANSFORMLIFECOEFFS over its age)
// is positive, its affector velocity is drawn towards the point.
//
// The triangle and vertex counts are the live ones the GPU wrote
// ("POLYCOUNTBUFFER", "VERTEXCOUNTBUFFER", element 0) when the geometry has
// them and they are not 0, else NUMPOLYGONS and NUMMESHVERTICES.
//
// Every index read from a buffer is bounded by that buffer's length: GL does
// not drop out-of-range storage reads and writes.

#include "ShaderSharedStructures.h"
#include "ParticleDispatch.fxh"

// Each buffer has an element type of its own: buffers that share one type
// would share one block declaration in the GLSL the effect becomes.
struct MeshPositionElement { float4 v; };
struct MeshNormalElement { float4 v; };
struct MeshColourElement { uint v; };
struct TriangleIndexElement { uint v; };
struct WingedEdgeElement { uint4 v; };
struct MaterialColourElement { float4 v; };
struct PolygonCountElement { uint v; };
struct PolygonTotalElement { uint v; };
struct PolygonBlockElement { uint v; };
struct PolygonOffsetWriteElement { uint2 v; };
struct PolygonOffsetElement { uint2 v; };
struct PositionLifeElement { float4 v; };
struct VelocityTimeElement { float4 v; };
struct ColourElement { uint2 v; };
struct EmissionPositionElement { float4 v; };
struct ParticleNormalElement { uint2 v; };
struct RespawnListElement { uint v; };
struct EmissionCounterElement { uint v; };
struct CounterElement { uint v; };
struct DrawCallElement { uint v; };
struct EmitterCountElement { uint v; };
struct RespawnOffsetElement { uint v; };
struct AffectorVelocityElement { float4 v; };
struct MeshUVElement { float2 v; };
struct WeightMapOffsetElement { int2 v; };
struct WeightMapEntryElement { int2 v; };
struct VertexAttributeWriteElement { uint4 v; };
struct VertexAttributeElement { uint4 v; };
struct TriangleMaterialElement { uint v; };
struct PolygonLiveCountElement { uint v; };
struct VertexLiveCountElement { uint v; };

StructuredBuffer<MeshPositionElement> MeshPositionBuffer : MESHPOSITIONBUFFER;
StructuredBuffer<MeshNormalElement> MeshNormalBuffer : MESHNORMALBUFFER;
StructuredBuffer<MeshColourElement> MeshColourBuffer : MESHVERTEXCOLOURBUFFER;
StructuredBuffer<TriangleIndexElement> TriangleIndexBuffer : TRIANGLEINDEXBUFFER;
StructuredBuffer<WingedEdgeElement> WingedEdgeBuffer : WINGEDEDGEBUFFER;
StructuredBuffer<MaterialColourElement> MeshMaterialColourBuffer : MESHMATERIALCOLOURBUFFER;
StructuredBuffer<TriangleMaterialElement> TriangleMaterialBuffer : POLYGONMATERIALINDEXBUFFER;
StructuredBuffer<PolygonLiveCountElement> PolyCountBuffer : POLYCOUNTBUFFER;
StructuredBuffer<VertexLiveCountElement> VertexCountBuffer : VERTEXCOUNTBUFFER;
StructuredBuffer<MeshUVElement> MeshUVBuffer : MESHVERTEXUVBUFFER;
StructuredBuffer<WeightMapOffsetElement> WeightMapCountOffsetBuffer : WEIGHTMAPCOUNTOFFSETBUFFER;
StructuredBuffer<WeightMapEntryElement> WeightMapIndexValueBuffer : WEIGHTMAPINDEXVALUEBUFFER;
RWStructuredBuffer<VertexAttributeWriteElement> RWVertexAttributeBuffer : RWMESHVERTEXATTRIBUTEBUFFER;
StructuredBuffer<VertexAttributeElement> VertexAttributeBuffer : MESHVERTEXATTRIBUTEBUFFER;
RWStructuredBuffer<PolygonCountElement> RWPolygonParticleCountBuffer : RWPOLYGONPARTICLECOUNTBUFFER;
RWStructuredBuffer<PolygonTotalElement> RWPolygonTotalCountBuffer : RWPOLYGONTOTALCOUNTBUFFER;
RWStructuredBuffer<PolygonBlockElement> RWPolygonBlockSumBuffer : RWPOLYGONBLOCKSUMBUFFER;
RWStructuredBuffer<PolygonOffsetWriteElement> RWPolygonOffsetCountBuffer : RWPOLYGONPARTICLEOFFSETCOUNTBUFFER;
StructuredBuffer<PolygonOffsetElement> PolygonOffsetCountBuffer : POLYGONPARTICLEOFFSETCOUNTBUFFER;

RWStructuredBuffer<PositionLifeElement> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
RWStructuredBuffer<VelocityTimeElement> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;
RWStructuredBuffer<ColourElement> RWColourBuffer : RWCOLOURBUFFER;
RWStructuredBuffer<ParticlePropertiesElement> RWPropertyBuffer : RWPROPERTYBUFFER;
RWStructuredBuffer<EmissionPositionElement> RWEmissionPositionBuffer : RWEMISSIONPOSITIONBUFFER;
RWStructuredBuffer<ParticleNormalElement> RWParticleNormalBuffer : RWPARTICLENORMALBUFFER;
StructuredBuffer<RespawnListElement> RespawnListBuffer : RESPAWNLISTBUFFER;
StructuredBuffer<CounterElement> CounterBuffer : COUNTERBUFFER;
RWStructuredBuffer<EmissionCounterElement> RWEmissionCounterBuffer : RWEMISSIONCOUNTERBUFFER;
RWStructuredBuffer<CounterElement> RWCounterBuffer : RWCOUNTERBUFFER;
RWStructuredBuffer<DrawCallElement> RWDrawCallBuffer : RWDRAWCALLBUFFER;
StructuredBuffer<EmitterCountElement> EmitterParticleCountsBuffer : EMITTERPARTICLECOUNTSBUFFER;
RWStructuredBuffer<RespawnOffsetElement> RWRespawnOffsetBuffer : RWRESPAWNOFFSETBUFFER;
ByteAddressBuffer RespawnCountBuffer : RESPAWNCOUNTBUFFER;
RWStructuredBuffer<AffectorVelocityElement> RWAffectorVelocityBuffer : RWAFFECTORVELOCITYBUFFER;

Texture2D EmissionColourTexture : EMISSIONCOLOURTEXTURE;
SamplerState EmissionColourSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
Texture2D MeshColourTexture : MESHCOLOURTEXTURE;
SamplerState MeshColourSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };
Texture2D MaskTexture : MASKTEXTURE;
float4x4 MaskTextureTransform : MASKTEXTURETRANSFORM;

float4x4 MeshWorld : MESHWORLD;
float4x4 MeshView : MESHVIEW;
uint NumMeshVertices : NUMMESHVERTICES;
uint NumPolygons : NUMPOLYGONS;
uint NumEdges : NUMEDGES;
uint RandomPrime : RANDOMPRIME;
uint UseVertexColours : USEVERTEXCOLOURS;
uint UseMeshColours : USEMESHCOLOURS;
uint RandomiseOrder : RANDOMISEORDER;
uint Deterministic : DETERMINISTIC;
uint PolyUseFraction : POLYUSEFRACTION;
uint FrameEmissionCount : FRAMEEMISSIONCOUNT;
uint ParticleMaterialIndex : PARTICLEMATERIALINDEX;
uint RespawnEnabled : RESPAWNEANBLED;
uint MaxSpawnCount : MAXSPAWNCOUNT;
uint PixelCullMode : EMISSIONPIXELCULLMODE;
float AlphaThreshold : EMISSIONALPHATHRESHOLD;
float Life : LIFE;
float LifeRandomness : LIFERANDOMNESS;
float Randomness : RANDOMNESS;
float InitialNormalVelocity : INITIALNORMALVELOCITY;
float EmitDistanceFromSurface : EMITDISTANCEFROMSURFACE;
float4 IncidenceCoeffs : INCIDENCEANGLEEMISSIONCOEFFS;
float4 EmissionColour : EMISSIONCOLOUR;
float EmissionColourParameter : EMISSIONCOLOURPARAMETER;
uint EmissionColourMode : EMISSIONCOLOURMODE;
float InitialVelocityAmount : INITIALVELOCITYAMOUNT;
float ParentTransformWeight : PARENTTRANSFORMWEIGHT;
float ParentTransformRandomness : PARENTTRANSFORMRANDOMNESS;
float4 ParentTransformLifeCoeffs : PARENTTRANSFORMLIFECOEFFS;
float TimeDelta : TIMEDELTA;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;
uint UseWeightMap : USEWEIGHTMAP;
uint WeightMapIndex : WEIGHTMAPINDEX;
float MeshColourTextureWeight : MESHCOLOURTEXTUREWEIGHT;

#ifndef PARTICLE_INITIAL_VELOCITY_SET
#define PARTICLE_INITIAL_VELOCITY_SET 0x100u
#endif
#ifndef PARTICLE_HOLD_TO_PARENT
#define PARTICLE_HOLD_TO_PARENT 0x200u
#endif

#define LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
LENGTH_OF(MeshPositionBuffer)
LENGTH_OF(MeshNormalBuffer)
LENGTH_OF(MeshColourBuffer)
LENGTH_OF(TriangleIndexBuffer)
LENGTH_OF(WingedEdgeBuffer)
LENGTH_OF(MeshMaterialColourBuffer)
LENGTH_OF(RWPolygonParticleCountBuffer)
LENGTH_OF(RWPolygonBlockSumBuffer)
LENGTH_OF(RWPolygonOffsetCountBuffer)
LENGTH_OF(PolygonOffsetCountBuffer)
LENGTH_OF(RWPositionLifeBuffer)
LENGTH_OF(RWVelocityTimeBuffer)
LENGTH_OF(RWColourBuffer)
LENGTH_OF(RWPropertyBuffer)
LENGTH_OF(RWEmissionPositionBuffer)
LENGTH_OF(RWParticleNormalBuffer)
LENGTH_OF(RespawnListBuffer)
LENGTH_OF(CounterBuffer)
LENGTH_OF(RWAffectorVelocityBuffer)
LENGTH_OF(TriangleMaterialBuffer)
LENGTH_OF(PolyCountBuffer)
LENGTH_OF(VertexCountBuffer)
LENGTH_OF(MeshUVBuffer)
LENGTH_OF(WeightMapCountOffsetBuffer)
LENGTH_OF(WeightMapIndexValueBuffer)
LENGTH_OF(RWVertexAttributeBuffer)
LENGTH_OF(VertexAttributeBuffer)

#define TRIANGLES_PER_BLOCK 512u

// ---- random numbers

uint Hash(uint n)
{
    n = (n << 13) ^ n;
    return n * (n * n * 15731u + 789221u) + 1376312589u;
}

float Random01(uint n) { return float(Hash(n) & 0x7FFFFFFFu) * (1.0 / 2147483648.0); }
float RandomSigned(uint n) { return float(Hash(n) & 0x7FFFFFFFu) * (1.0 / 1073741824.0) - 1.0; }

float3 Jitter(uint p)
{
    return float3(RandomSigned(97u * p + 37u), RandomSigned(197u * p + 1091u), RandomSigned(297u * p + 98711u));
}

// (a x b) mod m without overflow, for a, b below m.
uint MulMod(uint a, uint b, uint m)
{
    uint result = 0u;
    [loop] while (b > 0u) {
        if ((b & 1u) != 0u) result = (result >= m - a) ? result - (m - a) : result + a;
        a = (a >= m - a) ? a - (m - a) : a + a;
        b >>= 1;
    }
    return result;
}

uint2 PackHalf4(float4 c)
{
    return uint2(f32tof16(c.r) | (f32tof16(c.b) << 16), f32tof16(c.g) | (f32tof16(c.a) << 16));
}

// ---- the mesh

// A count the GPU wrote (element 0 of its buffer) when there is one and it
// is not 0, else the constant; bounded by what the buffers hold.
uint LiveVertexCount() { return Length_VertexCountBuffer() > 0u ? VertexCountBuffer[0].v : 0u; }
uint LivePolygonCount() { return Length_PolyCountBuffer() > 0u ? PolyCountBuffer[0].v : 0u; }
uint VertexCount() { return min(LiveVertexCount() > 0u ? LiveVertexCount() : NumMeshVertices, Length_MeshPositionBuffer()); }
// The bound of vertex indices read from triangles and edges.
uint VertexBound() { return min(NumMeshVertices, Length_MeshPositionBuffer()); }
uint TriangleCount() { return min(LivePolygonCount() > 0u ? LivePolygonCount() : NumPolygons, Length_TriangleIndexBuffer() / 3u); }
uint EdgeCount() { return min(NumEdges, Length_WingedEdgeBuffer()); }

float4 MeshVertex(uint v) { return v < Length_MeshPositionBuffer() ? MeshPositionBuffer[v].v : float4(0, 0, 0, -1); }

// The triangle's three vertex indices, each bounded by the vertex count
// (0xFFFFFFFF for an index past it).
uint3 TriangleVertices(uint t)
{
    uint3 v = uint3(TriangleIndexBuffer[3u * t].v, TriangleIndexBuffer[3u * t + 1u].v, TriangleIndexBuffer[3u * t + 2u].v);
    uint n = VertexBound();
    return uint3(v.x < n ? v.x : 0xFFFFFFFFu, v.y < n ? v.y : 0xFFFFFFFFu, v.z < n ? v.z : 0xFFFFFFFFu);
}

float4 MeshUnpackColour(uint c)
{
    return float4(float(c & 255u), float((c >> 8) & 255u), float((c >> 16) & 255u), float(c >> 24)) / 255.0;
}

// The attributes are stored as uints (the colour as it is packed): the UV
// and weight as float bits. Past the attributes: no UV, no weight, white.
uint4 VertexAttributeBits(uint v)
{
    return v < Length_VertexAttributeBuffer() ? VertexAttributeBuffer[v].v : uint4(0u, 0u, 0u, 0xFFFFFFFFu);
}

// (u, v, weight) of a vertex.
float3 VertexAttributes(uint v) { return asfloat(VertexAttributeBits(v).xyz); }

float4 VertexColour(uint v) { return MeshUnpackColour(VertexAttributeBits(v).w); }

// The colour of material m, white past the table.
float4 MaterialColourOf(uint m)
{
    return m < Length_MeshMaterialColourBuffer() ? MeshMaterialColourBuffer[m].v : float4(1, 1, 1, 1);
}

float4 MaterialColour() { return MaterialColourOf(0u); }

// The material of triangle t (0 without a table).
uint TriangleMaterial(uint t) { return t < Length_TriangleMaterialBuffer() ? TriangleMaterialBuffer[t].v : 0u; }

// The texture colour factor at a UV: 1 + (texel - 1) x weight.
float4 TextureColour(float2 uv)
{
    if (MeshColourTextureWeight <= 0.0) return float4(1, 1, 1, 1);
    float4 texel = MeshColourTexture.SampleLevel(MeshColourSampler, uv, 0);
    return 1.0 + (texel - 1.0) * MeshColourTextureWeight;
}

// The weight of point i in map WEIGHTMAPINDEX - 1, 0 when it has none.
float PointWeight(uint i)
{
    if (WeightMapIndex == 0u || i >= Length_WeightMapCountOffsetBuffer()) return 0.0;
    int2 countFirst = WeightMapCountOffsetBuffer[i].v;
    uint entries = Length_WeightMapIndexValueBuffer();
    if (countFirst.x <= 0 || countFirst.y < 0 || uint(countFirst.y) >= entries) return 0.0;
    uint last = min(uint(countFirst.y) + uint(countFirst.x), entries);
    for (uint e = uint(countFirst.y); e < last; ++e) {
        int2 entry = WeightMapIndexValueBuffer[e].v;
        if (entry.x == int(WeightMapIndex - 1u)) return saturate(asfloat(entry.y));
    }
    return 0.0;
}

[numthreads(64, 1, 1)]
void PrepareMeshVertexAttributesCS(uint3 id : SV_DispatchThreadID)
{
    uint v = id.x;
    if (v >= Length_RWVertexAttributeBuffer()) return;
    float2 uv = v < Length_MeshUVBuffer() ? MeshUVBuffer[v].v : float2(0, 0);
    uint colour = UseVertexColours != 0u && v < Length_MeshColourBuffer() ? MeshColourBuffer[v].v : 0xFFFFFFFFu;
    float weight = UseWeightMap != 0u ? PointWeight(v) : 1.0;
    RWVertexAttributeBuffer[v].v = uint4(asuint(float3(uv, weight)), colour);
}

float3 ToWorld(float3 p) { return mul(float4(p, 1.0), MeshWorld).xyz; }

// ---- the polygon table

[numthreads(64, 1, 1)]
void CalculatePolygonAreasCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    if (t >= TriangleCount() || t >= Length_RWPolygonParticleCountBuffer()) return;
    uint3 v = TriangleVertices(t);
    uint slots = 0u;
    if (v.x != v.y && v.y != v.z && v.x != v.z && v.x != 0xFFFFFFFFu && v.y != 0xFFFFFFFFu && v.z != 0xFFFFFFFFu) {
        float3 a = MeshVertex(v.x).xyz, b = MeshVertex(v.y).xyz, c = MeshVertex(v.z).xyz;
        float3 n = cross(b - a, c - a);
        float area = 0.5 * (abs(n.x) + abs(n.y) + abs(n.z));
        if (UseWeightMap != 0u)
            area *= (VertexAttributes(v.x).z + VertexAttributes(v.y).z + VertexAttributes(v.z).z) / 6.0;
        slots = uint(min(area * 1000.0, 1048576.0));
        if (area > 0.0) slots = max(slots, 1u);
    }
    RWPolygonParticleCountBuffer[t].v = slots;
    uint previous;
    InterlockedAdd(RWPolygonTotalCountBuffer[0].v, slots, previous);
}

uint SlotsOf(uint t) { return t < Length_RWPolygonParticleCountBuffer() ? RWPolygonParticleCountBuffer[t].v : 0u; }

[numthreads(64, 1, 1)]
void SumPolygonBlocksCS(uint3 id : SV_DispatchThreadID)
{
    uint b = id.x;
    if (b >= Length_RWPolygonBlockSumBuffer()) return;
    uint first = b * TRIANGLES_PER_BLOCK, last = min(first + TRIANGLES_PER_BLOCK, TriangleCount());
    uint sum = 0u;
    for (uint t = first; t < last; ++t) sum += SlotsOf(t);
    RWPolygonBlockSumBuffer[b].v = sum;
}

[numthreads(64, 1, 1)]
void ScanPolygonBlocksCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x != 0u) return;
    uint blocks = min(Length_RWPolygonBlockSumBuffer(), (TriangleCount() + TRIANGLES_PER_BLOCK - 1u) / TRIANGLES_PER_BLOCK);
    uint running = 0u;
    for (uint b = 0u; b < blocks; ++b) {
        uint sum = RWPolygonBlockSumBuffer[b].v;
        RWPolygonBlockSumBuffer[b].v = running;
        running += sum;
    }
}

[numthreads(64, 1, 1)]
void WritePolygonOffsetsCS(uint3 id : SV_DispatchThreadID)
{
    uint b = id.x;
    if (b >= Length_RWPolygonBlockSumBuffer()) return;
    uint first = b * TRIANGLES_PER_BLOCK;
    uint last = min(min(first + TRIANGLES_PER_BLOCK, TriangleCount()), Length_RWPolygonOffsetCountBuffer());
    uint offset = RWPolygonBlockSumBuffer[b].v;
    for (uint t = first; t < last; ++t) {
        uint slots = SlotsOf(t);
        RWPolygonOffsetCountBuffer[t].v = uint2(offset, slots);
        offset += slots;
    }
}

// ---- emission

uint ParticleCount()
{
    return min(min(Length_RWPositionLifeBuffer(), Length_RWVelocityTimeBuffer()), Length_RWPropertyBuffer());
}

// The dead particle thread i of an emission writes, or the particle count
// when the thread has nothing to do.
uint EmissionTarget(uint i)
{
    uint particles = ParticleCount();
    if (Length_CounterBuffer() < 2u || i >= CounterBuffer[0].v) return particles;
    uint slot = CounterBuffer[1].v + i;
    if (slot >= Length_RespawnListBuffer()) return particles;
    uint p = RespawnListBuffer[slot].v;
    if (p >= particles || RWPositionLifeBuffer[p].v.w > 0.0) return particles;
    return p;
}

uint EmissionThread(uint3 group, uint3 thread)
{
    return FoldedItem(group, thread, Length_CounterBuffer() > 0u ? CounterBuffer[0].v : 0u);
}

// The weight of the surface's angle to the camera.
float IncidenceWeight(float3 normal)
{
    float4 n = mul(float4(normal, 0.0), MeshView);
    float l = length(n);
    float z = l > 0.0 ? n.z / l : 1.0;
    float s = max(1.0 - abs(z), 0.0);
    float r = 1.0 - s;
    return saturate(dot(IncidenceCoeffs, float4(r * r * r, 3.0 * s * r * r, 3.0 * s * s * r, s * s * s)));
}

// False when pixel culling rejects the colour.
bool PassesPixelCull(float4 c)
{
    if (PixelCullMode == 0u) return true;
    float value = PixelCullMode > 1u ? (c.r + c.g + c.b) / 3.0 : 1.0;
    if (PixelCullMode == 1u || PixelCullMode == 3u) value *= c.a;
    return value >= AlphaThreshold;
}

float4 EmissionColourFor(uint p, uint serial)
{
    if (EmissionColourMode == 0u) return EmissionColour;
    float u = EmissionColourParameter;
    if (EmissionColourMode == 3u) u = Random01(Deterministic != 0u ? p : serial);
    return EmissionColourTexture.SampleLevel(EmissionColourSampler, float2(frac(u), 0.5), 0);
}

// Writes the new particle; nothing when its life is not positive.
void WriteParticle(uint p, uint serial, float3 position, float3 normal, float4 colour, float life, uint element)
{
    if (life <= 0.0) return;
    RWPositionLifeBuffer[p].v = float4(position, life);
    RWVelocityTimeBuffer[p].v = float4(normal * InitialNormalVelocity, life);
    if (p < Length_RWEmissionPositionBuffer()) RWEmissionPositionBuffer[p].v = float4(position, life);
    ParticlePropertiesElement e = RWPropertyBuffer[p];
    e.m_materialIndex = ParticleMaterialIndex & 255u;
    e.m_lineIndex = element;
    e.m_spawnCount = e.m_spawnCount + 1u;
    e.m_trailSourceParticleIndex = 0u;
    RWPropertyBuffer[p] = e;
    float4 emission = EmissionColourFor(p, serial);
    if (p < Length_RWColourBuffer()) RWColourBuffer[p].v = PackHalf4(float4(colour.rgb * emission.rgb, colour.a * emission.a));
    if (p < Length_RWParticleNormalBuffer()) RWParticleNormalBuffer[p].v = PackHalf4(float4(normal, 1.0));
}

float BirthLife(uint p, float incidence)
{
    float life = Life * (1.0 - LifeRandomness) + Random01(p + 1268736u) * Life * LifeRandomness;
    return incidence > 0.5 ? life : 0.0;
}

// The mask where a position projects: (mean rgb x alpha, alpha). Without a
// mask the white texture is bound.
float2 MaskAt(float3 position)
{
    float4 m = mul(float4(position, 1.0), MaskTextureTransform);
    float2 uv = m.xy * 0.5 + 0.5;
    float4 c = MaskTexture.SampleLevel(EmissionColourSampler, uv, 0);
    return float2((c.r + c.g + c.b) / 3.0 * c.a, c.a);
}

// Places a particle at a surface point with its normal and colour. The
// mask passes on its brightness above 0.1 (triangles and edges) or on its
// alpha above 0.5 (vertices).
void EmitAt(uint p, uint serial, float3 surfacePoint, float3 normal, float4 colour, uint element, bool onVertex)
{
    if (!PassesPixelCull(colour)) return;
    float3 position = surfacePoint + normal * EmitDistanceFromSurface + Jitter(p) * Randomness;
    float4 c = UseMeshColours != 0u ? colour : float4(1, 1, 1, 1);
    float2 mask = MaskAt(position);
    bool masked = onVertex ? mask.y > 0.5 : mask.x > 0.1;
    c.a *= mask.x;
    WriteParticle(p, serial, position, normal, c, masked ? BirthLife(p, IncidenceWeight(normal)) : 0.0, element);
}

uint Serial()
{
    uint serial;
    InterlockedAdd(RWEmissionCounterBuffer[0].v, 1u, serial);
    return serial;
}

// A particle's place on its triangle, from its index.
float2 TriangleBarycentrics(uint p)
{
    float u = Random01(p), w = Random01(3u * p + 17u);
    if (u + w > 1.0) { u = 1.0 - u; w = 1.0 - w; }
    return float2(u, w);
}

#define WEIGHTED_PLACE_TRIES 16u

// The place on triangle v with a weight map: index-seeded candidates are
// kept with a chance of their interpolated weight over the largest vertex
// weight, so that density follows the weight; when every candidate is
// turned down the best of them is taken.
float2 WeightedBarycentrics(uint p, uint3 v)
{
    float3 w = float3(VertexAttributes(v.x).z, VertexAttributes(v.y).z, VertexAttributes(v.z).z);
    float most = max(w.x, max(w.y, w.z));
    float2 best = TriangleBarycentrics(p);
    if (most <= 0.0) return best;
    float bestWeight = -1.0;
    for (uint k = 0u; k < WEIGHTED_PLACE_TRIES; ++k) {
        uint seed = p + k * 7919u * 1024u;
        float2 uw = k == 0u ? TriangleBarycentrics(p) : TriangleBarycentrics(seed);
        float at = w.x * (1.0 - uw.x - uw.y) + w.y * uw.x + w.z * uw.y;
        if (Random01(5u * seed + 2741u) * most <= at) return uw;
        if (at > bestWeight) { bestWeight = at; best = uw; }
    }
    return best;
}

float2 PlaceOnTriangle(uint p, uint3 v) { return UseWeightMap != 0u ? WeightedBarycentrics(p, v) : TriangleBarycentrics(p); }

// The world point at barycentrics uw of a triangle, and its unit normal.
float3 TrianglePoint(uint3 v, float2 uw, out float3 normal)
{
    float3 a = ToWorld(MeshVertex(v.x).xyz), b = ToWorld(MeshVertex(v.y).xyz), c = ToWorld(MeshVertex(v.z).xyz);
    float3 n = cross(b - a, c - a);
    normal = length(n) > 0.0 ? normalize(n) : float3(0, 1, 0);
    return a + (b - a) * uw.x + (c - a) * uw.y;
}

// A vertex's transformed normal, (1, 0, 0) when it has none.
float3 VertexNormal(uint v)
{
    if (v < Length_MeshNormalBuffer()) {
        float3 n = mul(float4(MeshNormalBuffer[v].v.xyz, 0.0), MeshWorld).xyz;
        if (length(n) >= 0.001) return normalize(n);
    }
    return float3(1, 0, 0);
}

// The triangle holding a slot: the last one whose first slot is at or
// below it (binary search of the offsets).
uint TriangleOfSlot(uint target, uint triangles)
{
    uint low = 0u, high = triangles - 1u;
    for (uint i = 0u; i < 40u && low < high; ++i) {
        uint mid = (low + high + 1u) / 2u;
        if (PolygonOffsetCountBuffer[mid].v.x <= target) low = mid;
        else high = mid - 1u;
    }
    return low;
}

[numthreads(64, 1, 1)]
void GenerateMeshEmitterParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = EmissionTarget(EmissionThread(group, thread));
    uint triangles = min(TriangleCount(), Length_PolygonOffsetCountBuffer());
    if (p >= ParticleCount() || triangles == 0u || MaxSpawnCount == 0u) return;
    uint serial = Serial();
    uint2 lastEntry = PolygonOffsetCountBuffer[triangles - 1u].v;
    uint total = lastEntry.x + lastEntry.y;
    if (total == 0u) return;
    float x = frac(float(p % max(PolyUseFraction, 1u)) / float(MaxSpawnCount)) * float(total);
    if (RandomiseOrder != 0u) x += float((Hash(p) >> 1) & 0x3FFFFFFFu);
    uint t = TriangleOfSlot(uint(x) % total, triangles);
    uint3 v = TriangleVertices(t);
    if (v.x == 0xFFFFFFFFu || v.y == 0xFFFFFFFFu || v.z == 0xFFFFFFFFu) return;
    float2 uw = PlaceOnTriangle(p, v);
    float u = uw.x, w = uw.y;
    float3 normal;
    float3 surfacePoint = TrianglePoint(v, uw, normal);
    float4 colour = MaterialColourOf(TriangleMaterial(t)) *
                    (VertexColour(v.x) * (1.0 - u - w) + VertexColour(v.y) * u + VertexColour(v.z) * w);
    float2 uv = VertexAttributes(v.x).xy * (1.0 - u - w) + VertexAttributes(v.y).xy * u + VertexAttributes(v.z).xy * w;
    EmitAt(p, serial, surfacePoint, normal, colour * TextureColour(uv), t, false);
}

[numthreads(64, 1, 1)]
void GenerateMeshVertexEmitterParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = EmissionTarget(EmissionThread(group, thread));
    uint vertices = VertexCount();
    if (p >= ParticleCount() || vertices == 0u || MaxSpawnCount == 0u) return;
    uint serial = Serial();
    uint k = Deterministic != 0u ? p : serial;
    if (RespawnEnabled != 0u) k = k % vertices;
    if (RandomiseOrder != 0u && RandomPrime > 2u && k < RandomPrime) {
        uint r = MulMod(k, k, RandomPrime);
        k = (k > RandomPrime / 2u ? RandomPrime - r : r) % vertices;
    }
    if (k >= vertices) return;
    float4 vertex = MeshVertex(k);
    if (vertex.w < 0.0) return;
    float3 normal = VertexNormal(k);
    float4 colour = MaterialColour() * VertexColour(k) * TextureColour(VertexAttributes(k).xy);
    EmitAt(p, serial, ToWorld(vertex.xyz), normal, colour, k, true);
}

[numthreads(64, 1, 1)]
void GenerateMeshEdgeEmitterParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = EmissionTarget(EmissionThread(group, thread));
    uint edges = EdgeCount();
    uint vertices = VertexBound();
    if (p >= ParticleCount() || edges == 0u || MaxSpawnCount == 0u) return;
    uint serial = Serial();
    uint e = uint(Random01(p) * float(edges)) % edges;
    uint4 edge = WingedEdgeBuffer[e].v;
    if (edge.x >= vertices || edge.y >= vertices) return;
    float s = Random01(13u * p + 3u);
    float3 a = ToWorld(MeshVertex(edge.x).xyz), b = ToWorld(MeshVertex(edge.y).xyz);
    float3 normal = VertexNormal(edge.x);
    float4 colour = MaterialColour() * lerp(VertexColour(edge.x), VertexColour(edge.y), s) *
                    TextureColour(lerp(VertexAttributes(edge.x).xy, VertexAttributes(edge.y).xy, s));
    EmitAt(p, serial, a + (b - a) * s, normal, colour, e, false);
}

// ---- following the surface

float LifeBezier(float a)
{
    float r = 1.0 - a;
    return dot(ParentTransformLifeCoeffs, float4(r * r * r, 3.0 * a * r * r, 3.0 * a * a * r, a * a * a));
}

// Mode 0 vertices, 1 triangles, 2 edges.
void FollowSurface(uint3 group, uint3 thread, uint mode)
{
    uint i = group.y * DispatchGroupCount * 64u + group.x * 64u + thread.x;
    if (i >= ParticleCount()) return;
    ParticlePropertiesElement e = RWPropertyBuffer[i];
    if ((e.m_materialIndex & 255u) != (ParticleMaterialIndex & 255u)) return;
    float4 pl = RWPositionLifeBuffer[i].v;
    float4 vt = RWVelocityTimeBuffer[i].v;
    if (pl.w <= 0.0) return;
    // The birth point on the current mesh.
    uint element = e.m_lineIndex;
    float3 normal = float3(1, 0, 0);
    float3 surfacePoint;
    if (mode == 1u) {
        if (element >= TriangleCount()) return;
        uint3 v = TriangleVertices(element);
        if (v.x == 0xFFFFFFFFu || v.y == 0xFFFFFFFFu || v.z == 0xFFFFFFFFu) return;
        surfacePoint = TrianglePoint(v, PlaceOnTriangle(i, v), normal);
    } else if (mode == 0u) {
        if (element >= VertexCount()) return;
        surfacePoint = ToWorld(MeshVertex(element).xyz);
        normal = VertexNormal(element);
    } else {
        if (element >= EdgeCount()) return;
        uint4 edge = WingedEdgeBuffer[element].v;
        if (edge.x >= VertexBound() || edge.y >= VertexBound()) return;
        float3 a = ToWorld(MeshVertex(edge.x).xyz), b = ToWorld(MeshVertex(edge.y).xyz);
        surfacePoint = a + (b - a) * Random01(13u * i + 3u);
        normal = VertexNormal(edge.x);
    }
    surfacePoint += normal * EmitDistanceFromSurface + Jitter(i) * Randomness;
    float3 d = surfacePoint - pl.xyz;
    float gap = length(d);
    float3 direction = gap > 0.0 ? d / gap : float3(0, 0, 0);
    float age = vt.w > 0.0 ? 1.0 - saturate(pl.w / vt.w) : 1.0;
    float w = LifeBezier(age) * ParentTransformWeight *
              (1.0 + saturate(ParentTransformRandomness) * (Random01(137u * i + 123u) * 2.0 - 1.0));
    if ((e.m_materialIndex & PARTICLE_INITIAL_VELOCITY_SET) == 0u) {
        float3 velocity = direction * InitialVelocityAmount * gap * 30.0 + normal * InitialNormalVelocity;
        RWVelocityTimeBuffer[i].v = float4(velocity, vt.w);
        e.m_materialIndex |= PARTICLE_INITIAL_VELOCITY_SET;
    }
    if (w > 0.0 && i < Length_RWAffectorVelocityBuffer()) {
        float4 av = RWAffectorVelocityBuffer[i].v;
        RWAffectorVelocityBuffer[i].v = float4(lerp(av.xyz, direction * min(gap, TimeDelta * 5.0), saturate(w)), av.w);
    }
    if (w > 0.99) e.m_materialIndex |= PARTICLE_HOLD_TO_PARENT;
    else e.m_materialIndex &= ~PARTICLE_HOLD_TO_PARENT;
    RWPropertyBuffer[i] = e;
}

[numthreads(64, 1, 1)] void GenerateMeshVertexAffectorVelocitiesCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { FollowSurface(g, t, 0u); }
[numthreads(64, 1, 1)] void GenerateAffectorVelocitiesCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { FollowSurface(g, t, 1u); }
[numthreads(64, 1, 1)] void GenerateMeshEdgeAffectorVelocitiesCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { FollowSurface(g, t, 2u); }

#include "ParticleEmissionCounter.fxh"

#define COMPUTE_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COMPUTE_TECHNIQUE(PrepareMeshVertexAttributes)
COMPUTE_TECHNIQUE(CalculatePolygonAreas)
COMPUTE_TECHNIQUE(SumPolygonBlocks)
COMPUTE_TECHNIQUE(ScanPolygonBlocks)
COMPUTE_TECHNIQUE(WritePolygonOffsets)
COMPUTE_TECHNIQUE(GenerateMeshEmitterParticles)
COMPUTE_TECHNIQUE(GenerateMeshVertexEmitterParticles)
COMPUTE_TECHNIQUE(GenerateMeshEdgeEmitterParticles)
COMPUTE_TECHNIQUE(IncrementEmissionCounter)
COMPUTE_TECHNIQUE(GenerateAffectorVelocities)
COMPUTE_TECHNIQUE(GenerateMeshVertexAffectorVelocities)
COMPUTE_TECHNIQUE(GenerateMeshEdgeAffectorVelocities)
