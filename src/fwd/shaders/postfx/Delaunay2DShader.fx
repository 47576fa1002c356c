// The 2D Voronoi generator: turns the live particles of a GPU particle
// system into a Delaunay triangulation in the plane of the bounds space.
//
// PreSortDelaunayPoints               one (key, particle) pair per particle,
//                                     the key its life fraction x 131072.
// HashDelaunayNeighbours              one (cell, ordered entry) pair per live
//                                     ordered particle, for the sorter: the
//                                     close-neighbour search then looks in
//                                     nine cells instead of every earlier
//                                     particle.
// GenerateDelaunayPoints              the point set: three super-triangle
//                                     corners, then one point per ordered
//                                     particle (close neighbours and dead
//                                     particles parked far away).
// UpdateDelaunayPoints                the points follow their particles
//                                     between two triangulations.
// UpdateDelaunayPointsWithOpticalFlow the points follow a flow field.
// GenerateDelaunay                    one group of 64 threads inserts the
//                                     points one by one (Bowyer-Watson) and
//                                     writes the index list and the draw and
//                                     dispatch arguments.
//
// Every index into a buffer is checked against the buffer's length and the
// list capacities: OpenGL leaves out-of-range storage writes undefined.

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

#define NO_INDEX 0xFFFFFFFF
#define EMPTY_KEY 0xFFFFFFFF

// Capacities of the triangulation's lists.
#define MAX_TRIANGLES 131072
#define MAX_EDGES 131072
#define LIST_CAPACITY 32768
#define BAD_LIST 0
#define FREE_TRIANGLE_LIST 32768
#define FREE_EDGE_LIST 65536
#define BOUNDARY_LIST 98304
#define SCRATCH_LENGTH 131072
#define MAX_SPOKE_RECORD 32767
#define MAX_OUTPUT_TRIANGLES 21845
// Loop iterations one dispatch of the insertion allows itself. Some drivers
// (Mesa's llvmpipe) end every loop of an invocation once 65,535 iterations
// have run in it, so the insertion goes on over several dispatches, each
// stopping before its count could reach that limit.
// Group barriers count among the iterations there.
#define LOOP_BUDGET 50000
#define BARRIERS_PER_POINT 10
// Rounds of the cavity's repair (see GenerateDelaunayCS) before the point
// is given up.
#define MAX_REPAIR_ROUNDS 32

struct KeyValueElement { uint key; uint value; };

// Vertices (point indices), edges (edge indices), circumcentre, squared
// radius and whether the triangle is part of the mesh.
struct TriangleElement {
    uint v0; uint v1; uint v2;
    uint e0; uint e1; uint e2;
    float cx; float cy; float r2;
    uint alive;
};

// Points a < b, the spoke record of a cavity boundary edge, the number of
// cavity triangles that hold the edge.
struct EdgeElement { uint a; uint b; uint spoke; uint bad; };

// A boundary edge's end: its vertex, the edge, the first record of the same
// vertex, and the spoke edge from that vertex to the inserted point.
struct SpokeElement { uint vertex; uint edge; uint representative; uint spokeEdge; };

struct MaterialRecord { float4 colour; float4 unused0; float4 unused1; };

READ_BUFFER(float4, ParticlePositionElement, ParticlePositionBuffer, PARTICLEPOSITIONBUFFER)
READ_BUFFER(float4, ParticleVelocityElement, ParticleVelocityBuffer, PARTICLEVELOCITYBUFFER)
READ_BUFFER(uint2, ParticleColourElement, ParticleColourBuffer, PARTICLECOLOURBUFFER)
READ_BUFFER(uint4, ParticlePropertyElement, ParticlePropertyBuffer, PARTICLEPROPERTYBUFFER)
StructuredBuffer<MaterialRecord> ParticleMaterialBuffer : PARTICLEMATERIALBUFFER;

RWStructuredBuffer<KeyValueElement> RWKeyValueBuffer : RWKEYVALUEBUFFER;
StructuredBuffer<KeyValueElement> KeyValueBuffer : KEYVALUEBUFFER;
// The live ordered particles grouped by the hash of their cell (key = hash
// << 4, value = ordered entry); without it every earlier entry is searched.
RWStructuredBuffer<KeyValueElement> RWNeighbourCellBuffer : RWNEIGHBOURCELLBUFFER;
StructuredBuffer<KeyValueElement> NeighbourCellBuffer : NEIGHBOURCELLBUFFER;

