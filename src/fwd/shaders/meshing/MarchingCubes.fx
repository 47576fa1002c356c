// The GPU mesher's kernels: marching cubes and surface nets over a distance
// volume, the counts turned into indirect arguments, vertex colours, the
// vertex connectivity, and the refinement passes (smoothing, edge collapse,
// subdivision, normals, morphing onto another distance field), the index
// buffer and the capture of several meshes into one.
//
// Positions are in grid units (0 to 1 across the grid). Counts never travel
// to the CPU: hidden counters become argument words in one-thread kernels.
// Every write checks the length of its buffer and every count is clamped to
// the capacity it indexes, since OpenGL does not drop out-of-range accesses;
// a counter may still run past its buffer, so readers clamp it again.
// A sample outside the distance volume reads 0.

#include "TriangleOctreeCapture.h"

#define MC_NONE 0xFFFFFFFFu
// The most groups of one dispatch dimension; more go into the second.
#define MC_MAX_GROUPS 65535u

cbuffer MarchingCubesConstants
{
    uint3 GridSize : GRIDSIZE;
    float3 InvGridSize : INVGRIDSIZE;
    uint GridWidth : GRIDWIDTH;
    uint GridHeight : GRIDHEIGHT;
    uint GridDepth : GRIDDEPTH;
    float PotentialTarget : POTENTIALTARGET;
    uint TriangleCountScale : TRIANGLECOUNTSCALE;
    uint UsePotentials : USEPOTENTIALS;
    // Capacities of the current position buffer and triangle list: counts
    // written into arguments never pass them.
    uint VertexCapacity : VERTEXCAPACITY;
    uint TriangleCapacity : TRIANGLECAPACITY;
    float SmoothingWeight : SMOOTHINGWEIGHT;
    float MaxEdgeLength : MAXEDGELENGTH;
    float3 EdgeLengthWeightDirection : EDGELENGTHWEIGHTDIRECTION;
    float CollapseEdgeNoiseScale : COLLAPSEEDGENOISESCALE;
    uint NumOctreeLevels : NUMOCTREELEVELS;
    uint OctreeBaseLevelSize : OCTREEBASELEVELSIZE;
};

float4x4 LocalToSdfTransform : LOCALTOSDFTRANSFORM;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float NormalSmoothing : NORMALSMOOTHING;
float4x4 SdfToLocalTransform : SDFTOLOCALTRANSFORM;

SamplerState McLinearClampSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};

Texture3D<float> PotentialTexture : POTENTIALTEXTURE;
Texture3D<float4> GridColourTarget : GRIDCOLOURTARGET;
Texture3D<float> SdfTexture : SDFTEXTURE;
Texture2D<uint> TriangleCountLookupTexture : TRIANGLECOUNTLOOKUPTEXTURE;
Texture2D<uint4> EdgeLookupTable : EDGELOOKUPTABLE;
Texture2D<uint4> MarchingCubesLookupTexture : MARCHINGCUBESLOOKUPTEXTURE;
Texture2D<uint> SurfaceNetCubeLookupTable : SURFACENETCUBELOOKUPTABLE;
Texture2D<uint> SurfaceNetEdgeLookupTable : SURFACENETEDGELOOKUPTABLE;

struct McTriangle
{
    uint i0;
    uint i1;
    uint i2;
};

RWStructuredBuffer<float4> RWVertexPositionBuffer : RWVERTEXPOSITIONBUFFER;
StructuredBuffer<float4> VertexPositionBuffer : VERTEXPOSITIONBUFFER;
RWStructuredBuffer<float4> RWVertexNormalBuffer : RWVERTEXNORMALBUFFER;
StructuredBuffer<float4> VertexNormalBuffer : VERTEXNORMALBUFFER;
RWStructuredBuffer<uint> RWVertexColourBuffer : RWVERTEXCOLOURBUFFER;
StructuredBuffer<uint> VertexColourBuffer : VERTEXCOLOURBUFFER;
RWStructuredBuffer<uint> RWVertexIndexBuffer : RWVERTEXINDEXBUFFER;
StructuredBuffer<uint> VertexIndexBuffer : VERTEXINDEXBUFFER;
RWStructuredBuffer<uint2> RWVertexGridLookupBuffer : RWVERTEXGRIDLOOKUPBUFFER;
StructuredBuffer<uint2> VertexGridLookupBuffer : VERTEXGRIDLOOKUPBUFFER;
RWStructuredBuffer<McTriangle> RWAppendIndexBuffer : RWAPPENDINDEXBUFFER;
StructuredBuffer<McTriangle> AppendIndexBuffer : APPENDINDEXBUFFER;
RWStructuredBuffer<McTriangle> RWTriangleIndexBuffer : RWTRIANGLEINDEXBUFFER;
RWStructuredBuffer<uint> RWVertexTriangleCountBuffer : RWVERTEXTRIANGLECOUNTBUFFER;
StructuredBuffer<uint> VertexTriangleCountBuffer : VERTEXTRIANGLECOUNTBUFFER;
RWStructuredBuffer<uint> RWVertexTriangleIndexBuffer : RWVERTEXTRIANGLEINDEXBUFFER;
StructuredBuffer<uint> VertexTriangleIndexBuffer : VERTEXTRIANGLEINDEXBUFFER;
RWStructuredBuffer<uint> RWConnectedVertexBuffer : RWCONNECTEDVERTEXBUFFER;
StructuredBuffer<uint> ConnectedVertexBuffer : CONNECTEDVERTEXBUFFER;
RWStructuredBuffer<uint> RWEdgeIndexBuffer : RWEDGEINDEXBUFFER;
StructuredBuffer<uint> EdgeIndexBuffer : EDGEINDEXBUFFER;
RWStructuredBuffer<uint> RWSurfaceNetMaskBuffer : RWSURFACENETMASKBUFFER;
// Per run of seven grid points along x (x = 7i to 7i + 6; then y, z over
// the grid) the sides of the points x = 7i to 7i + 7 in the run's row and
// the next, in the run's layer and the next: bit dx + 8 dy + 16 dz for the
// point (7i + dx, y + dy, z + dz), 1 below the potential target.
RWStructuredBuffer<uint> RWGridSignBuffer : RWGRIDSIGNBUFFER;
StructuredBuffer<uint> GridSignBuffer : GRIDSIGNBUFFER;
// Octree cells: (x | y << 16, z, distance bits, first child or none; the
// last level's packed colour), and the level record (first cell, count, 0, end).
StructuredBuffer<uint4> OctreeBuffer : OCTREEBUFFER;
StructuredBuffer<uint4> LevelIndexOffsetBuffer : LEVELINDEXOFFSETBUFFER;

