// Geometry connections: a well-spread subset of the particles joined into
// lines and triangles.
//
// Each step the offered particles are bucketed into a 256 x 256 polar grid
// over the camera's view (the view maps onto the centre half of the grid);
// each texel keeps one particle (atomic maximum of depth flag << 21 |
// slot + 1, so 0 stays "empty" and slot 0 can be picked). The non-empty
// texels are gathered per 8 x 8 block; each picked particle links to its
// four nearest picked neighbours in the blocks around it whose distance
// lies strictly inside (MinEdgeLength, MaxEdgeLength). Links live for
// ConnectionLifetime seconds (and while both particles live); then the
// links become edges stored under their lower slot, edges become lines and
// closed edge triangles become triangles, and the used particles become
// vertices.
//
// The grid texels and block records are structured buffers here (one uint
// a texel, one uint2 a block). Every index read from a buffer is bounded by
// the buffer's length: OpenGL does not drop out-of-range accesses.

#include "ShaderSharedStructures.h"
#include "ParticleRenderCommon.fxh"

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

#define WRAP_NONE 0xFFFFFFFFu
#define WRAP_INDEX_BITS 0x1FFFFFu
#define WRAP_BLOCKS 32u
#define WRAP_EDGES_PER_PARTICLE 16u

float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 WorldInverse : WORLDINVERSE;

cbuffer WrapConstants
{
    float PolarResolution : POLARRESOLUTION;
    uint PolarResolutionInt : POLARRESOLUTIONINT;
    uint RenderedEmitterMask0 : RENDEREDEMITTERMASK0;
    uint RenderedEmitterMask1 : RENDEREDEMITTERMASK1;
    float MinEdgeLength : MINEDGELENGTH;
    float MaxEdgeLength : MAXEDGELENGTH;
    float TimeDelta : TIMEDELTA;
    float ConnectionLifetime : CONNECTIONLIFETIME;
    uint UseParticleColours : USEPARTICLECOLOURS;
    float ParticleUseAmount : PARTICLEUSEAMOUNT;
    float LuminanceRandomness : LUMINANCERANDOMNESS;
    uint NumParticles : MAXNUMPARTICLES;
    // 0 on the first step: there are no links of an earlier one.
    uint HasConnections : HASCONNECTIONS;
    // The node's origin in the particles' space: vertex normals point away
    // from it (the triangles face away from it too).
    float3 NodeOrigin : NODEORIGIN;
};

READ_BUFFER(float4, MwPositionLifeElement, PositionLifeBuffer, POSITIONLIFEBUFFER)
READ_BUFFER(float4, MwVelocityTimeElement, VelocityTimeBuffer, VELOCITYTIMEBUFFER)
READ_BUFFER(uint2, MwDisplacementElement, DisplacementBuffer, DISPLACEMENTBUFFER)
READ_BUFFER(uint2, MwShadedColourElement, ShadedColourBuffer, SHADEDCOLOURBUFFER)
READ_BUFFER(ParticlePropertiesElement, MwPropertyElement, PropertyBuffer, PROPERTYBUFFER)

WRITE_BUFFER(uint, MwRWPolarElement, RWPolarIndexTexture, RWPOLARINDEXTEXTURE)
READ_BUFFER(uint, MwPolarElement, PolarIndexTexture, POLARINDEXTEXTURE)
WRITE_BUFFER(uint2, MwRWOffsetCountElement, RWIndexOffsetCountBuffer, RWINDEXOFFSETCOUNTBUFFER)
READ_BUFFER(uint2, MwOffsetCountElement, IndexOffsetCountBuffer, INDEXOFFSETCOUNTBUFFER)
WRITE_BUFFER(uint, MwRWReducedElement, RWReducedIndexBuffer, RWREDUCEDINDEXBUFFER)
READ_BUFFER(uint, MwReducedElement, ReducedIndexBuffer, REDUCEDINDEXBUFFER)
WRITE_BUFFER(uint, MwRWCounterElement, RWCounterBuffer, RWCOUNTERBUFFER)