WRITE_BUFFER(float4, PointWriteElement, RWDelaunayPointBuffer, RWDELAUNAYPOINTBUFFER)
WRITE_BUFFER(float4, NormalWriteElement, RWDelaunayNormalBuffer, RWDELAUNAYNORMALBUFFER)
WRITE_BUFFER(float4, ColourWriteElement, RWDelaunayColourBuffer, RWDELAUNAYCOLOURBUFFER)
WRITE_BUFFER(int, PointIndexWriteElement, RWDelaunayPointIndexBuffer, RWDELAUNAYPOINTINDEXBUFFER)
READ_BUFFER(float4, PointElement, DelaunayPointBuffer, DELAUNAYPOINTBUFFER)

RWStructuredBuffer<TriangleElement> RWTriangleBuffer : RWTRIANGLEBUFFER;
RWStructuredBuffer<EdgeElement> RWEdgeBuffer : RWEDGEBUFFER;
WRITE_BUFFER(uint, IndexWriteElement, RWIndexBuffer, RWINDEXBUFFER)
WRITE_BUFFER(uint, DrawCallElement, RWIndexDrawCallBuffer, RWINDEXDRAWCALLBUFFER)
WRITE_BUFFER(uint, DispatchElement, RWDispatchBuffer, RWDISPATCHBUFFER)
WRITE_BUFFER(uint, ScratchElement, RWTempUintBuffer, RWTEMPUINTBUFFER)
RWStructuredBuffer<SpokeElement> RWTempUint4Buffer : RWTEMPUINT4BUFFER;
// Between the dispatches of one triangulation: triangle count, edge count,
// the next point to insert (0: not started), whether the list is written.
WRITE_BUFFER(uint, StateElement, RWDelaunayStateBuffer, RWDELAUNAYSTATEBUFFER)

Texture2D OpticalFlowTexture : OPTICALFLOWTEXTURE;
SamplerState FlowSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

float4x4 BoundsTransform : BOUNDSTRANSFORM;
float4x4 InvBoundsTransform : INVBOUNDSTRANSFORM;
uint NumParticles : NUMPARTICLES;
float EdgeLengthThreshold : EDGELENGTHTHRESHOLD = 1000000;
float OpticalFlowAmount : OPTICALFLOWAMOUNT = 0;
uint NumCloneInstances : NUMCLONEINSTANCES = 0;
uint UseNeighbourCells : USENEIGHBOURCELLS = 0;
// 1 on the last dispatch of a triangulation: the list is written then even
// when points are left.
uint DelaunayFinalPass : DELAUNAYFINALPASS = 1;

uint LengthOfParticles()
{
    uint n, s, m = NumParticles;
    ParticlePositionBuffer.GetDimensions(n, s);
    m = min(m, n);
    ParticleVelocityBuffer.GetDimensions(n, s);
    return min(m, n);
}

uint LengthOfOrdered()
{
    uint n, s;
    KeyValueBuffer.GetDimensions(n, s);
    return n;
}

uint LengthOfPointSet()
{
    uint n, s, m;
    RWDelaunayPointBuffer.GetDimensions(n, s);
    m = n;
    RWDelaunayNormalBuffer.GetDimensions(n, s);
    m = min(m, n);
    RWDelaunayColourBuffer.GetDimensions(n, s);
    m = min(m, n);
    RWDelaunayPointIndexBuffer.GetDimensions(n, s);
    return min(m, n);
}

// The particle's colour (four half floats) times its material's colour.
float4 ParticleColour(uint p)
{
    uint n, s;
    ParticleColourBuffer.GetDimensions(n, s);
    float4 colour = float4(1, 1, 1, 1);
    if (p < n) {
        uint2 w = ParticleColourBuffer[p].v;
        colour = float4(f16tof32(w.x & 0xFFFF), f16tof32(w.x >> 16), f16tof32(w.y & 0xFFFF), f16tof32(w.y >> 16));
    }
    ParticlePropertyBuffer.GetDimensions(n, s);
    uint material = p < n ? (ParticlePropertyBuffer[p].v.x & 255) : 0;
    ParticleMaterialBuffer.GetDimensions(n, s);
    if (material < n)
        colour *= ParticleMaterialBuffer[material].colour;
    return colour;
}

float3 ToBounds(float3 p)
{
    return mul(float4(p, 1), InvBoundsTransform).xyz;
}

// ---------------------------------------------------------------------------

[numthreads(64, 1, 1)]
void PreSortDelaunayPointsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint n, s;
    RWKeyValueBuffer.GetDimensions(n, s);
    if (i >= n)
        return;
    KeyValueElement pair;
    pair.key = EMPTY_KEY;
    pair.value = i;
    if (i < LengthOfParticles()) {
        float life = ParticlePositionBuffer[i].v.w;
        float span = ParticleVelocityBuffer[i].v.w;
        // A particle without a life span (0) sorts first rather than
        // turning the key into a NaN.
        float fraction = span != 0 ? saturate(life / span) : 0;
        pair.key = fraction == fraction ? uint(fraction * 131072.0) : 0;
    }
    RWKeyValueBuffer[i] = pair;
}