ByteAddressBuffer AppendCountBuffer : APPENDCOUNTBUFFER;
ByteAddressBuffer TriangleCountBuffer : TRIANGLECOUNTBUFFER;
RWByteAddressBuffer RWTriangleCountBuffer : RWTRIANGLECOUNTBUFFER;
ByteAddressBuffer DestTriangleCountBuffer : DESTTRIANGLECOUNTBUFFER;
StructuredBuffer<uint> VertexCountBuffer : VERTEXCOUNTBUFFER;
RWStructuredBuffer<uint> RWVertexCountBuffer : RWVERTEXCOUNTBUFFER;
StructuredBuffer<uint> DestVertexCountBuffer : DESTVERTEXCOUNTBUFFER;
RWByteAddressBuffer RWIndexBuffer : RWINDEXBUFFER;

// Argument twins: dispatch (x, y, z, pad) and indexed draw words.
RWStructuredBuffer<uint> RWDrawCallBuffer : RWDRAWCALLBUFFER;
RWStructuredBuffer<uint> RWVertexDrawCallBuffer : RWVERTEXDRAWCALLBUFFER;
RWStructuredBuffer<uint> RWIndexDrawCallBuffer : RWINDEXDRAWCALLBUFFER;

// ---- helpers

// Lengths of the buffers in elements.
#define MC_LENGTH(Name) uint Name##Length() { uint n, s; Name.GetDimensions(n, s); return n; }
MC_LENGTH(AppendIndexBuffer)
MC_LENGTH(ConnectedVertexBuffer)
MC_LENGTH(DestVertexCountBuffer)
MC_LENGTH(EdgeIndexBuffer)
MC_LENGTH(GridSignBuffer)
MC_LENGTH(RWGridSignBuffer)
MC_LENGTH(RWAppendIndexBuffer)
MC_LENGTH(RWConnectedVertexBuffer)
MC_LENGTH(RWDrawCallBuffer)
MC_LENGTH(RWVertexDrawCallBuffer)
MC_LENGTH(RWIndexDrawCallBuffer)
MC_LENGTH(RWEdgeIndexBuffer)
MC_LENGTH(RWSurfaceNetMaskBuffer)
MC_LENGTH(RWTriangleIndexBuffer)
MC_LENGTH(RWVertexColourBuffer)
MC_LENGTH(RWVertexCountBuffer)
MC_LENGTH(RWVertexGridLookupBuffer)
MC_LENGTH(RWVertexIndexBuffer)
MC_LENGTH(RWVertexNormalBuffer)
MC_LENGTH(RWVertexPositionBuffer)
MC_LENGTH(RWVertexTriangleCountBuffer)
MC_LENGTH(RWVertexTriangleIndexBuffer)
MC_LENGTH(VertexColourBuffer)
MC_LENGTH(VertexCountBuffer)
MC_LENGTH(VertexGridLookupBuffer)
MC_LENGTH(VertexIndexBuffer)
MC_LENGTH(VertexNormalBuffer)
MC_LENGTH(VertexPositionBuffer)
MC_LENGTH(VertexTriangleCountBuffer)
MC_LENGTH(VertexTriangleIndexBuffer)
MC_LENGTH(OctreeBuffer)
MC_LENGTH(LevelIndexOffsetBuffer)

// The item of a 64-thread kernel dispatched as McWriteDispatch lays out.
uint McItem(uint3 group, uint thread) { return (group.y * MC_MAX_GROUPS + group.x) * 64u + thread; }

// Dispatch words (groups x, rows of groups, 1) for 64-thread items into the
// triangle (0) or vertex (1) dispatch twin.
void McWriteDispatch(uint which, uint items)
{
    uint groups = (items + 63u) / 64u;
    uint3 words = uint3(min(groups, MC_MAX_GROUPS), max((groups + MC_MAX_GROUPS - 1u) / MC_MAX_GROUPS, 1u), 1u);
    if (which == 0u && RWDrawCallBufferLength() >= 3u) {
        RWDrawCallBuffer[0] = words.x;
        RWDrawCallBuffer[1] = words.y;
        RWDrawCallBuffer[2] = words.z;
    }
    if (which == 1u && RWVertexDrawCallBufferLength() >= 3u) {
        RWVertexDrawCallBuffer[0] = words.x;
        RWVertexDrawCallBuffer[1] = words.y;
        RWVertexDrawCallBuffer[2] = words.z;
    }
}

void McWriteIndexedDraw(uint triangles)
{
    if (RWIndexDrawCallBufferLength() >= 5u) {
        RWIndexDrawCallBuffer[0] = triangles * 3u;
        RWIndexDrawCallBuffer[1] = 1u;
        RWIndexDrawCallBuffer[2] = 0u;
        RWIndexDrawCallBuffer[3] = 0u;
        RWIndexDrawCallBuffer[4] = 0u;
    }
}

// appended x scale, at most the capacity (without overflowing 32 bits).
uint McScaledCount(uint appended, uint scale, uint capacity)
{
    scale = max(scale, 1u);
    return appended > capacity / scale ? capacity : appended * scale;
}


// The current vertex count, never past the positions read.
uint McVertexCount()
{
    uint n = VertexCountBufferLength() > 0u ? VertexCountBuffer[0] : 0u;
    return min(n, VertexPositionBufferLength());
}

// The current triangle count, never past the triangle list read.
uint McTriangleCount()
{
    return McScaledCount(TriangleCountBuffer.Load(0), TriangleCountScale, AppendIndexBufferLength());
}

// The volume's size, asked once per thread.
static uint3 g_mcVolumeSize;

void McReadVolumeSize()
{
    uint w, h, d;
    PotentialTexture.GetDimensions(w, h, d);
    g_mcVolumeSize = uint3(w, h, d);
}

float McSample(int3 p)
{
    if (any(uint3(p) >= g_mcVolumeSize))
        return 0.0;
    return PotentialTexture.Load(int4(p, 0));
}

// The samples of a 4 x 4 x 4 group's cells and their far corners, loaded
// once per group (each sample serves up to eight cells): surface nets
// read every corner's value.
groupshared float g_mcTile[125];

void McLoadTile(uint3 group, uint thread)
{
    McReadVolumeSize();
    int3 base = int3(group * 4u);
    for (uint i = thread; i < 125u; i += 64u)
        g_mcTile[i] = McSample(base + int3(i % 5u, (i / 5u) % 5u, i / 25u));
    GroupMemoryBarrierWithGroupSync();
}

// A corner sample of the thread's cell from the tile.
float McTileSample(uint3 local, int3 corner)
{
    uint3 q = local + uint3(corner);
    return g_mcTile[q.x + q.y * 5u + q.z * 25u];
}

uint McCell(uint3 p) { return p.x + p.y * GridSize.x + p.z * GridSize.x * GridSize.y; }

// The sign runs' layout: runs along x, rows, layers.
uint3 McSignRuns() { return uint3((GridSize.x + 6u) / 7u, GridSize.y, GridSize.z); }

// Rows and layers of sign words a thread of the sign pass writes.
#define MC_SIGN_ROWS 4u
#define MC_SIGN_LAYERS 8u