WRITE_BUFFER(uint4, MwRWConnectedElement, RWConnectedParticlesBuffer, RWCONNECTEDPARTICLESBUFFER)
READ_BUFFER(uint4, MwConnectedElement, ConnectedParticlesBuffer, CONNECTEDPARTICLESBUFFER)
READ_BUFFER(uint4, MwNewConnectedElement, NewConnectedParticlesBuffer, NEWCONNECTEDPARTICLESBUFFER)
WRITE_BUFFER(float, MwRWAgeElement, RWConnectionAgesBuffer, RWCONNECTIONAGESBUFFER)
READ_BUFFER(float, MwAgeElement, ConnectionAgesBuffer, CONNECTIONAGESBUFFER)
WRITE_BUFFER(uint, MwRWConnectionCountElement, RWConnectionCountsBuffer, RWCONNECTIONCOUNTSBUFFER)
READ_BUFFER(uint, MwConnectionCountElement, ConnectionCountsBuffer, CONNECTIONCOUNTSBUFFER)
WRITE_BUFFER(uint, MwRWConnectionOffsetElement, RWConnectionOffsetsBuffer, RWCONNECTIONOFFSETSBUFFER)
READ_BUFFER(uint, MwConnectionOffsetElement, ConnectionOffsetsBuffer, CONNECTIONOFFSETSBUFFER)
WRITE_BUFFER(uint2, MwRWEdgeElement, RWEdgeConnectionBuffer, RWEDGECONNECTIONBUFFER)
READ_BUFFER(uint2, MwEdgeElement, EdgeConnectionBuffer, EDGECONNECTIONBUFFER)

WRITE_BUFFER(uint, MwRWPrimitiveIndexElement, RWIndexBuffer, RWINDEXBUFFER)
READ_BUFFER(uint, MwGeneratedIndexElement, GeneratedIndexBuffer, GENERATEDINDEXBUFFER)
WRITE_BUFFER(uint, MwRWPrimitiveCountElement, RWPrimitiveCountBuffer, RWPRIMITIVECOUNTBUFFER)
READ_BUFFER(uint, MwPrimitiveCountElement, PrimitiveCountBuffer, PRIMITIVECOUNTBUFFER)
WRITE_BUFFER(float, MwRWPrimitiveAlphaElement, RWPrimitiveAlphaBuffer, RWPRIMITIVEALPHABUFFER)
READ_BUFFER(float, MwPrimitiveAlphaElement, PrimitiveAlphaBuffer, PRIMITIVEALPHABUFFER)
WRITE_BUFFER(uint, MwRWUsedElement, RWUsedParticleCountsBuffer, RWUSEDPARTICLECOUNTSBUFFER)
READ_BUFFER(uint, MwUsedElement, UsedParticleCountsBuffer, USEDPARTICLECOUNTSBUFFER)

// Vertices: positions (with the hidden counter), normals, colours and UVs
// as float4 records (what the uber shader reads), and per particle slot the
// vertex it became.
WRITE_BUFFER(float4, MwRWPositionElement, RWPositionBuffer, RWPOSITIONBUFFER)
READ_BUFFER(float4, MwPositionElement, PositionBuffer, POSITIONBUFFER)
WRITE_BUFFER(float4, MwRWNormalElement, RWNormalBuffer, RWNORMALBUFFER)
WRITE_BUFFER(float4, MwRWColourElement, RWColourBuffer, RWCOLOURBUFFER)
READ_BUFFER(float4, MwColourElement, ColourBuffer, COLOURBUFFER)
WRITE_BUFFER(float4, MwRWUVElement, RWUVBuffer, RWUVBUFFER)
WRITE_BUFFER(uint, MwRWRemapElement, RWRemapIndexBuffer, RWREMAPINDEXBUFFER)
READ_BUFFER(uint, MwRemapElement, RemapIndexBuffer, REMAPINDEXBUFFER)
RWByteAddressBuffer RWRenderIndexBuffer : RWRENDERINDEXBUFFER;
// Per corner of the drawn primitives: colour and normal.
WRITE_BUFFER(float4, MwRWCornerColourElement, RWCornerColourBuffer, RWCORNERCOLOURBUFFER)
WRITE_BUFFER(float4, MwRWCornerNormalElement, RWCornerNormalBuffer, RWCORNERNORMALBUFFER)

// ---- helpers

