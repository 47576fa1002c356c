// The subdivision particle deformer: snaps the points of a subdivided mesh
// onto the live particles of a particle system.
//
// GetPolygonForParticle: one group of 64 threads per particle finds the cage
//   polygon the particle lies on (near its plane, inside its outline).
// CountPolygonParticles, GenerateParticleOffsets, AddParticlesToPolygons:
//   every polygon gets the list of its particles.
// ApplyDisplacement: every point shared by more than two polygons of its
//   level moves onto the nearest particle of the cage polygons it came from.
//
// Positions are compared in the deformer's space (WORLDINVERSE brings the
// particles there), which is the space of the cage and of the points.
// Groups are laid out in two dimensions when there are more than 65,535:
// group (x, y) is number y * DISPATCHGROUPCOUNT + x. Every index read from a
// buffer is checked against the buffer's length: OpenGL does not drop
// out-of-range accesses by itself.

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

#define NO_INDEX 0xFFFFFFFF

// The cage: per polygon (first corner, corner count), the corners' points,
// the points' rest positions.
READ_BUFFER(uint2, PolygonListElement, PolygonListBuffer, POLYGONLISTBUFFER)
READ_BUFFER(uint, PolygonIndexElement, PolygonIndexBuffer, POLYGONINDEXBUFFER)
READ_BUFFER(float4, CageVertexElement, LayerOrigVertexBuffer, LAYERORIGVERTEXBUFFER)
// xyz world position, w remaining life (0 or less: dead).
READ_BUFFER(float4, ParticleElement, ParticlePositionLifeBuffer, PARTICLEPOSITIONLIFEBUFFER)

WRITE_BUFFER(uint, ParticlePolygonWriteElement, RWParticlePolygonIndexBuffer, RWPARTICLEPOLYGONINDEXBUFFER)
READ_BUFFER(uint, ParticlePolygonElement, ParticlePolygonIndexBuffer, PARTICLEPOLYGONINDEXBUFFER)
// Per polygon (particle count, first slot of its list).
WRITE_BUFFER(uint2, PolygonCountWriteElement, RWPolygonParticleCountBuffer, RWPOLYGONPARTICLECOUNTBUFFER)
READ_BUFFER(uint2, PolygonCountElement, PolygonParticleCountBuffer, POLYGONPARTICLECOUNTBUFFER)
WRITE_BUFFER(uint, CounterElement, RWParticleCountBuffer, RWPARTICLECOUNTBUFFER)
WRITE_BUFFER(uint, RunningCountElement, RWParticlePolyCountBuffer, RWPARTICLEPOLYCOUNTBUFFER)
WRITE_BUFFER(uint, PolygonParticleWriteElement, RWPolygonParticleIndexBuffer, RWPOLYGONPARTICLEINDEXBUFFER)
READ_BUFFER(uint, PolygonParticleElement, PolygonParticleIndexBuffer, POLYGONPARTICLEINDEXBUFFER)

// The level's points: positions moved in place, per point up to four cage
// polygons (NO_INDEX for none) and its polygon list (first, count).
WRITE_BUFFER(float4, VertexElement, RWVertexBuffer, RWVERTEXBUFFER)
READ_BUFFER(float4, NormalElement, NormalBuffer, NORMALBUFFER)
READ_BUFFER(uint4, SourcePolygonElement, SourcePolygonIndexBuffer, SOURCEPOLYGONINDEXBUFFER)
READ_BUFFER(uint2, VertexPolygonListElement, VertexPolygonListBuffer, VERTEXPOLYGONLISTBUFFER)
READ_BUFFER(uint2, VertexPolygonPairElement, VertexPolygonVertexBuffer, VERTEXPOLYGONVERTEXBUFFER)

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
int WorldSpaceDeformer : WORLDSPACEDEFORMER;
uint PolygonCount : POLYGONCOUNT;
uint NumParticles : NUMPARTICLES;
uint PointCount : POINTCOUNT;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;
float MaxParticlePolygonDistance : MAXPARTICLEPOLYGONDISTANCE;

uint GroupNumber(uint3 group)
{
    return group.y * DispatchGroupCount + group.x;
}

uint ElementNumber(uint3 group, uint thread)
{
    return GroupNumber(group) * 64 + thread;
}