// The sides of the surface at the eight corners of the cell at p (bit j
// for the corner (j & 1, j >> 1 & 1, j >> 2) below the target), from the
// one word of the sign pass that holds the point's run: on CPU
// rasterisers each buffer access costs every lane of a vector whether or
// not it needs it. The vertex pass needs the point and its +x, +y and +z
// sides, the triangle pass all eight. The load is unconditional (with its
// index kept in the buffer): CPU rasterisers run both sides of a branch
// anyway. Without the buffer every point counts as above.
uint McCellSigns(uint3 p)
{
    uint3 runs = McSignRuns();
    uint length = GridSignBufferLength();
    uint last = max(length, 1u) - 1u;
    uint r = p.x / 7u + runs.x * (p.y + runs.y * p.z);
    uint w = GridSignBuffer[min(r, last)] >> (p.x % 7u);
    uint n = (w & 3u) | ((w >> 6) & 12u) | ((w >> 12) & 48u) | ((w >> 18) & 192u);
    return length > 0u ? n : 0u;
}

// Edge e of the triangle table's numbering (Bourke's: 0 to 3 round the
// bottom face from the cell's point, 4 to 7 round the top, 8 to 11 up from
// the bottom corners) leaves the grid point McEdgePoint(e) from the cell's
// along the axis McEdgeAxis(e) (x 0, y 1, z 2): its vertex is at entry
// McCell(cell + McEdgePoint(e)) x 3 + McEdgeAxis(e) of the vertex table.
uint3 McEdgePoint(uint e)
{
    // +x for edges 1, 5, 9, 10; +y for 2, 6, 10, 11; +z for 4 to 7.
    return uint3((0x0622u >> e) & 1u, (0x0C44u >> e) & 1u, (0x00F0u >> e) & 1u);
}

uint McEdgeAxis(uint e) { return e >= 8u ? 2u : (e & 1u); }

// The marching-cubes configuration of a cell from its signs: the corners
// run round the bottom face, then the top (swap corners 2 and 3, 6 and 7).
uint McMarchingCubesConfiguration(uint signs)
{
    return (signs & 0x33u) | ((signs & 0x44u) << 1) | ((signs & 0x88u) >> 1);
}

uint McPackColour(float4 c)
{
    uint4 b = uint4(saturate(c) * 255.0);
    return b.x | (b.y << 8) | (b.z << 16) | (b.w << 24);
}

uint3 McVertices(McTriangle t) { return uint3(t.i0, t.i1, t.i2); }

McTriangle McMakeTriangle(uint a, uint b, uint c)
{
    McTriangle t;
    t.i0 = a;
    t.i1 = b;
    t.i2 = c;
    return t;
}

// Appends through the list's counter; false when it is full.
bool McAppendTriangle(uint a, uint b, uint c)
{
    uint k = RWAppendIndexBuffer.IncrementCounter();
    if (k >= RWAppendIndexBufferLength())
        return false;
    RWAppendIndexBuffer[k] = UsePotentials == 0u ? McMakeTriangle(c, b, a) : McMakeTriangle(a, b, c);
    return true;
}

float4 McPosition(uint v)
{
    return v < VertexPositionBufferLength() ? VertexPositionBuffer[v] : float4(0.0, 0.0, 0.0, 1.0);
}

// The neighbour count of a vertex's connected-vertex record.
uint McNeighbourCount(uint v)
{
    return v * 16u + 15u < ConnectedVertexBufferLength() ? min(ConnectedVertexBuffer[v * 16u], 15u) : 0u;
}

// ---- marching cubes

// Each grid point's side of the surface: one thread a run of seven points
// along x and the point after it, through MC_SIGN_ROWS rows (and the row
// after them) and MC_SIGN_LAYERS layers, so that the vertex and triangle
// passes find a cell's eight corners in one word (a texel fetch here costs
// about what a word costs there). Each layer's points are fetched once and
// serve the words of both rows and both layers they belong to. Points past
// the grid's end read 0 like their samples.
[numthreads(4, 4, 4)]
void GenerateGridSignsCS(uint3 id : SV_DispatchThreadID)
{
    uint3 runs = McSignRuns();
    uint y0 = id.y * MC_SIGN_ROWS, z0 = id.z * MC_SIGN_LAYERS;
    if (id.x >= runs.x || y0 >= runs.y || z0 >= runs.z)
        return;
    McReadVolumeSize();
    uint length = RWGridSignBufferLength();
    // Bits dx + 8 dy of a word's layer, for the thread's rows.
    uint below[MC_SIGN_ROWS];
    [loop]
    for (uint l = 0u; l <= MC_SIGN_LAYERS; ++l) {
        // Row j of the layer in bits 8j to 8j + 7 (rows 0 to 3), row 4 apart.
        uint rows = 0u, last = 0u;
        [unroll]
        for (uint k = 0u; k < 8u * (MC_SIGN_ROWS + 1u); ++k) {
            uint3 p = uint3(id.x * 7u + (k & 7u), y0 + k / 8u, z0 + l);
            float s = all(p < GridSize) ? McSample(int3(p)) : 0.0;
            uint bit = s < PotentialTarget ? 1u : 0u;
            if (k < 32u)
                rows |= bit << k;
            else
                last |= bit << (k - 32u);
        }
        uint z = z0 + l - 1u;
        [unroll]
        for (uint j = 0u; j < MC_SIGN_ROWS; ++j) {
            uint pair = ((j < 3u ? rows >> (8u * j) : (rows >> 24) | (last << 8))) & 0xFFFFu;
            uint r = id.x + runs.x * (y0 + j + runs.y * z);
            if (l > 0u && z < runs.z && y0 + j < runs.y && r < length)
                RWGridSignBuffer[r] = below[j] | (pair << 16);
            below[j] = pair;
        }
    }
}

// One vertex per crossed edge leaving a grid point along +x, +y or +z. The
// samples are read only along crossed edges, in a loop over them: CPU
// rasterisers run a branch's body masked for every lane and a loop's body
// at least once, masked, but leave a loop as soon as no lane has work. So
// one loop makes every fetch: its first turn reads the point's own sample,
// each further turn the far end of one crossed edge, and a vector of
// points that crosses nothing pays one fetch and one masked append.
[numthreads(4, 4, 4)]
void GenerateVerticesCounterCS(uint3 id : SV_DispatchThreadID)
{
    if (any(id >= GridSize))
        return;
    McReadVolumeSize();
    // Corners 1, 2 and 4 lie along +x, +y and +z.
    uint signs = McCellSigns(id);
    uint inside = signs & 1u;
    uint crossed = (((signs >> 1) & 1u) != inside ? 1u : 0u) | (((signs >> 2) & 1u) != inside ? 2u : 0u)
                   | (((signs >> 4) & 1u) != inside ? 4u : 0u);
    uint cell = McCell(id);
    // Bit 0: the point's own sample; bits 1 to 3: the x, y, z edges.
    uint pending = crossed != 0u ? (crossed << 1) | 1u : 0u;
    float s0 = 0.0;
    [loop]
    while (pending != 0u) {
        uint turn = firstbitlow(pending);
        pending &= pending - 1u;
        int3 step = int3(turn == 1u ? 1 : 0, turn == 2u ? 1 : 0, turn == 3u ? 1 : 0);
        // Lanes without a turn left (firstbitlow of 0 is ~0) fetch one
        // fixed texel: CPU rasterisers fetch for masked lanes too, and the
        // point's own texel would stream the whole volume through the
        // cache once more in the masked turn every vector runs.
        float s1 = McSample(turn < 4u ? int3(id) + step : int3(0, 0, 0));
        if (turn == 0u) {
            s0 = s1;
            continue;
        }
        uint i = turn - 1u;
        float f = (PotentialTarget - s0) / (s1 - s0);
        uint k = RWVertexPositionBuffer.IncrementCounter();
        if (k < RWVertexPositionBufferLength()) {
            RWVertexPositionBuffer[k] = float4((float3(id) + f * float3(step)) * InvGridSize, 1.0);
            if (cell * 3u + i < RWVertexIndexBufferLength())
                RWVertexIndexBuffer[cell * 3u + i] = k;
        }
    }
}