// The particle of ordered entry t, NO_INDEX when there is none.
uint OrderedParticle(uint t)
{
    if (t >= LengthOfOrdered())
        return NO_INDEX;
    KeyValueElement pair = KeyValueBuffer[t];
    if (pair.key == EMPTY_KEY || pair.value >= LengthOfParticles())
        return NO_INDEX;
    return pair.value;
}

// Two particles closer than 0.0045 (raw coordinates): the later one in
// key order is parked.
bool CloseNeighbours(float2 p, float2 q)
{
    float2 d = q - p;
    return dot(d, d) < 0.0045 * 0.0045;
}

// Cells wider than that distance, so that close neighbours lie in the same
// or an adjacent cell whatever the rounding; coordinates out of range (and
// NaN) share the outermost cells, which only adds candidates.
int2 NeighbourCell(float2 p)
{
    float2 c = floor(p / 0.005);
    c = float2(c.x > -1073741824.0 ? (c.x < 1073741824.0 ? c.x : 1073741824.0) : -1073741824.0,
               c.y > -1073741824.0 ? (c.y < 1073741824.0 ? c.y : 1073741824.0) : -1073741824.0);
    return int2(c);
}

// 65,536 hashed cells, as many as the sorter groups.
uint NeighbourHash(int2 c)
{
    return ((uint(c.x) * 73856093u) ^ (uint(c.y) * 19349663u)) & 0xFFFF;
}

[numthreads(64, 1, 1)]
void HashDelaunayNeighboursCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    uint n, s;
    RWNeighbourCellBuffer.GetDimensions(n, s);
    if (t >= n)
        return;
    KeyValueElement pair;
    pair.key = EMPTY_KEY;
    pair.value = t;
    uint p = t < NumParticles ? OrderedParticle(t) : NO_INDEX;
    if (p != NO_INDEX) {
        float4 P = ParticlePositionBuffer[p].v;
        if (P.w > 0)
            pair.key = NeighbourHash(NeighbourCell(P.xy)) << 4;
    }
    RWNeighbourCellBuffer[t] = pair;
}

// Whether a live particle of an ordered entry before t lies within 0.0045
// of P, found through the nine cells around P. The same answer as a search
// of every earlier entry: each such particle lies in one of those cells.
bool EarlierNeighbourInCells(uint t, float2 P)
{
    uint n, s;
    NeighbourCellBuffer.GetDimensions(n, s);
    int2 cell = NeighbourCell(P);
    uint visited[9];
    for (uint k = 0; k < 9; ++k) {
        uint h = NeighbourHash(cell + int2(int(k % 3) - 1, int(k / 3) - 1));
        // Two neighbouring cells may share a hash: search it once.
        bool seen = false;
        for (uint v = 0; v < k; ++v)
            seen = seen || visited[v] == h;
        visited[k] = h;
        if (seen)
            continue;
        // The first entry of the hash (the pairs ascend by key >> 4; empty
        // keys come last).
        uint lo = 0, hi = n;
        while (lo < hi) {
            uint mid = (lo + hi) / 2;
            if ((NeighbourCellBuffer[mid].key >> 4) < h)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (uint e = lo; e < n && (NeighbourCellBuffer[e].key >> 4) == h; ++e) {
            uint j = NeighbourCellBuffer[e].value;
            if (j >= t)
                continue;
            uint q = OrderedParticle(j);
            if (q == NO_INDEX)
                continue;
            float4 Q = ParticlePositionBuffer[q].v;
            if (Q.w > 0 && CloseNeighbours(P, Q.xy))
                return true;
        }
    }
    return false;
}

[numthreads(64, 1, 1)]
void GenerateDelaunayPointsCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    uint length = LengthOfPointSet();
    if (t == 0 && length >= 3) {
        const float4 corners[3] = {float4(-2.156855, -1.001, 0, 1), float4(2.156855, -1.001, 0, 1),
                                   float4(0, 2.734783, 0, 1)};
        [unroll] for (uint c = 0; c < 3; ++c) {
            RWDelaunayPointBuffer[c].v = corners[c];
            RWDelaunayColourBuffer[c].v = float4(0, 0, 0, 0);
            RWDelaunayNormalBuffer[c].v = float4(0, 0, -1, 0);
            RWDelaunayPointIndexBuffer[c].v = -1;
        }
    }
    uint entry = t + 3;
    if (t >= NumParticles || entry >= length)
        return;
    uint p = OrderedParticle(t);
    float4 P = p != NO_INDEX ? ParticlePositionBuffer[p].v : float4(0, 0, 0, 0);
    bool accepted = p != NO_INDEX && P.w > 0;
    if (accepted && UseNeighbourCells != 0) {
        accepted = !EarlierNeighbourInCells(t, P.xy);
    } else {
        for (uint j = 0; accepted && j < t; ++j) {
            uint q = OrderedParticle(j);
            if (q == NO_INDEX)
                continue;
            float4 Q = ParticlePositionBuffer[q].v;
            if (Q.w > 0 && CloseNeighbours(P.xy, Q.xy))
                accepted = false;
        }
    }
    float3 b = ToBounds(P.xyz);
    RWDelaunayPointBuffer[entry].v = accepted ? float4(b, P.w) : float4(10000, 10000, b.z, P.w);
    RWDelaunayPointIndexBuffer[entry].v = accepted ? int(p) : -1;
    RWDelaunayColourBuffer[entry].v = p != NO_INDEX ? ParticleColour(p) : float4(0, 0, 0, 0);
    RWDelaunayNormalBuffer[entry].v = float4(0, 0, -1, 0);
}

