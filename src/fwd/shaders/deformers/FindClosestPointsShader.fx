// The closest-point grid: the usable points of a particle system or a mesh
// gathered into an active point list (world position and colour) with their
// bounds, then a 64 x 64 x 64 grid over the bounds whose cells each list four
// nearby points, nearest first (0xFFFFFFFF: none).
//
// Bounds are gathered as integers (1000 x the coordinate, truncated; the
// maximum as the minimum of the negated values) and turned into floats by
// ProcessBounds: entries 0-2 the maximum minus 0.1 (corner A), 3-5 the
// minimum plus 0.1 (corner B); the grid runs from A to B. Coordinates whose
// thousandfold leaves the 32-bit range are clamped into it, and points with a
// coordinate that is not a number are not used.
//
// A cell's four points are the nearest among its own group's candidates:
// each of the 64 threads of a 4 x 4 x 4 group measures every 64th point,
// then every thread measures the 256 candidates the group found.
#include "DeformerCommon.fxh"
#include "VertexColourWords.fxh"

struct ActivePoint {
    float4 position; // xyz, w 0
    float4 colour;
};

DEFORMER_READ_BUFFER(float4, FindPositionLifeElement, PositionLifeBuffer, POSITIONLIFEBUFFER)
DEFORMER_READ_BUFFER(uint2, FindShadedColourElement, ShadedColourBuffer, SHADEDCOLOURBUFFER)
DEFORMER_READ_BUFFER(float4, FindVertexPositionElement, VertexPositionBuffer, VERTEXPOSITIONBUFFER)
DEFORMER_READ_BUFFER(uint, FindVertexColourElement, VertexColourBuffer, VERTEXCOLOURBUFFER)
DEFORMER_READ_BUFFER(float4, FindVertexColourFloatElement, VertexColourFloatBuffer, VERTEXCOLOURFLOAT4BUFFER)
DEFORMER_READ_BUFFER(uint, FindVertexCountElement, VertexCountBuffer, VERTEXCOUNTBUFFER)
RWStructuredBuffer<ActivePoint> RWActivePointBuffer : RWACTIVEPOINTBUFFER;
StructuredBuffer<ActivePoint> ActivePointBuffer : ACTIVEPOINTBUFFER;
DEFORMER_WRITE_BUFFER(int, FindBoundsElement, RWBoundsBuffer, RWBOUNDSBUFFER)
DEFORMER_READ_BUFFER(float, FindBoundsReadElement, BoundsBuffer, BOUNDSBUFFER)
DEFORMER_READ_BUFFER(uint, FindCountElement, ActivePointCountBuffer, ACTIVEPOINTCOUNTBUFFER)
RWTexture3D<uint4> RWCellBuffer : RWCELLBUFFER;
DEFORMER_LENGTH_OF(PositionLifeBuffer)
DEFORMER_LENGTH_OF(ShadedColourBuffer)
DEFORMER_LENGTH_OF(VertexPositionBuffer)
DEFORMER_LENGTH_OF(VertexColourBuffer)
DEFORMER_LENGTH_OF(VertexColourFloatBuffer)
DEFORMER_LENGTH_OF(VertexCountBuffer)
DEFORMER_LENGTH_OF(RWActivePointBuffer)
DEFORMER_LENGTH_OF(ActivePointBuffer)
DEFORMER_LENGTH_OF(RWBoundsBuffer)
DEFORMER_LENGTH_OF(BoundsBuffer)
DEFORMER_LENGTH_OF(ActivePointCountBuffer)

uint GridDimension : GRIDDIMENSION;
float3 GridSize : GRIDSIZE;
float3 InvGridSize : INVGRIDSIZE;
uint MaxNumParticles : MAXNUMPARTICLES;
int HasVertexColours : HASVERTEXCOLOURS; // 0 none, 1 packed words, 2 float4 records
float4x4 ObjectWorld : OBJECTWORLD;

#define FIND_EMPTY 0xFFFFFFFF
#define FIND_FAR 10000000.0