uint WrapSlotCount()
{
    uint n = NumParticles, c, s;
    PositionLifeBuffer.GetDimensions(c, s);
    n = min(n, c);
    VelocityTimeBuffer.GetDimensions(c, s);
    n = min(n, c);
    PropertyBuffer.GetDimensions(c, s);
    n = min(n, c);
    DisplacementBuffer.GetDimensions(c, s);
    n = min(n, c);
    ShadedColourBuffer.GetDimensions(c, s);
    return min(n, c);
}

float3 WrapPosition(uint i)
{
    uint2 d = DisplacementBuffer[i].v;
    return PositionLifeBuffer[i].v.xyz + float3(f16tof32(d.x & 0xFFFFu), f16tof32(d.y & 0xFFFFu), f16tof32(d.x >> 16));
}

float WrapLife(uint i)
{
    float life = -1.0;
    if (i < WrapSlotCount())
        life = PositionLifeBuffer[i].v.w;
    return life;
}

bool WrapValid(uint c) { return c != WRAP_NONE && c < WrapSlotCount(); }

uint PolarTexelCount()
{
    uint n, s;
    PolarIndexTexture.GetDimensions(n, s);
    return n;
}

// The slot a grid value names (values are slot + 1; 0 is empty).
uint SlotOfValue(uint value) { return value == 0u ? WRAP_NONE : (value & WRAP_INDEX_BITS) - 1u; }

// ---- the polar grid

[numthreads(64, 1, 1)]
void OutputPolarIndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint texels, s;
    RWPolarIndexTexture.GetDimensions(texels, s);
    // Slot + 1 must fit the 21 index bits: later slots stay out of the grid.
    if (i >= WrapSlotCount() || i + 1u > WRAP_INDEX_BITS)
        return;
    float4 p = PositionLifeBuffer[i].v;
    float span = VelocityTimeBuffer[i].v.w;
    if (float(i & 255u) >= ParticleUseAmount * 256.0 || !(saturate(span > 0.0 ? p.w / span : 0.0) > 0.0))
        return;
    if (!EmitterRendered(PropertyBuffer[i].v.m_materialIndex, RenderedEmitterMask0, RenderedEmitterMask1))
        return;
    if (!(UnpackRGBA16(ShadedColourBuffer[i].v).w > 0.0))
        return;
    float4 h = mul(mul(float4(WrapPosition(i), 1.0), WorldInverse), WorldViewProjection);
    if (!(h.w > 0.0))
        return;
    h /= h.w;
    float3 g = float3(0.25 * h.x + 0.5, 0.25 * h.y + 0.5, 0.5 * h.z + 0.5);
    uint resolution = max(PolarResolutionInt, 1u);
    uint2 texel = uint2(clamp(g.xy * PolarResolution, 0.0, 4294967040.0)) % resolution;
    uint at = texel.y * resolution + texel.x;
    uint depthFlag = g.z >= 1.0 ? 1u : 0u;
    uint previous;
    if (at < texels)
        InterlockedMax(RWPolarIndexTexture[at].v, (depthFlag << 21) | (i + 1u), previous);
}

groupshared uint g_wrapBlockCount;
groupshared uint g_wrapBlockFirst;

// One group per 8 x 8 block, one thread per texel.
[numthreads(8, 8, 1)]
void ReducePolarIndicesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    if (thread.x == 0u && thread.y == 0u)
        g_wrapBlockCount = 0u;
    GroupMemoryBarrierWithGroupSync();
    uint resolution = max(PolarResolutionInt, 1u);
    uint2 texel = group.xy * 8u + thread.xy;
    uint at = texel.y * resolution + texel.x;
    uint value = 0u;
    if (at < PolarTexelCount())
        value = PolarIndexTexture[at].v;
    uint rank = 0u;
    if (value != 0u)
        InterlockedAdd(g_wrapBlockCount, 1u, rank);
    GroupMemoryBarrierWithGroupSync();
    uint blocks, reduced, s;
    RWIndexOffsetCountBuffer.GetDimensions(blocks, s);
    RWReducedIndexBuffer.GetDimensions(reduced, s);
    if (thread.x == 0u && thread.y == 0u) {
        uint first = 0u;
        if (g_wrapBlockCount > 0u)
            InterlockedAdd(RWCounterBuffer[0].v, g_wrapBlockCount, first);
        g_wrapBlockFirst = first;
        uint block = group.y * WRAP_BLOCKS + group.x;
        if (block < blocks)
            RWIndexOffsetCountBuffer[block].v = uint2(first, g_wrapBlockCount);
    }
    GroupMemoryBarrierWithGroupSync();
    if (value != 0u && g_wrapBlockFirst + rank < reduced)
        RWReducedIndexBuffer[g_wrapBlockFirst + rank].v = value;
}