[numthreads(64, 1, 1)]
void UpdateDelaunayPointsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x + 3;
    if (id.x >= NumParticles || i >= LengthOfPointSet())
        return;
    int index = RWDelaunayPointIndexBuffer[i].v;
    if (index < 0)
        return;
    if (uint(index) >= LengthOfParticles()) {
        RWDelaunayPointIndexBuffer[i].v = -1;
        return;
    }
    float4 P = ParticlePositionBuffer[index].v;
    float4 stored = RWDelaunayPointBuffer[i].v;
    if (stored.w >= P.w) {
        RWDelaunayPointBuffer[i].v = float4(ToBounds(P.xyz), P.w);
        RWDelaunayColourBuffer[i].v = ParticleColour(uint(index));
    } else {
        // The slot holds a new particle: the point fades until the next
        // triangulation.
        RWDelaunayPointIndexBuffer[i].v = -1;
        float4 colour = RWDelaunayColourBuffer[i].v;
        colour.a = 0;
        RWDelaunayColourBuffer[i].v = colour;
    }
}

[numthreads(64, 1, 1)]
void UpdateDelaunayPointsWithOpticalFlowCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x + 3;
    if (id.x >= NumParticles || i >= LengthOfPointSet())
        return;
    float4 Q = RWDelaunayPointBuffer[i].v;
    int index = RWDelaunayPointIndexBuffer[i].v;
    if (index >= 0) {
        if (uint(index) < LengthOfParticles() && Q.w >= ParticlePositionBuffer[index].v.w)
            RWDelaunayColourBuffer[i].v = ParticleColour(uint(index));
        else
            RWDelaunayPointIndexBuffer[i].v = -1;
    }
    uint width, height;
    OpticalFlowTexture.GetDimensions(width, height);
    if (width == 0 || height == 0)
        return;
    float2 size = float2(width, height);
    float2 screen = mul(float4(Q.xyz, 1), BoundsTransform).xy;
    float2 uv = float2(screen.x * 0.5 + 0.5, -screen.y * 0.5 + 0.5) * size;
    // The flow field holds each texel's displacement in pixels (x to the
    // right, y down, signed): ten steps of a tenth follow it along its
    // path, by OPTICALFLOWAMOUNT times the flow in all.
    float step = OpticalFlowAmount * 0.1;
    for (uint k = 0; k < 10; ++k) {
        float2 flow = OpticalFlowTexture.SampleLevel(FlowSampler, uv / size, 0).rg;
        uv += flow * step;
    }
    float3 moved = ToBounds(float3(2 * uv.x / size.x - 1, 1 - 2 * uv.y / size.y, 0));
    RWDelaunayPointBuffer[i].v = float4(moved, Q.w);
}

// ---------------------------------------------------------------------------
// The triangulation.

groupshared uint gTriangles;     // triangle slots in use (at most the capacity)
groupshared uint gEdges;         // edge slots in use (at most the capacity)
groupshared uint gBad;           // cavity triangles of the point
groupshared uint gFreeTriangles; // dead triangle slots found this point
groupshared uint gFreeEdges;     // edges inside the cavity
groupshared uint gSpokes;        // spoke records (two per boundary edge)
groupshared uint gOutput;        // triangles written to the index list
groupshared uint gTriangleCursor;
groupshared uint gEdgeCursor;
groupshared uint gTriangleCapacity;
groupshared uint gEdgeCapacity;
groupshared uint gScratchLength;
groupshared uint gSpokeLength;
groupshared uint gPointCount;
groupshared uint gNextPoint;
groupshared uint gListWritten;
groupshared uint gStateLength;
groupshared uint gRepaired;      // cavity triangles given back this round