[numthreads(4, 4, 4)]
void GenerateAppendIndexBufferCS(uint3 id : SV_DispatchThreadID)
{
    if (any(id >= GridSize))
        return;
    // The cell's corners come from the sign words alone: no sample is read.
    uint c = McMarchingCubesConfiguration(McCellSigns(id));
    // A triangle's three edges come from one texel of the triangle table
    // (their numbers) rather than a texel an edge, and the row's first
    // empty texel ends it (no triangle joins edge 0 to itself twice), so
    // the triangle count is not fetched: CPU rasterisers run a loop's body
    // at least once, masked, and each fetch costs every lane of a vector,
    // so a vector of cells that crosses nothing pays one fetch.
    // (A row holds at most five triangles. The bound is not a constant, so
    // that the compiler keeps the loop rather than unrolling it into five
    // masked turns for every vector.)
    uint entries = VertexIndexBufferLength();
    uint rows = c != 0u && c != 255u ? 5u : 0u;
    [loop]
    for (uint t = 0u; t < rows; ++t) {
        uint3 edges = MarchingCubesLookupTexture.Load(int3(t, c, 0)).xyz;
        if (all(edges == 0u))
            break;
        uint v[3];
        bool complete = true;
        [unroll]
        for (uint e = 0u; e < 3u; ++e) {
            uint entry = McCell(id + McEdgePoint(edges[e])) * 3u + McEdgeAxis(edges[e]);
            v[e] = entry < entries ? VertexIndexBuffer[entry] : MC_NONE;
            complete = complete && v[e] != MC_NONE;
        }
        if (complete)
            McAppendTriangle(v[0], v[1], v[2]);
    }
}

// ---- indirect arguments

[numthreads(1, 1, 1)]
void GenerateAppendDispatchCallCS(uint3 id : SV_DispatchThreadID)
{
    if (any(id != 0u))
        return;
    uint vertices = min(AppendCountBuffer.Load(0), VertexCapacity);
    McWriteDispatch(0u, vertices);
    if (RWVertexCountBufferLength() > 0u)
        RWVertexCountBuffer[0] = vertices;
}

// The appended triangle count is clamped in place so that scale x count
// never passes the capacity; every later reader sees the clamped count.
[numthreads(1, 1, 1)]
void GenerateIndexDataDispatchCallCS(uint3 id : SV_DispatchThreadID)
{
    if (any(id != 0u))
        return;
    uint scale = max(TriangleCountScale, 1u);
    uint appended = min(RWTriangleCountBuffer.Load(0), TriangleCapacity / scale);
    RWTriangleCountBuffer.Store(0, appended);
    McWriteDispatch(0u, appended * scale);
    McWriteIndexedDraw(appended * scale);
}

[numthreads(1, 1, 1)]
void GenerateSubdividedIndexDataDispatchCallCS(uint3 id : SV_DispatchThreadID)
{
    if (any(id != 0u))
        return;
    uint scale = max(TriangleCountScale, 1u) * 4u;
    uint appended = min(RWTriangleCountBuffer.Load(0), TriangleCapacity / scale);
    RWTriangleCountBuffer.Store(0, appended);
    uint before = RWVertexCountBufferLength() > 0u ? RWVertexCountBuffer[0] : 0u;
    uint vertices = min(before + min(AppendCountBuffer.Load(0), VertexCapacity), VertexCapacity);
    McWriteDispatch(0u, appended * scale);
    McWriteDispatch(1u, vertices);
    McWriteIndexedDraw(appended * scale);
    if (RWVertexCountBufferLength() > 0u)
        RWVertexCountBuffer[0] = vertices;
}

// ---- colours and connectivity

[numthreads(64, 1, 1)]
void GenerateVertexColoursCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint v = McItem(group, thread);
    if (v >= McVertexCount() || v >= RWVertexColourBufferLength())
        return;
    float4 c = GridColourTarget.SampleLevel(McLinearClampSampler, VertexPositionBuffer[v].xyz, 0.0);
    RWVertexColourBuffer[v] = McPackColour(c);
}

[numthreads(64, 1, 1)]
void CountTrianglesPerVertexCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint t = McItem(group, thread);
    if (t >= McTriangleCount())
        return;
    uint3 v = McVertices(AppendIndexBuffer[t]);
    uint counts = RWVertexTriangleCountBufferLength();
    uint slots = RWVertexTriangleIndexBufferLength();
    [unroll]
    for (uint i = 0u; i < 3u; ++i) {
        if (v[i] >= counts)
            continue;
        uint k;
        InterlockedAdd(RWVertexTriangleCountBuffer[v[i]], 1u, k);
        if (k < 12u && v[i] * 12u + k < slots)
            RWVertexTriangleIndexBuffer[v[i] * 12u + k] = t;
    }
}

// The first min(count, 12) triangles recorded at a vertex.
uint McRecordedTriangles(uint v)
{
    uint n = v < VertexTriangleCountBufferLength() ? min(VertexTriangleCountBuffer[v], 12u) : 0u;
    return v * 12u + n <= VertexTriangleIndexBufferLength() ? n : 0u;
}

McTriangle McRecordedTriangle(uint v, uint k, out bool valid)
{
    uint t = VertexTriangleIndexBuffer[v * 12u + k];
    valid = t < AppendIndexBufferLength();
    return valid ? AppendIndexBuffer[t] : McMakeTriangle(0u, 0u, 0u);
}