// The particle's position-life, or a dead particle when out of range.
float4 ReadParticle(uint p)
{
    uint n, s;
    ParticlePositionLifeBuffer.GetDimensions(n, s);
    if (p >= NumParticles || p >= n)
        return float4(0, 0, 0, 0);
    return ParticlePositionLifeBuffer[p].v;
}

float3 CagePoint(uint corner)
{
    uint corners, points, s;
    PolygonIndexBuffer.GetDimensions(corners, s);
    LayerOrigVertexBuffer.GetDimensions(points, s);
    if (corner >= corners)
        return float3(0, 0, 0);
    uint index = PolygonIndexBuffer[corner].v;
    return index < points ? LayerOrigVertexBuffer[index].v.xyz : float3(0, 0, 0);
}

// The distance from x to the polygon's corner centroid when x lies near its
// plane and inside its outline; a negative value otherwise.
float PolygonDistance(uint polygon, float3 x)
{
    uint polygons, s;
    PolygonListBuffer.GetDimensions(polygons, s);
    if (polygon >= polygons)
        return -1.0;
    uint2 range = PolygonListBuffer[polygon].v;
    if (range.y < 3)
        return -1.0;
    float3 a = CagePoint(range.x);
    float3 b = CagePoint(range.x + 1);
    float3 c = CagePoint(range.x + 2);
    float3 n = normalize(cross(normalize(b - a), normalize(c - a)));
    float h = dot(x - a, n);
    if (!(h > -MaxParticlePolygonDistance && h < MaxParticlePolygonDistance))
        return -1.0;
    float3 y = x - n * h;
    float3 low = a, high = a, centre = float3(0, 0, 0);
    for (uint k = 0; k < range.y; ++k) {
        float3 v = CagePoint(range.x + k);
        low = min(low, v);
        high = max(high, v);
        centre += v;
    }
    low -= 0.01 * n;
    high += 0.01 * n;
    if (any(y < low) || any(y > high))
        return -1.0;
    float3 e = CagePoint(range.x + range.y - 1);
    for (uint j = 0; j < range.y; ++j) {
        float3 f = CagePoint(range.x + j);
        if (dot(normalize(cross(normalize(f - e), n)), y - f) > 0.0)
            return -1.0;
        e = f;
    }
    return length(x - centre / float(range.y));
}

groupshared float g_distance[64];
groupshared uint g_polygon[64];

[numthreads(64, 1, 1)]
void GetPolygonForParticleCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint t = thread.x;
    uint p = GroupNumber(group);
    float4 particle = ReadParticle(p);
    float best = 1000000.0;
    uint found = NO_INDEX;
    if (particle.w > 0.0) {
        float3 x = mul(float4(particle.xyz, 1.0), WorldInverse).xyz;
        // Each thread keeps the last polygon of its share that qualifies.
        for (uint j = t; j < PolygonCount; j += 64) {
            float d = PolygonDistance(j, x);
            if (d >= 0.0) {
                best = d;
                found = j;
            }
        }
    }
    g_distance[t] = best;
    g_polygon[t] = found;
    GroupMemoryBarrierWithGroupSync();
    [unroll] for (uint stride = 1; stride < 64; stride *= 2) {
        float otherDistance = 0.0;
        uint otherPolygon = NO_INDEX;
        bool take = (t & stride) == 0 && t + stride < 64;
        if (take) {
            otherDistance = g_distance[t + stride];
            otherPolygon = g_polygon[t + stride];
        }
        GroupMemoryBarrierWithGroupSync();
        if (take && otherDistance < g_distance[t]) {
            g_distance[t] = otherDistance;
            g_polygon[t] = otherPolygon;
        }
        GroupMemoryBarrierWithGroupSync();
    }
    uint n, s;
    RWParticlePolygonIndexBuffer.GetDimensions(n, s);
    if (t == 0 && p < NumParticles && p < n)
        RWParticlePolygonIndexBuffer[p].v = g_polygon[0];
}

// The particle's polygon when the particle lives and has one, else NO_INDEX.
uint LivePolygonOf(uint p)
{
    uint n, s;
    ParticlePolygonIndexBuffer.GetDimensions(n, s);
    if (p >= NumParticles || p >= n || ReadParticle(p).w <= 0.0)
        return NO_INDEX;
    uint k = ParticlePolygonIndexBuffer[p].v;
    return k < PolygonCount ? k : NO_INDEX;
}