// One thread per polar texel with a picked particle.
[numthreads(8, 8, 1)]
void GenerateConnectionsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint resolution = max(PolarResolutionInt, 1u);
    uint2 texel = group.xy * 8u + thread.xy;
    uint at = texel.y * resolution + texel.x;
    uint value = 0u;
    if (at < PolarTexelCount())
        value = PolarIndexTexture[at].v;
    uint p = SlotOfValue(value);
    if (!WrapValid(p))
        return;
    float3 pp = WrapPosition(p);
    float nearest[4] = {10000000.0, 10000000.0, 10000000.0, 10000000.0};
    uint chosen[4] = {WRAP_NONE, WRAP_NONE, WRAP_NONE, WRAP_NONE};
    uint blocks, reduced, s;
    IndexOffsetCountBuffer.GetDimensions(blocks, s);
    ReducedIndexBuffer.GetDimensions(reduced, s);
    for (int row = -2; row <= 2; ++row) {
        for (uint column = 0u; column < 5u; ++column) {
            uint bx = (group.x + column) % WRAP_BLOCKS;
            uint by = uint(int(group.y) + row + int(WRAP_BLOCKS)) % WRAP_BLOCKS;
            uint block = by * WRAP_BLOCKS + bx;
            uint2 oc = uint2(0u, 0u);
            if (block < blocks)
                oc = IndexOffsetCountBuffer[block].v;
            for (uint k = 0u; k < oc.y && k < 64u; ++k) {
                uint entry = oc.x + k;
                uint q = WRAP_NONE;
                if (entry < reduced)
                    q = SlotOfValue(ReducedIndexBuffer[entry].v);
                if (!WrapValid(q) || q == p)
                    continue;
                float d = length(WrapPosition(q) - pp);
                if (!(d > MinEdgeLength && d < MaxEdgeLength))
                    continue;
                // Keep the four nearest, ascending; ties keep the earlier.
                if (d < nearest[3]) {
                    int j = 3;
                    while (j > 0 && nearest[j - 1] > d) {
                        nearest[j] = nearest[j - 1];
                        chosen[j] = chosen[j - 1];
                        --j;
                    }
                    nearest[j] = d;
                    chosen[j] = q;
                }
            }
        }
    }
    uint n;
    RWConnectedParticlesBuffer.GetDimensions(n, s);
    if (p < n)
        RWConnectedParticlesBuffer[p].v = uint4(chosen[0], chosen[1], chosen[2], chosen[3]);
}

// ---- links, edges and primitives

[numthreads(64, 1, 1)]
void UpdateConnectionsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint n, s;
    RWConnectedParticlesBuffer.GetDimensions(n, s);
    if (i >= WrapSlotCount() || i >= n)
        return;
    uint4 links = uint4(WRAP_NONE, WRAP_NONE, WRAP_NONE, WRAP_NONE);
    float age = 0.0;
    if (HasConnections != 0u) {
        links = ConnectedParticlesBuffer[i].v;
        age = ConnectionAgesBuffer[i].v;
    }
    age -= TimeDelta;
    float life = WrapLife(i);
    if (age <= 0.0 || life < 0.0) {
        links = NewConnectedParticlesBuffer[i].v;
        age = WrapValid(links.x) ? ConnectionLifetime : 0.0;
    }
    age = min(age, life);
    uint counts;
    RWConnectionCountsBuffer.GetDimensions(counts, s);
    [unroll] for (uint k = 0u; k < 4u; ++k) {
        uint c = links[k];
        if (!WrapValid(c))
            continue;
        age = min(age, WrapLife(c));
        uint owner = min(c, i), previous;
        if (owner < counts)
            InterlockedAdd(RWConnectionCountsBuffer[owner].v, 1u, previous);
    }
    RWConnectedParticlesBuffer[i].v = links;
    RWConnectionAgesBuffer[i].v = age;
}