void Circumcircle(float2 a, float2 b, float2 c, out float2 centre, out float r2)
{
    const float epsilon = 1e-6;
    bool flatAB = abs(b.y - a.y) < epsilon;
    bool flatBC = abs(c.y - b.y) < epsilon;
    if (flatAB && flatBC) {
        float lo = a.x < b.x ? a.x : min(a.x, c.x);
        float hi = a.x < b.x ? max(b.x, c.x) : b.x;
        centre = float2((lo + hi) * 0.5, a.y);
        r2 = (centre.x - lo) * (centre.x - lo);
        return;
    }
    // Otherwise the centre relative to one corner: the same point as the
    // slopes' intersection, but without the cancellation that the slopes
    // suffer for nearly horizontal edges. The corner is the one opposite
    // the longest edge, whose angle is the widest: measured from a corner
    // of a narrow angle (a far super-triangle corner seen across two close
    // points) the cross product cancels, and the circle misses its own
    // close points by more than their spacing.
    float lab = dot(b - a, b - a), lbc = dot(c - b, c - b), lca = dot(a - c, a - c);
    float2 o = c, u = a, v = b;
    if (lca >= lab && lca >= lbc) {
        o = b; u = c; v = a;
    } else if (lbc >= lab && lbc >= lca) {
        o = a; u = b; v = c;
    }
    float2 ou = u - o, ov = v - o;
    float d = 2 * (ou.x * ov.y - ou.y * ov.x);
    float lu = dot(ou, ou), lv = dot(ov, ov);
    float2 offset = float2(ov.y * lu - ou.y * lv, ou.x * lv - ov.x * lu) / d;
    centre = o + offset;
    r2 = dot(offset, offset) * 1.000001;
}

// Twice the signed area of (a, b, c): positive when c lies left of a -> b.
// Both products are rounded before the difference (never fused), so points
// exactly on one line whose offsets match give exactly 0.
float Orientation(float2 a, float2 b, float2 c)
{
    precise float left = (b.x - a.x) * (c.y - a.y);
    precise float right = (b.y - a.y) * (c.x - a.x);
    return left - right;
}

float2 PointAt(uint i)
{
    return i < gPointCount ? DelaunayPointBuffer[i].v.xy : float2(10000, 10000);
}

void WriteTriangle(uint slot, uint a, uint b, uint c, uint ea, uint eb, uint ec)
{
    TriangleElement t;
    t.v0 = a; t.v1 = b; t.v2 = c;
    t.e0 = ea; t.e1 = eb; t.e2 = ec;
    float2 centre;
    float r2;
    Circumcircle(PointAt(a), PointAt(b), PointAt(c), centre, r2);
    t.cx = centre.x; t.cy = centre.y; t.r2 = r2;
    t.alive = 1;
    RWTriangleBuffer[slot] = t;
}

void WriteEdge(uint slot, uint a, uint b)
{
    EdgeElement e;
    e.a = min(a, b);
    e.b = max(a, b);
    e.spoke = 0;
    e.bad = 0;
    RWEdgeBuffer[slot] = e;
}

uint EdgeOf(TriangleElement t, uint k)
{
    return k == 0 ? t.e0 : (k == 1 ? t.e1 : t.e2);
}

void ScratchWrite(uint at, uint value)
{
    if (at < gScratchLength)
        RWTempUintBuffer[at].v = value;
}

uint ScratchRead(uint at)
{
    return at < gScratchLength ? RWTempUintBuffer[at].v : NO_INDEX;
}