// 1000 x the coordinate as an integer, kept inside the 32-bit range.
int3 BoundsWord(float3 p)
{
    return int3(clamp(p * 1000.0, -2.1e9, 2.1e9));
}

bool FiniteTriple(float3 p)
{
    return all(p == p) && all(abs(p) < 3.0e38);
}

void AppendActivePoint(float3 p, float4 colour)
{
    if (!FiniteTriple(p))
        return;
    uint slot = RWActivePointBuffer.IncrementCounter();
    if (slot < Length_RWActivePointBuffer()) {
        ActivePoint a;
        a.position = float4(p, 0.0);
        a.colour = colour;
        RWActivePointBuffer[slot] = a;
    }
    if (Length_RWBoundsBuffer() < 6)
        return;
    int3 w = BoundsWord(p);
    int old;
    InterlockedMin(RWBoundsBuffer[0].v, w.x, old);
    InterlockedMin(RWBoundsBuffer[1].v, w.y, old);
    InterlockedMin(RWBoundsBuffer[2].v, w.z, old);
    InterlockedMin(RWBoundsBuffer[3].v, -w.x, old);
    InterlockedMin(RWBoundsBuffer[4].v, -w.y, old);
    InterlockedMin(RWBoundsBuffer[5].v, -w.z, old);
}

[numthreads(64, 1, 1)]
void GatherActiveParticlesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= MaxNumParticles || i >= Length_PositionLifeBuffer() || i >= Length_ShadedColourBuffer())
        return;
    float4 positionLife = PositionLifeBuffer[i].v;
    uint2 c = ShadedColourBuffer[i].v;
    float4 colour = float4(f16tof32(c.x), f16tof32(c.y), f16tof32(c.x >> 16), f16tof32(c.y >> 16));
    if (positionLife.w >= 0.0 && colour.a > 0.0001)
        AppendActivePoint(positionLife.xyz, colour);
}

[numthreads(64, 1, 1)]
void GatherActiveVerticesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= Length_VertexPositionBuffer())
        return;
    // Without a count buffer every vertex of the buffer counts.
    uint count = Length_VertexCountBuffer() > 0 ? VertexCountBuffer[0].v : Length_VertexPositionBuffer();
    float4 colour = float4(1, 1, 1, 1);
    if (HasVertexColours == 1)
        colour = i < Length_VertexColourBuffer() ? UnpackVertexColour(VertexColourBuffer[i].v) : float4(0, 0, 0, 0);
    else if (HasVertexColours == 2)
        colour = i < Length_VertexColourFloatBuffer() ? VertexColourFloatBuffer[i].v : float4(0, 0, 0, 0);
    if (i < count && colour.a > 0.0)
        AppendActivePoint(mul(float4(VertexPositionBuffer[i].v.xyz, 1.0), ObjectWorld).xyz, colour);
}

[numthreads(1, 1, 1)]
void ProcessBoundsCS(uint3 id : SV_DispatchThreadID)
{
    if (Length_RWBoundsBuffer() < 6)
        return;
    for (uint k = 0; k < 3; ++k) {
        float maximum = -0.001 * float(RWBoundsBuffer[3 + k].v);
        float minimum = 0.001 * float(RWBoundsBuffer[k].v);
        RWBoundsBuffer[k].v = asint(maximum - 0.1);
        RWBoundsBuffer[3 + k].v = asint(minimum + 0.1);
    }
}

// The usable count: the counter, no more than the list holds.
uint ActiveCount()
{
    uint count = Length_ActivePointCountBuffer() > 0 ? ActivePointCountBuffer[0].v : 0;
    return min(count, Length_ActivePointBuffer());
}

float3 CandidatePosition(uint index)
{
    return index < Length_ActivePointBuffer() ? ActivePointBuffer[index].position.xyz : float3(0, 0, 0);
}