[numthreads(64, 1, 1)]
void AllocateEdgeBuffersCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x, counts, offsets, s;
    ConnectionCountsBuffer.GetDimensions(counts, s);
    RWConnectionOffsetsBuffer.GetDimensions(offsets, s);
    if (i >= WrapSlotCount() || i >= counts || i >= offsets)
        return;
    uint first;
    InterlockedAdd(RWCounterBuffer[0].v, ConnectionCountsBuffer[i].v, first);
    RWConnectionOffsetsBuffer[i].v = first;
}

[numthreads(64, 1, 1)]
void GatherEdgesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x, links, counts, offsets, edges, s;
    ConnectedParticlesBuffer.GetDimensions(links, s);
    RWConnectionCountsBuffer.GetDimensions(counts, s);
    ConnectionOffsetsBuffer.GetDimensions(offsets, s);
    RWEdgeConnectionBuffer.GetDimensions(edges, s);
    if (i >= WrapSlotCount() || i >= links)
        return;
    if (!(saturate(3.0 * ConnectionAgesBuffer[i].v) > 0.0))
        return;
    uint4 linked = ConnectedParticlesBuffer[i].v;
    [unroll] for (uint k = 0u; k < 4u; ++k) {
        uint c = linked[k];
        if (!WrapValid(c))
            continue;
        uint owner = min(c, i), other = max(c, i), slot;
        if (owner >= counts || owner >= offsets)
            continue;
        InterlockedAdd(RWConnectionCountsBuffer[owner].v, 1u, slot);
        uint at = ConnectionOffsetsBuffer[owner].v + slot;
        if (at < edges)
            RWEdgeConnectionBuffer[at].v = uint2(other, asuint(min(WrapLife(c), WrapLife(i))));
    }
}

// The edges stored under slot i: (first position, count).
uint2 EdgesOf(uint i)
{
    uint counts, offsets, edges, s;
    ConnectionCountsBuffer.GetDimensions(counts, s);
    ConnectionOffsetsBuffer.GetDimensions(offsets, s);
    EdgeConnectionBuffer.GetDimensions(edges, s);
    if (i >= counts || i >= offsets)
        return uint2(0u, 0u);
    uint first = ConnectionOffsetsBuffer[i].v;
    uint n = min(ConnectionCountsBuffer[i].v, WRAP_EDGES_PER_PARTICLE);
    uint2 range = uint2(0u, 0u);
    if (first < edges)
        range = uint2(first, min(n, edges - first));
    return range;
}

void MarkUsed(uint i)
{
    uint n, s, previous;
    RWUsedParticleCountsBuffer.GetDimensions(n, s);
    if (i < n)
        InterlockedAdd(RWUsedParticleCountsBuffer[i].v, 1u, previous);
}

// Claims count indices of the primitive list; false when it is full.
bool ClaimPrimitive(uint count, out uint at)
{
    uint n, s;
    RWIndexBuffer.GetDimensions(n, s);
    InterlockedAdd(RWPrimitiveCountBuffer[0].v, count, at);
    return at + count <= n;
}

void WritePrimitiveAlpha(uint at, float alpha)
{
    uint n, s;
    RWPrimitiveAlphaBuffer.GetDimensions(n, s);
    if (at < n)
        RWPrimitiveAlphaBuffer[at].v = alpha;
}

[numthreads(64, 1, 1)]
void GenerateConnectedLinesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= WrapSlotCount())
        return;
    uint2 own = EdgesOf(i);
    for (uint k = 0u; k < own.y; ++k) {
        uint2 edge = EdgeConnectionBuffer[own.x + k].v;
        uint a = edge.x;
        if (!(i < a) || !WrapValid(a))
            continue;
        uint at = 0u;
        if (!ClaimPrimitive(2u, at))
            continue;
        RWIndexBuffer[at].v = i;
        RWIndexBuffer[at + 1u].v = a;
        WritePrimitiveAlpha(at / 2u, saturate(3.0 * asfloat(edge.y)));
        MarkUsed(i);
        MarkUsed(a);
    }
}