[numthreads(64, 1, 1)]
void CountPolygonParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ElementNumber(group, thread.x);
    uint k = LivePolygonOf(p);
    uint n, s, previous;
    RWPolygonParticleCountBuffer.GetDimensions(n, s);
    if (k != NO_INDEX && k < n)
        InterlockedAdd(RWPolygonParticleCountBuffer[k].v.x, 1, previous);
}

[numthreads(64, 1, 1)]
void GenerateParticleOffsetsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint k = ElementNumber(group, thread.x);
    uint n, s, counters, offset;
    RWPolygonParticleCountBuffer.GetDimensions(n, s);
    RWParticleCountBuffer.GetDimensions(counters, s);
    if (k >= PolygonCount || k >= n || counters == 0)
        return;
    InterlockedAdd(RWParticleCountBuffer[0].v, RWPolygonParticleCountBuffer[k].v.x, offset);
    RWPolygonParticleCountBuffer[k].v.y = offset;
}

[numthreads(64, 1, 1)]
void AddParticlesToPolygonsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ElementNumber(group, thread.x);
    uint k = LivePolygonOf(p);
    uint polygons, running, slots, s, slot;
    PolygonParticleCountBuffer.GetDimensions(polygons, s);
    RWParticlePolyCountBuffer.GetDimensions(running, s);
    RWPolygonParticleIndexBuffer.GetDimensions(slots, s);
    if (k == NO_INDEX || k >= polygons || k >= running)
        return;
    uint2 list = PolygonParticleCountBuffer[k].v;
    InterlockedAdd(RWParticlePolyCountBuffer[k].v, 1, slot);
    if (slot < list.x && list.y + slot < slots)
        RWPolygonParticleIndexBuffer[list.y + slot].v = p;
}

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ElementNumber(group, thread.x);
    uint points, sources, lists, polygons, slots, s;
    RWVertexBuffer.GetDimensions(points, s);
    SourcePolygonIndexBuffer.GetDimensions(sources, s);
    VertexPolygonListBuffer.GetDimensions(lists, s);
    PolygonParticleCountBuffer.GetDimensions(polygons, s);
    PolygonParticleIndexBuffer.GetDimensions(slots, s);
    if (i >= PointCount || i >= points || i >= sources || i >= lists)
        return;
    // Border points (of one or two polygons) stay where they are.
    if (VertexPolygonListBuffer[i].v.y <= 2)
        return;
    float4 v = RWVertexBuffer[i].v;
    uint4 source = SourcePolygonIndexBuffer[i].v;
    float best = 100000.0;
    uint nearest = NO_INDEX;
    [unroll] for (uint k = 0; k < 4; ++k) {
        uint polygon = source[k];
        if (polygon == NO_INDEX || polygon >= polygons || polygon >= PolygonCount)
            continue;
        uint2 list = PolygonParticleCountBuffer[polygon].v;
        for (uint j = 0; j < list.x; ++j) {
            if (list.y + j >= slots)
                break;
            uint p = PolygonParticleIndexBuffer[list.y + j].v;
            float4 particle = ReadParticle(p);
            if (particle.w <= 0.0)
                continue;
            float d = length(mul(float4(particle.xyz, 1.0), WorldInverse).xyz - v.xyz);
            if (d < best) {
                best = d;
                nearest = p;
            }
        }
    }
    if (nearest != NO_INDEX)
        RWVertexBuffer[i].v = float4(mul(float4(ReadParticle(nearest).xyz, 1.0), WorldInverse).xyz, v.w);
}

technique11 GetPolygonForParticle { pass P0 { SetComputeShader(CompileShader(cs_5_0, GetPolygonForParticleCS())); } }
technique11 CountPolygonParticles { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountPolygonParticlesCS())); } }
technique11 GenerateParticleOffsets { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateParticleOffsetsCS())); } }
technique11 AddParticlesToPolygons { pass P0 { SetComputeShader(CompileShader(cs_5_0, AddParticlesToPolygonsCS())); } }
technique11 ApplyDisplacement { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyDisplacementCS())); } }