// Before the first entry strictly farther; the last drops out. The lists
// stay sorted, so the entries farther than d are a tail of the list: each
// entry of the tail takes the one before it, the tail's first takes d, and
// nothing changes when the last entry is not farther. Written as selects,
// not branches: the device runs every side of a branch under a mask, and
// this runs 320 times a cell.
void InsertCandidate(inout float4 distances, inout uint4 indices, float d, uint index)
{
    bool fx = distances.x > d, fy = distances.y > d, fz = distances.z > d, fw = distances.w > d;
    float4 od = distances;
    uint4 oi = indices;
    distances.w = fw ? (fz ? od.z : d) : od.w;
    indices.w = fw ? (fz ? oi.z : index) : oi.w;
    distances.z = fz ? (fy ? od.y : d) : od.z;
    indices.z = fz ? (fy ? oi.y : index) : oi.z;
    distances.y = fy ? (fx ? od.x : d) : od.y;
    indices.y = fy ? (fx ? oi.x : index) : oi.y;
    distances.x = fx ? d : od.x;
    indices.x = fx ? index : oi.x;
}

groupshared uint4 g_groupCandidates[64];
groupshared float3 g_groupCandidatePositions[256];

[numthreads(4, 4, 4)]
void GenerateCellPointsCS(uint3 id : SV_DispatchThreadID, uint flat : SV_GroupIndex)
{
    float3 a = float3(0, 0, 0), b = float3(0, 0, 0);
    if (Length_BoundsBuffer() >= 6) {
        a = float3(BoundsBuffer[0].v, BoundsBuffer[1].v, BoundsBuffer[2].v);
        b = float3(BoundsBuffer[3].v, BoundsBuffer[4].v, BoundsBuffer[5].v);
    }
    float3 c = a + (float3(id) * InvGridSize) * (b - a);
    float4 distances = float4(FIND_FAR, FIND_FAR, FIND_FAR, FIND_FAR);
    uint4 indices = uint4(FIND_EMPTY, FIND_EMPTY, FIND_EMPTY, FIND_EMPTY);
    uint count = ActiveCount();
    for (uint p = flat; p < count; p += 64)
        InsertCandidate(distances, indices, distance(CandidatePosition(p), c), p);
    // The group's 256 candidates, each thread's four in order, with their
    // positions read once for the whole group.
    g_groupCandidates[flat] = indices;
    g_groupCandidatePositions[flat * 4 + 0] = CandidatePosition(indices.x);
    g_groupCandidatePositions[flat * 4 + 1] = CandidatePosition(indices.y);
    g_groupCandidatePositions[flat * 4 + 2] = CandidatePosition(indices.z);
    g_groupCandidatePositions[flat * 4 + 3] = CandidatePosition(indices.w);
    GroupMemoryBarrierWithGroupSync();
    // Only the first count threads found points: the lists after them are
    // all empty, each entry the origin. Those come last, so four of them
    // measured once stand for all (a fifth equal one never enters) and the
    // cell's list is the same as measuring all 256.
    uint lists = min(count, 64u);
    for (uint e = 0; e < lists; ++e) {
        uint4 found = g_groupCandidates[e];
        InsertCandidate(distances, indices, distance(g_groupCandidatePositions[e * 4 + 0], c), found.x);
        InsertCandidate(distances, indices, distance(g_groupCandidatePositions[e * 4 + 1], c), found.y);
        InsertCandidate(distances, indices, distance(g_groupCandidatePositions[e * 4 + 2], c), found.z);
        InsertCandidate(distances, indices, distance(g_groupCandidatePositions[e * 4 + 3], c), found.w);
    }
    if (lists < 64) {
        float origin = distance(CandidatePosition(FIND_EMPTY), c);
        for (uint k = 0; k < 4; ++k)
            InsertCandidate(distances, indices, origin, FIND_EMPTY);
    }
    if (all(id < GridDimension))
        RWCellBuffer[id] = indices;
}

#define FIND_TECHNIQUE(Name) DEFORMER_COMPUTE_TECHNIQUE(Name, Name##CS)
FIND_TECHNIQUE(GatherActiveParticles)
FIND_TECHNIQUE(GatherActiveVertices)
FIND_TECHNIQUE(ProcessBounds)
FIND_TECHNIQUE(GenerateCellPoints)