[numthreads(64, 1, 1)]
void GenerateConnectedTrianglesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= WrapSlotCount())
        return;
    uint2 own = EdgesOf(i);
    for (uint k = 0u; k < own.y; ++k) {
        uint2 ea = EdgeConnectionBuffer[own.x + k].v;
        uint a = ea.x;
        if (!(i < a) || !WrapValid(a))
            continue;
        uint2 ofA = EdgesOf(a);
        for (uint j = 0u; j < own.y; ++j) {
            uint2 eb = EdgeConnectionBuffer[own.x + j].v;
            uint b = eb.x;
            if (b == a || !WrapValid(b))
                continue;
            bool closed = false;
            for (uint m = 0u; m < ofA.y; ++m)
                closed = closed || EdgeConnectionBuffer[ofA.x + m].v.x == b;
            uint at = 0u;
            if (!closed)
                continue;
            if (!ClaimPrimitive(3u, at))
                continue;
            RWIndexBuffer[at].v = i;
            RWIndexBuffer[at + 1u].v = a;
            RWIndexBuffer[at + 2u].v = b;
            WritePrimitiveAlpha(at / 3u, saturate(3.0 * min(asfloat(ea.y), asfloat(eb.y))));
            MarkUsed(i);
            MarkUsed(a);
            MarkUsed(b);
        }
    }
}

// ---- vertices and the drawn index lists

[numthreads(64, 1, 1)]
void GenerateVerticesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x, used, positions, remap, s;
    UsedParticleCountsBuffer.GetDimensions(used, s);
    RWPositionBuffer.GetDimensions(positions, s);
    RWRemapIndexBuffer.GetDimensions(remap, s);
    if (i >= WrapSlotCount() || i >= used)
        return;
    if (UsedParticleCountsBuffer[i].v == 0u)
        return;
    uint v = RWPositionBuffer.IncrementCounter();
    if (v >= positions)
        return;
    float3 p = WrapPosition(i);
    float4 shaded = UnpackRGBA16(ShadedColourBuffer[i].v);
    bool alive = PositionLifeBuffer[i].v.w >= 0.0
                 && EmitterRendered(PropertyBuffer[i].v.m_materialIndex, RenderedEmitterMask0, RenderedEmitterMask1);
    float alpha = alive ? shaded.a : 0.0;
    float3 l = mul(float4(p, 1.0), WorldInverse).xyz;
    float r = max(length(l), 1e-6);
    float2 uv = float2(0.5 + 0.159184977 * atan2(l.z, l.x), 0.5 + 0.328947365 * asin(clamp(l.y / r, -1.0, 1.0)));
    float4 colour = UseParticleColours != 0u ? float4(shaded.rgb, alpha) : float4(1, 1, 1, 1);
    colour.rgb = saturate(colour.rgb * (1.0 + LuminanceRandomness * (float(IRand(i)) * (1.0 / 2147483648.0) - 1.0)));
    colour.a = saturate(colour.a);
    RWPositionBuffer[v].v = float4(p, 1.0);
    float3 outward = p - NodeOrigin;
    RWNormalBuffer[v].v = float4(length(outward) > 1e-6 ? normalize(outward) : float3(0, 1, 0), 0.0);
    RWColourBuffer[v].v = colour;
    RWUVBuffer[v].v = float4(uv, 0.0, 0.0);
    if (i < remap)
        RWRemapIndexBuffer[i].v = v;
}

uint RemappedVertex(uint slot)
{
    uint n, s;
    RemapIndexBuffer.GetDimensions(n, s);
    uint v = WRAP_NONE;
    if (slot < n)
        v = RemapIndexBuffer[slot].v;
    return v;
}

float4 VertexColour(uint v)
{
    uint n, s;
    ColourBuffer.GetDimensions(n, s);
    float4 c = float4(0, 0, 0, 0);
    if (v < n)
        c = ColourBuffer[v].v;
    return c;
}

float3 VertexPosition(uint v)
{
    uint n, s;
    PositionBuffer.GetDimensions(n, s);
    float3 p = float3(0, 0, 0);
    if (v < n)
        p = PositionBuffer[v].v.xyz;
    return p;
}