[numthreads(64, 1, 1)]
void GenerateConnectedEdgesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint v = McItem(group, thread);
    uint vertices = VertexCountBufferLength() > 0u ? VertexCountBuffer[0] : 0u;
    if (v >= vertices || v * 16u + 15u >= RWConnectedVertexBufferLength())
        return;
    uint list[15];
    uint count = 0u;
    uint recorded = McRecordedTriangles(v);
    for (uint k = 0u; k < recorded; ++k) {
        bool valid;
        uint3 tri = McVertices(McRecordedTriangle(v, k, valid));
        if (!valid)
            continue;
        uint2 others = tri.x == v ? tri.yz : (tri.y == v ? tri.xz : tri.xy);
        for (uint o = 0u; o < 2u; ++o) {
            uint u = others[o];
            bool known = false;
            for (uint j = 0u; j < count; ++j)
                known = known || list[j] == u;
            if (!known && count < 15u)
                list[count++] = u;
        }
    }
    RWConnectedVertexBuffer[v * 16u] = count;
    for (uint j = 0u; j < 15u; ++j)
        RWConnectedVertexBuffer[v * 16u + 1u + j] = j < count ? list[j] : 0u;
}

// ---- surface nets


// The configuration of the cell at p: bit k for corner p + (k & 1, k >> 1 & 1, k >> 2 & 1).
uint McSurfaceNetConfiguration(uint3 local, out float s[8])
{
    uint c = 0u;
    [unroll]
    for (uint k = 0u; k < 8u; ++k) {
        s[k] = McTileSample(local, int3(k & 1u, (k >> 1) & 1u, (k >> 2) & 1u));
        if (s[k] < PotentialTarget)
            c |= 1u << k;
    }
    return c;
}

// The mean of the crossing points on the cell's crossed edges, in cell
// units; a crossing of (almost) equal samples is counted but adds nothing.
float3 McSurfaceNetMean(float s[8], uint c)
{
    uint mask = SurfaceNetEdgeLookupTable.Load(int3(c, 0, 0));
    uint count = 0u;
    float3 sum = float3(0.0, 0.0, 0.0);
    for (uint k = 0u; k < 12u; ++k) {
        if ((mask & (1u << k)) == 0u)
            continue;
        uint a = SurfaceNetCubeLookupTable.Load(int3(k * 2u, 0, 0)) & 7u;
        uint b = SurfaceNetCubeLookupTable.Load(int3(k * 2u + 1u, 0, 0)) & 7u;
        ++count;
        float da = s[a] - PotentialTarget, db = s[b] - PotentialTarget;
        float3 pa = float3(a & 1u, (a >> 1) & 1u, (a >> 2) & 1u);
        float3 pb = float3(b & 1u, (b >> 1) & 1u, (b >> 2) & 1u);
        if (abs(da - db) > 0.000001)
            sum += pa + (da / (da - db)) * (pb - pa);
    }
    return sum / float(max(count, 1u));
}

[numthreads(4, 4, 4)]
void GenerateSurfaceNetVerticesCS(uint3 id : SV_DispatchThreadID, uint3 group : SV_GroupID, uint3 local : SV_GroupThreadID,
                                      uint thread : SV_GroupIndex)
{
    McLoadTile(group, thread);
    if (any(id >= GridSize))
        return;
    float s[8];
    uint c = McSurfaceNetConfiguration(local, s);
    if (c == 0u || c == 255u)
        return;
    float3 mean = McSurfaceNetMean(s, c);
    uint v = RWVertexPositionBuffer.IncrementCounter();
    if (v >= RWVertexPositionBufferLength() || v >= RWVertexGridLookupBufferLength())
        return;
    RWVertexPositionBuffer[v] = float4((float3(id) + mean) * InvGridSize, float(c));
    RWVertexGridLookupBuffer[v] = uint2(id.x | (id.y << 16), id.z | ((c & 0x7Fu) << 16));
    uint cell = McCell(id);
    if (cell < RWVertexIndexBufferLength())
        RWVertexIndexBuffer[cell] = v;
}

uint3 McGridCell(uint v) { uint2 w = VertexGridLookupBuffer[v]; return uint3(w.x & 0xFFFFu, w.x >> 16, w.y & 0xFFFFu); }

// The vertex of a cell, MC_NONE outside the grid or for none.
uint McCellVertex(int3 p)
{
    if (any(p < 0) || any(uint3(p) >= GridSize))
        return MC_NONE;
    uint cell = McCell(uint3(p));
    uint v = cell < VertexIndexBufferLength() ? VertexIndexBuffer[cell] : MC_NONE;
    return v < VertexPositionBufferLength() ? v : MC_NONE;
}

// ---- octree lookups

// Cells per axis of the finest level.
uint McOctreeSize() { return OctreeBaseLevelSize << min(NumOctreeLevels, 8u); }

uint4 McOctreeRecord(uint r) { return r < OctreeBufferLength() ? OctreeBuffer[r] : uint4(0u, 0u, 0u, MC_NONE); }

uint McOctreeSlot(uint3 p, uint shift)
{
    return ((p.x >> shift) & 1u) + ((p.y >> shift) & 1u) * 2u + ((p.z >> shift) & 1u) * 4u;
}

// The level-0 record of a point in finest-grid units.
uint McOctreeRoot(uint3 p)
{
    uint L = NumOctreeLevels, base = OctreeBaseLevelSize;
    return (p.x >> L) + (p.y >> L) * base + (p.z >> L) * base * base;
}

// The distance of the deepest record holding p; 0 outside the grid.
float McOctreeSample(int3 q)
{
    uint size = McOctreeSize();
    if (any(uint3(q) >= size))
        return 0.0;
    uint3 p = uint3(q);
    uint L = NumOctreeLevels;
    uint4 record = McOctreeRecord(McOctreeRoot(p));
    for (uint l = 1u; l <= L && record.w != MC_NONE; ++l)
        record = McOctreeRecord(record.w + McOctreeSlot(p, L - l));
    return asfloat(record.z);
}

// The last-level record of a cell, MC_NONE when the octree stops above it.
uint McOctreeCell(int3 q)
{
    uint size = McOctreeSize();
    uint L = NumOctreeLevels;
    if (any(uint3(q) >= size) || L == 0u)
        return MC_NONE;
    uint3 p = uint3(q);
    uint index = McOctreeRoot(p);
    uint4 record = McOctreeRecord(index);
    for (uint l = 1u; l < L && record.w != MC_NONE; ++l) {
        index = record.w + McOctreeSlot(p, L - l);
        record = McOctreeRecord(index);
    }
    if (record.w == MC_NONE)
        return MC_NONE;
    index = record.w + McOctreeSlot(p, 0u);
    return index < OctreeBufferLength() ? index : MC_NONE;
}

uint McOctreeCellVertex(int3 q)
{
    uint r = McOctreeCell(q);
    uint v = r < VertexIndexBufferLength() ? VertexIndexBuffer[r] : MC_NONE;
    return v < VertexPositionBufferLength() ? v : MC_NONE;
}

uint4 McOctreeLevel() { return LevelIndexOffsetBufferLength() > 0u ? LevelIndexOffsetBuffer[0] : uint4(0u, 0u, 0u, 0u); }

// The vertex of a dense or octree cell, MC_NONE for none.
uint McNetCellVertex(int3 q, bool octree) { return octree ? McOctreeCellVertex(q) : McCellVertex(q); }