[numthreads(64, 1, 1)]
void GenerateDelaunayCS(uint3 lid : SV_GroupThreadID)
{
    uint tid = lid.x;
    if (tid == 0) {
        uint n, s;
        RWTriangleBuffer.GetDimensions(n, s);
        gTriangleCapacity = min(n, MAX_TRIANGLES);
        RWEdgeBuffer.GetDimensions(n, s);
        gEdgeCapacity = min(n, MAX_EDGES);
        RWTempUintBuffer.GetDimensions(n, s);
        gScratchLength = min(n, SCRATCH_LENGTH);
        RWTempUint4Buffer.GetDimensions(n, s);
        gSpokeLength = min(n, LIST_CAPACITY);
        DelaunayPointBuffer.GetDimensions(n, s);
        gPointCount = n;
        RWDelaunayStateBuffer.GetDimensions(n, s);
        gStateLength = n;
        bool started = n >= 4 && RWDelaunayStateBuffer[2].v != 0;
        gListWritten = started ? RWDelaunayStateBuffer[3].v : 0;
        if (started) {
            gTriangles = min(RWDelaunayStateBuffer[0].v, gTriangleCapacity);
            gEdges = min(RWDelaunayStateBuffer[1].v, gEdgeCapacity);
            gNextPoint = RWDelaunayStateBuffer[2].v;
        } else {
            gTriangles = 0;
            gEdges = 0;
            gNextPoint = 3;
            if (gTriangleCapacity >= 1 && gEdgeCapacity >= 3 && gPointCount >= 3) {
                WriteEdge(0, 0, 1);
                WriteEdge(1, 1, 2);
                WriteEdge(2, 2, 0);
                gEdges = 3;
                WriteTriangle(0, 0, 1, 2, 0, 1, 2);
                gTriangles = 1;
            }
        }
        gBad = 0; gFreeTriangles = 0; gFreeEdges = 0; gSpokes = 0; gOutput = 0;
        gTriangleCursor = 0; gEdgeCursor = 0;
    }
    AllMemoryBarrierWithGroupSync();
    if (gListWritten != 0)
        return;

    uint last = min(NumParticles + 3, gPointCount);
    uint used = 0;
    uint i = gNextPoint;
    for (; i < last; ++i) {
        // Room for this point's cavity search and the list after it.
        if (used + 2 * ((gTriangles + 63) / 64) + 64 > LOOP_BUDGET)
            break;
        used += 2;
        float4 p4 = DelaunayPointBuffer[i].v;
        float2 p = p4.xy;
        if (!(p4.w > 0 && p.x > -1 && p.x < 1 && p.y > -1 && p.y < 1))
            continue;

        if (tid == 0) {
            gBad = 0; gSpokes = 0; gFreeTriangles = 0; gFreeEdges = 0;
            gTriangleCursor = 0; gEdgeCursor = 0; gRepaired = 0;
        }
        AllMemoryBarrierWithGroupSync();

        // The cavity: every live triangle whose circumcircle holds the point.
        uint triangles = gTriangles;
        for (uint t = tid; t < triangles; t += 64) {
            // The circle first: the whole record only for a cavity triangle.
            if (RWTriangleBuffer[t].alive != 0) {
                float2 d = p - float2(RWTriangleBuffer[t].cx, RWTriangleBuffer[t].cy);
                if (dot(d, d) < RWTriangleBuffer[t].r2) {
                    TriangleElement tri = RWTriangleBuffer[t];
                    uint slot;
                    InterlockedAdd(gBad, 1u, slot);
                    // A triangle the bad list cannot hold stays in the mesh.
                    if (slot < LIST_CAPACITY) {
                        ScratchWrite(BAD_LIST + slot, t);
                        RWTriangleBuffer[t].alive = 0;
                        [unroll] for (uint k = 0; k < 3; ++k) {
                            uint e = EdgeOf(tri, k);
                            if (e < gEdgeCapacity)
                                InterlockedAdd(RWEdgeBuffer[e].bad, 1u);
                        }
                    }
                }
            } else {
                uint slot;
                InterlockedAdd(gFreeTriangles, 1u, slot);
                if (slot < LIST_CAPACITY)
                    ScratchWrite(FREE_TRIANGLE_LIST + slot, t);
            }
        }
        AllMemoryBarrierWithGroupSync();

        // The cavity must be star-shaped from the point: every boundary edge
        // must see the point strictly on the side of its cavity triangle.
        // The circle test alone does not promise that. The squared radius is
        // widened by a millionth, and a point just beyond the chord of a
        // large circle (points nearly on one line, a few thousandths apart,
        // under the circle of a far corner) falls inside it; the cavity then
        // holds a triangle across which the point sees an edge edgewise or
        // from behind, the new triangle on that edge is flat or folded over
        // its neighbours, edges end up held by three or more triangles and
        // later cavities list a triangle twice. Such a triangle goes back to
        // the mesh, which may expose another edge, so the check runs again
        // until a round gives nothing back; past MAX_REPAIR_ROUNDS rounds the
        // point is given up and its whole cavity goes back.
        uint bad = min(gBad, LIST_CAPACITY);
        uint repairRounds = 0;
        for (;;) {
            bool giveUp = repairRounds == MAX_REPAIR_ROUNDS;
            for (uint rb = tid; rb < bad; rb += 64) {
                uint rt = ScratchRead(BAD_LIST + rb);
                if (rt >= triangles)
                    continue;
                TriangleElement tri = RWTriangleBuffer[rt];
                bool hidden = giveUp;
                [unroll] for (uint k = 0; k < 3; ++k) {
                    uint e = EdgeOf(tri, k);
                    if (hidden || e >= gEdgeCapacity)
                        continue;
                    // Other threads give triangles back meanwhile: the count
                    // is read atomically. It only falls, so an edge seen on
                    // the boundary stays there.
                    uint count;
                    InterlockedAdd(RWEdgeBuffer[e].bad, 0u, count);
                    if (count != 1)
                        continue;
                    uint ea = RWEdgeBuffer[e].a, eb = RWEdgeBuffer[e].b;
                    uint opposite = tri.v0 != ea && tri.v0 != eb ? tri.v0 : (tri.v1 != ea && tri.v1 != eb ? tri.v1 : tri.v2);
                    float2 u = PointAt(ea), w = PointAt(eb);
                    float side = Orientation(u, w, p);
                    float inner = Orientation(u, w, PointAt(opposite));
                    if (!((side > 0 && inner > 0) || (side < 0 && inner < 0)))
                        hidden = true;
                }
                if (hidden) {
                    RWTriangleBuffer[rt].alive = 1;
                    ScratchWrite(BAD_LIST + rb, NO_INDEX);
                    [unroll] for (uint k2 = 0; k2 < 3; ++k2) {
                        uint e = EdgeOf(tri, k2);
                        if (e < gEdgeCapacity)
                            InterlockedAdd(RWEdgeBuffer[e].bad, 0xFFFFFFFFu);
                    }
                    InterlockedOr(gRepaired, 1u);
                }
            }
            AllMemoryBarrierWithGroupSync();
            uint repaired = gRepaired;
            AllMemoryBarrierWithGroupSync();
            ++repairRounds;
            if (repaired == 0 || giveUp)
                break;
            if (tid == 0)
                gRepaired = 0;
            AllMemoryBarrierWithGroupSync();
        }

        // The cavity's boundary (edges held by one cavity triangle) and its
        // inner edges (held by two), one edge slot of the triangles at a time.
        for (uint k = 0; k < 3; ++k) {
            for (uint b = tid; b < bad; b += 64) {
                uint t = ScratchRead(BAD_LIST + b);
                if (t >= triangles)
                    continue;
                uint e = EdgeOf(RWTriangleBuffer[t], k);
                if (e >= gEdgeCapacity)
                    continue;
                uint old;
                InterlockedCompareExchange(RWEdgeBuffer[e].bad, 2u, 0u, old);
                if (old == 1) {
                    uint r;
                    InterlockedAdd(gSpokes, 2u, r);
                    if (r < MAX_SPOKE_RECORD && r + 1 < gSpokeLength) {
                        EdgeElement edge = RWEdgeBuffer[e];
                        SpokeElement s;
                        s.vertex = edge.a; s.edge = e; s.representative = r; s.spokeEdge = NO_INDEX;
                        RWTempUint4Buffer[r] = s;
                        s.vertex = edge.b; s.representative = r + 1;
                        RWTempUint4Buffer[r + 1] = s;
                        RWEdgeBuffer[e].spoke = r;
                        ScratchWrite(BOUNDARY_LIST + r / 2, e);
                    }
                } else if (old == 2) {
                    uint slot;
                    InterlockedAdd(gFreeEdges, 1u, slot);
                    if (slot < LIST_CAPACITY)
                        ScratchWrite(FREE_EDGE_LIST + slot, e);
                }
            }
            AllMemoryBarrierWithGroupSync();
        }

        if (tid == 0) {
            gFreeTriangles = min(gFreeTriangles, LIST_CAPACITY);
            gFreeEdges = min(gFreeEdges, LIST_CAPACITY);
            // Records are stored in pairs below MAX_SPOKE_RECORD + 1.
            gSpokes = min(min(gSpokes, MAX_SPOKE_RECORD + 1), gSpokeLength & ~1u);
        }
        AllMemoryBarrierWithGroupSync();

        // Records of one vertex share the first record of that vertex.
        uint spokes = gSpokes;
        for (uint m = tid; m < spokes; m += 64) {
            uint v = RWTempUint4Buffer[m].vertex;
            uint representative = m;
            for (uint j = 0; j < m; ++j) {
                if (RWTempUint4Buffer[j].vertex == v) {
                    representative = j;
                    break;
                }
            }
            RWTempUint4Buffer[m].representative = representative;
        }
        AllMemoryBarrierWithGroupSync();

        // One spoke edge from each boundary vertex to the point.
        for (uint m2 = tid; m2 < spokes; m2 += 64) {
            SpokeElement s = RWTempUint4Buffer[m2];
            if (s.representative != m2)
                continue;
            uint c;
            InterlockedAdd(gEdgeCursor, 1u, c);
            uint slot;
            if (c < gFreeEdges)
                slot = ScratchRead(FREE_EDGE_LIST + c);
            else
                InterlockedAdd(gEdges, 1u, slot);
            if (slot < gEdgeCapacity) {
                WriteEdge(slot, s.vertex, i);
                RWTempUint4Buffer[m2].spokeEdge = slot;
            }
        }
        AllMemoryBarrierWithGroupSync();

        // New triangles: each boundary edge with the point.
        uint boundary = spokes / 2;
        for (uint m3 = tid; m3 < boundary; m3 += 64) {
            uint e = ScratchRead(BOUNDARY_LIST + m3);
            if (e >= gEdgeCapacity)
                continue;
            EdgeElement edge = RWEdgeBuffer[e];
            uint r = edge.spoke;
            if (r + 1 >= spokes)
                continue;
            uint ra = RWTempUint4Buffer[r].representative;
            uint rb = RWTempUint4Buffer[r + 1].representative;
            if (ra >= spokes || rb >= spokes)
                continue;
            uint spokeA = RWTempUint4Buffer[ra].spokeEdge;
            uint spokeB = RWTempUint4Buffer[rb].spokeEdge;
            RWEdgeBuffer[e].bad = 0;
            // Without both spoke edges the triangle cannot be linked.
            if (spokeA >= gEdgeCapacity || spokeB >= gEdgeCapacity)
                continue;
            uint c;
            InterlockedAdd(gTriangleCursor, 1u, c);
            uint slot;
            if (c < gFreeTriangles)
                slot = ScratchRead(FREE_TRIANGLE_LIST + c);
            else
                InterlockedAdd(gTriangles, 1u, slot);
            if (slot < gTriangleCapacity)
                WriteTriangle(slot, edge.a, edge.b, i, e, spokeB, spokeA);
        }
        AllMemoryBarrierWithGroupSync();

        used += (triangles + 63) / 64 + 3 * ((bad + 63) / 64) + ((spokes + 63) / 64) * (spokes + 1) +
                (boundary + 63) / 64 + 4 + BARRIERS_PER_POINT + repairRounds * ((bad + 63) / 64 + 4);
        if (tid == 0) {
            gTriangles = min(gTriangles, gTriangleCapacity);
            gEdges = min(gEdges, gEdgeCapacity);
        }
        AllMemoryBarrierWithGroupSync();
    }

    if (tid == 0 && gStateLength >= 4) {
        RWDelaunayStateBuffer[0].v = gTriangles;
        RWDelaunayStateBuffer[1].v = gEdges;
        RWDelaunayStateBuffer[2].v = i;
    }
    if (i < last && DelaunayFinalPass == 0)
        return;

    // The triangles of the particles' points, short enough, into the index list.
    uint n, s;
    RWIndexBuffer.GetDimensions(n, s);
    uint outputCapacity = min(n / 3, MAX_OUTPUT_TRIANGLES);
    uint triangles = gTriangles;
    for (uint t = tid; t < triangles; t += 64) {
        TriangleElement tri = RWTriangleBuffer[t];
        if (tri.alive == 0 || tri.v0 < 3 || tri.v1 < 3 || tri.v2 < 3)
            continue;
        float2 a = PointAt(tri.v0), b = PointAt(tri.v1), c = PointAt(tri.v2);
        float2 ab = b - a, bc = c - b, ca = a - c;
        if (!(dot(ab, ab) < EdgeLengthThreshold && dot(bc, bc) < EdgeLengthThreshold && dot(ca, ca) < EdgeLengthThreshold))
            continue;
        uint o;
        InterlockedAdd(gOutput, 1u, o);
        if (o < outputCapacity) {
            RWIndexBuffer[3 * o].v = tri.v0;
            RWIndexBuffer[3 * o + 1].v = tri.v1;
            RWIndexBuffer[3 * o + 2].v = tri.v2;
        }
    }
    AllMemoryBarrierWithGroupSync();

    if (tid == 0) {
        if (gStateLength >= 4)
            RWDelaunayStateBuffer[3].v = 1;
        uint written = min(gOutput, outputCapacity);
        RWIndexDrawCallBuffer.GetDimensions(n, s);
        if (n > 0) RWIndexDrawCallBuffer[0].v = 3 * written;
        if (n > 1) RWIndexDrawCallBuffer[1].v = max(NumCloneInstances, 1u);
        for (uint w = 2; w < min(n, 5u); ++w)
            RWIndexDrawCallBuffer[w].v = 0;
        RWDispatchBuffer.GetDimensions(n, s);
        if (n > 0) RWDispatchBuffer[0].v = (written + 63) / 64;
        for (uint g = 1; g < min(n, 3u); ++g)
            RWDispatchBuffer[g].v = 1;
    }
}

technique11 PreSortDelaunayPoints { pass p0 { SetComputeShader(CompileShader(cs_5_0, PreSortDelaunayPointsCS())); } }
technique11 HashDelaunayNeighbours { pass p0 { SetComputeShader(CompileShader(cs_5_0, HashDelaunayNeighboursCS())); } }
technique11 GenerateDelaunayPoints { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateDelaunayPointsCS())); } }
technique11 UpdateDelaunayPoints { pass p0 { SetComputeShader(CompileShader(cs_5_0, UpdateDelaunayPointsCS())); } }
technique11 UpdateDelaunayPointsWithOpticalFlow { pass p0 { SetComputeShader(CompileShader(cs_5_0, UpdateDelaunayPointsWithOpticalFlowCS())); } }
technique11 GenerateDelaunay { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateDelaunayCS())); } }