// How many primitives of per indices the list holds.
uint PrimitiveCount(uint per)
{
    uint n, s;
    GeneratedIndexBuffer.GetDimensions(n, s);
    return min(PrimitiveCountBuffer[0].v, n) / per;
}

void WriteCorner(uint corner, uint vertex, float4 colour, float4 normal)
{
    uint n, s;
    RWIndexBuffer.GetDimensions(n, s);
    if (corner >= n)
        return;
    RWIndexBuffer[corner].v = vertex;
    RWRenderIndexBuffer.Store(corner * 4u, vertex);
    RWCornerColourBuffer.GetDimensions(n, s);
    if (corner < n)
        RWCornerColourBuffer[corner].v = colour;
    RWCornerNormalBuffer.GetDimensions(n, s);
    if (corner < n)
        RWCornerNormalBuffer[corner].v = normal;
}

[numthreads(64, 1, 1)]
void GenerateLineIndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint l = id.x;
    if (l >= PrimitiveCount(2u))
        return;
    uint a = RemappedVertex(GeneratedIndexBuffer[2u * l].v), b = RemappedVertex(GeneratedIndexBuffer[2u * l + 1u].v);
    if (a == WRAP_NONE || b == WRAP_NONE)
        return;
    uint alphas, s;
    PrimitiveAlphaBuffer.GetDimensions(alphas, s);
    float alpha = 0.0;
    if (l < alphas)
        alpha = PrimitiveAlphaBuffer[l].v;
    float4 ca = VertexColour(a), cb = VertexColour(b);
    WriteCorner(2u * l, a, float4(ca.rgb, min(alpha, ca.a)), float4(0, 1, 0, 0));
    WriteCorner(2u * l + 1u, b, float4(cb.rgb, min(alpha, cb.a)), float4(0, 1, 0, 0));
}

[numthreads(64, 1, 1)]
void GenerateIndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    if (t >= PrimitiveCount(3u))
        return;
    uint a = RemappedVertex(GeneratedIndexBuffer[3u * t].v);
    uint b = RemappedVertex(GeneratedIndexBuffer[3u * t + 1u].v);
    uint c = RemappedVertex(GeneratedIndexBuffer[3u * t + 2u].v);
    if (a == WRAP_NONE || b == WRAP_NONE || c == WRAP_NONE)
        return;
    uint alphas, s;
    PrimitiveAlphaBuffer.GetDimensions(alphas, s);
    float alpha = 0.0;
    if (t < alphas)
        alpha = PrimitiveAlphaBuffer[t].v;
    float3 pa = VertexPosition(a), pb = VertexPosition(b), pc = VertexPosition(c);
    float3 n = normalize(cross(normalize(pb - pa), normalize(pc - pa)));
    float3 centre = mul(float4((pa + pb + pc) / 3.0, 1.0), WorldInverse).xyz;
    if (dot(n, normalize(centre)) < 0.0) {
        n = -n;
        uint swap = b;
        b = c;
        c = swap;
    }
    float4 normal = float4(n, 0.0);
    float4 ca = VertexColour(a), cb = VertexColour(b), cc = VertexColour(c);
    WriteCorner(3u * t, a, float4(ca.rgb, min(alpha, ca.a)), normal);
    WriteCorner(3u * t + 1u, b, float4(cb.rgb, min(alpha, cb.a)), normal);
    WriteCorner(3u * t + 2u, c, float4(cc.rgb, min(alpha, cc.a)), normal);
}

#define WRAP_COMPUTE(Name) technique11 Name { pass p0 { SetComputeShader(CompileShader(cs_5_0, Name##CS())); } }

WRAP_COMPUTE(OutputPolarIndices)
WRAP_COMPUTE(ReducePolarIndices)
WRAP_COMPUTE(GenerateConnections)
WRAP_COMPUTE(UpdateConnections)
WRAP_COMPUTE(AllocateEdgeBuffers)
WRAP_COMPUTE(GatherEdges)
WRAP_COMPUTE(GenerateConnectedLines)
WRAP_COMPUTE(GenerateConnectedTriangles)
WRAP_COMPUTE(GenerateVertices)
WRAP_COMPUTE(GenerateLineIndices)
WRAP_COMPUTE(GenerateIndices)