// Relaxation towards the face neighbours of the dense grid or the octree.
void McRelaxSurfaceNetVertex(uint v, bool octree)
{
    if (v >= McVertexCount() || v >= VertexGridLookupBufferLength() || v >= RWVertexPositionBufferLength())
        return;
    int3 cell = int3(McGridCell(v));
    float4 p = VertexPositionBuffer[v];
    float3 sum = float3(0.0, 0.0, 0.0);
    uint count = 0u;
    [unroll]
    for (uint k = 0u; k < 6u; ++k) {
        int3 d = int3(0, 0, 0);
        d[k >> 1] = (k & 1u) != 0u ? 1 : -1;
        uint u = McNetCellVertex(cell + d, octree);
        if (u != MC_NONE) {
            sum += VertexPositionBuffer[u].xyz;
            ++count;
        }
    }
    if (count > 0u)
        p.xyz += 0.75 * (sum / float(count) - p.xyz);
    RWVertexPositionBuffer[v] = p;
}

// The quads of the crossed edges leaving a vertex's corner 0.
void McJoinSurfaceNetVertex(uint v, bool octree)
{
    if (v >= McVertexCount() || v >= VertexGridLookupBufferLength())
        return;
    int3 a = int3(McGridCell(v));
    uint stored = (VertexGridLookupBuffer[v].y >> 16) & 0x7Fu;
    if (any(a <= 0))
        return;
    uint mask = SurfaceNetEdgeLookupTable.Load(int3(stored, 0, 0));
    bool inside = (stored & 1u) != 0u;
    [unroll]
    for (uint i = 0u; i < 3u; ++i) {
        if ((mask & (1u << i)) == 0u)
            continue;
        int3 dj = int3(0, 0, 0), dk = int3(0, 0, 0);
        dj[(i + 1u) % 3u] = 1;
        dk[(i + 2u) % 3u] = 1;
        uint qa = McNetCellVertex(a, octree), qb = McNetCellVertex(a - dj, octree);
        uint qc = McNetCellVertex(a - dj - dk, octree), qd = McNetCellVertex(a - dk, octree);
        if (qa == MC_NONE || qb == MC_NONE || qc == MC_NONE || qd == MC_NONE)
            continue;
        uint q1 = inside ? qd : qb, q3 = inside ? qb : qd;
        // (Q2, Q1, Q0) and (Q3, Q2, Q0) unless the potentials' winding is asked for.
        McAppendTriangle(qa, q1, qc);
        McAppendTriangle(qa, qc, q3);
    }
}

[numthreads(64, 1, 1)]
void SmoothSurfaceNetVerticesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    McRelaxSurfaceNetVertex(McItem(group, thread), false);
}

[numthreads(64, 1, 1)]
void SmoothSurfaceNetVerticesOctreeCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    McRelaxSurfaceNetVertex(McItem(group, thread), true);
}

[numthreads(64, 1, 1)]
void GenerateSurfaceNetIndicesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    McJoinSurfaceNetVertex(McItem(group, thread), false);
}

[numthreads(64, 1, 1)]
void GenerateSurfaceNetIndicesOctreeCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    McJoinSurfaceNetVertex(McItem(group, thread), true);
}

[numthreads(4, 4, 4)]
void GenerateSurfaceNetMasksCS(uint3 id : SV_DispatchThreadID, uint3 group : SV_GroupID, uint3 local : SV_GroupThreadID,
                                   uint thread : SV_GroupIndex)
{
    McLoadTile(group, thread);
    if (any(id >= GridSize))
        return;
    float s[8];
    uint c = McSurfaceNetConfiguration(local, s);
    uint cell = McCell(id);
    if (cell < RWSurfaceNetMaskBufferLength())
        RWSurfaceNetMaskBuffer[cell] = c;
}


// ---- surface nets over the octree's last level

[numthreads(64, 1, 1)]
void GenerateSurfaceNetVerticesOctreeCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint t = McItem(group, thread);
    uint4 level = McOctreeLevel();
    if (t >= level.y || NumOctreeLevels == 0u)
        return;
    uint r = level.x + t;
    if (r >= OctreeBufferLength())
        return;
    uint4 record = OctreeBuffer[r];
    int3 cell = int3(record.x & 0xFFFFu, record.x >> 16, record.y & 0xFFFFu);
    float s[8];
    uint c = 0u;
    [unroll]
    for (uint k = 0u; k < 8u; ++k) {
        s[k] = k == 0u ? asfloat(record.z) : McOctreeSample(cell + int3(k & 1u, (k >> 1) & 1u, (k >> 2) & 1u));
        if (s[k] < PotentialTarget)
            c |= 1u << k;
    }
    if (c == 0u || c == 255u)
        return;
    float3 mean = McSurfaceNetMean(s, c);
    uint v = RWVertexPositionBuffer.IncrementCounter();
    if (v >= RWVertexPositionBufferLength() || v >= RWVertexGridLookupBufferLength())
        return;
    RWVertexPositionBuffer[v] = float4((float3(cell) + mean) * InvGridSize, float(c));
    RWVertexGridLookupBuffer[v] = uint2(record.x, (record.y & 0xFFFFu) | ((c & 0x7Fu) << 16));
    if (r < RWVertexIndexBufferLength())
        RWVertexIndexBuffer[r] = v;
}

[numthreads(64, 1, 1)]
void GenerateVertexColoursOctreeCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint v = McItem(group, thread);
    uint vertices = VertexCountBufferLength() > 0u ? VertexCountBuffer[0] : 0u;
    if (v >= vertices || v >= VertexGridLookupBufferLength() || v >= RWVertexColourBufferLength())
        return;
    uint r = McOctreeCell(int3(McGridCell(v)));
    RWVertexColourBuffer[v] = r != MC_NONE ? OctreeBuffer[r].w : 0xFFFFFFFFu;
}

// ---- refinement

[numthreads(64, 1, 1)]
void SmoothVerticesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint v = McItem(group, thread);
    if (v >= McVertexCount() || v >= RWVertexPositionBufferLength())
        return;
    float4 p = VertexPositionBuffer[v];
    uint c = McNeighbourCount(v);
    float3 sum = 2.0 * p.xyz;
    for (uint k = 0u; k < c; ++k)
        sum += McPosition(ConnectedVertexBuffer[v * 16u + 1u + k]).xyz;
    float3 mean = sum / float(2u + c);
    RWVertexPositionBuffer[v] = float4(p.xyz + SmoothingWeight * (mean - p.xyz), 1.0);
}

float McLatticeValue(int m)
{
    uint n = uint(m);
    uint h = (n << 13) ^ n;
    return float((h * (h * h * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu);
}

[numthreads(64, 1, 1)]
void WeightCollapseVerticesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint v = McItem(group, thread);
    uint vertices = VertexCountBufferLength() > 0u ? VertexCountBuffer[0] : 0u;
    if (v >= vertices || v >= RWVertexPositionBufferLength())
        return;
    float4 p = RWVertexPositionBuffer[v];
    float3 x = p.xyz * CollapseEdgeNoiseScale;
    float3 i = floor(x);
    float3 f = x - i;
    float3 u = f * f * (3.0 - 2.0 * f);
    int m0 = int(i.x) + 57 * int(i.y) + 113 * int(i.z);
    float n000 = McLatticeValue(m0), n100 = McLatticeValue(m0 + 1), n010 = McLatticeValue(m0 + 57),
          n110 = McLatticeValue(m0 + 58), n001 = McLatticeValue(m0 + 113), n101 = McLatticeValue(m0 + 114),
          n011 = McLatticeValue(m0 + 170), n111 = McLatticeValue(m0 + 171);
    float n = lerp(lerp(lerp(n000, n100, u.x), lerp(n010, n110, u.x), u.y),
                   lerp(lerp(n001, n101, u.x), lerp(n011, n111, u.x), u.y), u.z);
    float w = saturate(1.0 - n / 1073741824.0);
    p.w = w * w;
    RWVertexPositionBuffer[v] = p;
}

[numthreads(64, 1, 1)]
void CollapseEdgesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint v = McItem(group, thread);
    if (v >= McVertexCount() || v >= RWVertexPositionBufferLength())
        return;
    float4 best = VertexPositionBuffer[v];
    uint c = McNeighbourCount(v);
    for (uint k = 0u; k < c; ++k) {
        float4 q = McPosition(ConnectedVertexBuffer[v * 16u + 1u + k]);
        if (!(q.w > 0.0 && q.w > best.w))
            continue;
        bool acceptable = true;
        for (uint j = 0u; j < c; ++j) {
            float3 d = McPosition(ConnectedVertexBuffer[v * 16u + 1u + j]).xyz - q.xyz;
            float length = sqrt(dot(d, d));
            if (length > 0.0) {
                float3 n = d / length;
                float limit = MaxEdgeLength * saturate(dot(abs(n * EdgeLengthWeightDirection), float3(1.0, 1.0, 1.0)));
                acceptable = acceptable && length <= limit;
            }
        }
        if (acceptable)
            best = q;
    }
    RWVertexPositionBuffer[v] = best;
}

[numthreads(64, 1, 1)]
void GenerateVertexNormalsCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint v = McItem(group, thread);
    if (v >= McVertexCount() || v >= RWVertexNormalBufferLength())
        return;
    float3 sum = float3(0.0, 0.0, 0.0);
    uint recorded = McRecordedTriangles(v);
    for (uint k = 0u; k < recorded; ++k) {
        bool valid;
        uint3 tri = McVertices(McRecordedTriangle(v, k, valid));
        if (!valid)
            continue;
        float3 a = McPosition(tri.x).xyz, b = McPosition(tri.y).xyz, c = McPosition(tri.z).xyz;
        float3 n = cross(b - a, c - a);
        if (abs(n.x) + abs(n.y) + abs(n.z) <= 0.0000001)
            continue;
        sum += normalize(cross(normalize(b - a), normalize(c - a)));
    }
    if (UsePotentials != 0u)
        sum = -sum;
    float length = sqrt(dot(sum, sum));
    RWVertexNormalBuffer[v] = float4(length > 0.0 ? sum / length : float3(0.0, 0.0, 0.0), 0.0);
}

[numthreads(64, 1, 1)]
void SubdivideCopyVerticesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint v = McItem(group, thread);
    if (v >= McVertexCount() || v >= RWVertexPositionBufferLength())
        return;
    RWVertexPositionBuffer[v] = VertexPositionBuffer[v];
}

[numthreads(64, 1, 1)]
void SubdivideEdgesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint v = McItem(group, thread);
    uint vertices = McVertexCount();
    if (v >= vertices)
        return;
    uint c = McNeighbourCount(v);
    uint words = RWEdgeIndexBufferLength();
    float3 p = VertexPositionBuffer[v].xyz;
    for (uint k = 1u; k <= c; ++k) {
        uint u = ConnectedVertexBuffer[v * 16u + k];
        uint index = 0u;
        if (v < u && u < vertices && v * 16u + k < words) {
            uint slot = RWVertexPositionBuffer.IncrementCounter();
            if (vertices + slot < RWVertexPositionBufferLength()) {
                index = vertices + slot;
                RWVertexPositionBuffer[index] = float4(0.5 * (p + VertexPositionBuffer[u].xyz), 1.0);
            }
        }
        if (v * 16u + k < words)
            RWEdgeIndexBuffer[v * 16u + k] = index;
    }
}

// The midpoint of edge (x, y): recorded under the lower vertex; an edge
// without one keeps its lower vertex, so its child triangles stay in the
// mesh and only lose that split.
uint McMidpoint(uint x, uint y)
{
    uint low = min(x, y), high = max(x, y);
    uint c = McNeighbourCount(low);
    for (uint k = 1u; k <= c; ++k) {
        if (ConnectedVertexBuffer[low * 16u + k] != high)
            continue;
        uint m = low * 16u + k < EdgeIndexBufferLength() ? EdgeIndexBuffer[low * 16u + k] : 0u;
        return m != 0u ? m : low;
    }
    return low;
}

[numthreads(64, 1, 1)]
void SubdivideTrianglesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint t = McItem(group, thread);
    if (t >= McTriangleCount() || t * 4u + 3u >= RWTriangleIndexBufferLength())
        return;
    uint3 v = McVertices(AppendIndexBuffer[t]);
    uint ab = McMidpoint(v.x, v.y), bc = McMidpoint(v.y, v.z), ca = McMidpoint(v.z, v.x);
    RWTriangleIndexBuffer[t * 4u] = McMakeTriangle(ca, v.x, ab);
    RWTriangleIndexBuffer[t * 4u + 1u] = McMakeTriangle(ab, v.y, bc);
    RWTriangleIndexBuffer[t * 4u + 2u] = McMakeTriangle(bc, v.z, ca);
    RWTriangleIndexBuffer[t * 4u + 3u] = McMakeTriangle(ab, bc, ca);
}

// The morph target's values times this are distances in its 0-1 coordinates.
float SdfDistanceScale : SDFDISTANCESCALE;

float McSdfSample(float3 s)
{
    return SdfTexture.SampleLevel(McLinearClampSampler, float3(s.x, 1.0 - s.y, s.z), 0.0) * SdfDistanceScale;
}

[numthreads(64, 1, 1)]
void MorphToSdfCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint v = McItem(group, thread);
    uint vertices = VertexCountBufferLength() > 0u ? VertexCountBuffer[0] : 0u;
    if (v >= vertices || v >= RWVertexPositionBufferLength())
        return;
    float4 p = RWVertexPositionBuffer[v];
    float3 s = saturate(mul(float4(p.xyz, 1.0), LocalToSdfTransform).xyz);
    const float h = 0.015625;
    float3 g = float3(SdfTexture.SampleLevel(McLinearClampSampler, float3(s.x + h, 1.0 - s.y, s.z), 0.0)
                              - SdfTexture.SampleLevel(McLinearClampSampler, float3(s.x - h, 1.0 - s.y, s.z), 0.0),
                      SdfTexture.SampleLevel(McLinearClampSampler, float3(s.x, 1.0 - s.y + h, s.z), 0.0)
                              - SdfTexture.SampleLevel(McLinearClampSampler, float3(s.x, 1.0 - s.y - h, s.z), 0.0),
                      SdfTexture.SampleLevel(McLinearClampSampler, float3(s.x, 1.0 - s.y, s.z + h), 0.0)
                              - SdfTexture.SampleLevel(McLinearClampSampler, float3(s.x, 1.0 - s.y, s.z - h), 0.0));
    float length = sqrt(dot(g, g));
    float3 dir = length > 0.0 ? g / length : float3(0.0, 0.0, 0.0);
    dir.xz = -dir.xz;
    float3 q = s;
    for (uint i = 0u; i < 20u; ++i)
        q += dir * McSdfSample(q) * 0.5;
    float3 target = mul(float4(q, 1.0), SdfToLocalTransform).xyz;
    p.xyz += (target - p.xyz) * 0.2;
    RWVertexPositionBuffer[v] = p;
}

// ---- output and capture

[numthreads(64, 1, 1)]
void CopyToIndexBufferCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint t = McItem(group, thread);
    uint bytes;
    RWIndexBuffer.GetDimensions(bytes);
    if (t >= McTriangleCount() || t * 12u + 12u > bytes)
        return;
    RWIndexBuffer.Store3(t * 12u, McVertices(AppendIndexBuffer[t]));
}

uint McDestVertexCount() { return DestVertexCountBufferLength() > 0u ? DestVertexCountBuffer[0] : 0u; }

[numthreads(64, 1, 1)]
void CaptureVerticesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint v = McItem(group, thread);
    if (v >= McVertexCount())
        return;
    uint d = McDestVertexCount() + v;
    if (d < RWVertexPositionBufferLength())
        RWVertexPositionBuffer[d] = VertexPositionBuffer[v];
    if (d < RWVertexNormalBufferLength())
        RWVertexNormalBuffer[d] = v < VertexNormalBufferLength() ? VertexNormalBuffer[v] : float4(0.0, 0.0, 0.0, 0.0);
    if (d < RWVertexColourBufferLength())
        RWVertexColourBuffer[d] = v < VertexColourBufferLength() ? VertexColourBuffer[v] : 0xFFFFFFFFu;
}

[numthreads(64, 1, 1)]
void CaptureTrianglesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint t = McItem(group, thread);
    if (t >= McTriangleCount())
        return;
    uint d = DestTriangleCountBuffer.Load(0) + t;
    uint bytes;
    RWIndexBuffer.GetDimensions(bytes);
    if (d >= bytes / 12u)
        return;
    uint base = McDestVertexCount();
    RWIndexBuffer.Store3(d * 12u, McVertices(AppendIndexBuffer[t]) + base);
}

[numthreads(1, 1, 1)]
void UpdateCapturedGeometryCountsCS(uint3 id : SV_DispatchThreadID)
{
    if (any(id != 0u))
        return;
    // The destination's counts never pass its capacities.
    uint triangles = min(RWTriangleCountBuffer.Load(0) + McTriangleCount(), TriangleCapacity);
    RWTriangleCountBuffer.Store(0, triangles);
    if (RWVertexCountBufferLength() > 0u)
        RWVertexCountBuffer[0] = min(RWVertexCountBuffer[0] + McVertexCount(), VertexCapacity);
}

// ---- scene triangles for ray tracing

float4 McUnpackColour(uint c) { return float4(c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu, c >> 24) / 255.0; }

[numthreads(64, 1, 1)]
void CopyTriangleOctreeGeometryCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint t = McItem(group, thread);
    uint captured, stride;
    RWSceneTriangleBuffer.GetDimensions(captured, stride);
    if (t >= McTriangleCount() || SceneTriangleIndexOffset + t >= captured)
        return;
    uint3 v = McVertices(AppendIndexBuffer[t]);
    float3 p[3], n[3];
    float4 c[3];
    [unroll]
    for (uint k = 0u; k < 3u; ++k) {
        p[k] = mul(float4(McPosition(v[k]).xyz, 1.0), WorldViewProjection).xyz;
        float3 normal = NormalSmoothing <= 0.0001 || v[k] >= VertexNormalBufferLength()
                                ? float3(0.0, 1.0, 0.0)
                                : VertexNormalBuffer[v[k]].xyz;
        normal = mul(normal, (float3x3)WorldViewProjection);
        float length = sqrt(dot(normal, normal));
        n[k] = length > 0.0 ? normal / length : float3(0.0, 1.0, 0.0);
        c[k] = McUnpackColour(v[k] < VertexColourBufferLength() ? VertexColourBuffer[v[k]] : 0xFFFFFFFFu);
    }
    TriangleData record = CaptureTriangle(p[0], p[1], p[2], n[0], n[1], n[2], float2(0.0, 0.0), float2(0.0, 0.0),
                                          float2(0.0, 0.0), c[0], c[1], c[2], true, saturate(NormalSmoothing), 0u, t);
    WriteCapturedTriangle(t, record);
}

#define MC_COMPUTE(Name) technique11 Name { pass p0 { SetComputeShader(CompileShader(cs_5_0, Name##CS())); } }

MC_COMPUTE(GenerateGridSigns)
MC_COMPUTE(GenerateVerticesCounter)
MC_COMPUTE(GenerateAppendIndexBuffer)
MC_COMPUTE(GenerateVertexColours)
MC_COMPUTE(CountTrianglesPerVertex)
MC_COMPUTE(GenerateConnectedEdges)
MC_COMPUTE(GenerateAppendDispatchCall)
MC_COMPUTE(GenerateIndexDataDispatchCall)
MC_COMPUTE(GenerateSubdividedIndexDataDispatchCall)
MC_COMPUTE(GenerateSurfaceNetVertices)
MC_COMPUTE(SmoothSurfaceNetVertices)
MC_COMPUTE(GenerateSurfaceNetIndices)
MC_COMPUTE(GenerateSurfaceNetMasks)
MC_COMPUTE(GenerateSurfaceNetVerticesOctree)
MC_COMPUTE(SmoothSurfaceNetVerticesOctree)
MC_COMPUTE(GenerateSurfaceNetIndicesOctree)
MC_COMPUTE(GenerateVertexColoursOctree)
MC_COMPUTE(SmoothVertices)
MC_COMPUTE(WeightCollapseVertices)
MC_COMPUTE(CollapseEdges)
MC_COMPUTE(GenerateVertexNormals)
MC_COMPUTE(SubdivideCopyVertices)
MC_COMPUTE(SubdivideEdges)
MC_COMPUTE(SubdivideTriangles)
MC_COMPUTE(MorphToSdf)
MC_COMPUTE(CopyToIndexBuffer)
MC_COMPUTE(CaptureVertices)
MC_COMPUTE(CaptureTriangles)
MC_COMPUTE(UpdateCapturedGeometryCounts)
MC_COMPUTE(CopyTriangleOctreeGeometry)
