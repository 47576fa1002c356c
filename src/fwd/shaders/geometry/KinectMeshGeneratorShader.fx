// The depth-image mesh generator: a depth camera's picture (or a
// brightness image, or a geometry image of stored positions) becomes a
// triangle mesh entirely on the GPU, and the mesh modifiers reshape it.
//
// Conventions. "None" is 0xFFFFFFFF. A face record holds four vertex
// indices (a, b, c, d); a triangle has d = none; a cleared record is none
// four times. On the image grid a cell's corners are a = (x, y),
// b = (x + 1, y), c = (x + 1, y + 1), d = (x, y + 1), found through the
// index map (entry row x width + column). Vertex colours are packed words
// (red in the lowest byte). The fourth word of a position is 1 for a
// generated vertex and 0 for one pinned at the mesh's border.
//
// Every count comes from the GPU: a per-element thread compares its index
// with the count record (VERTEXCOUNTBUFFER, FACECOUNTBUFFER) clamped to the
// buffer's own size, and every append or indexed write is bounded by the
// buffer it writes, so that a counter running past a capacity only drops
// what does not fit.
#include "VertexColourWords.fxh"

#define KM_NONE 0xFFFFFFFFu
#define KM_DEPTH_UNITS 20.479376
#define KM_HALF_WIDTH 9.256215
#define KM_HALF_HEIGHT 6.942161
#define KM_MAX_EDGES_PER_VERTEX 64u

struct KmFloat4 { float4 v; };
struct KmUint { uint v; };
struct KmUint4 { uint4 v; };

// ---- variables
float MeshResolutionScale : MESHRESOLUTIONSCALE;
float PivotDistance : PIVOTDISTANCE;
float MaxEdgeLength : MAXEDGELENGTH;
float VertexRandomisation : VERTEXRANDOMISATION;
float ConstantColourAmount : CONSTANTCOLOURAMOUNT;
float ExtrudeDistance : EXTRUDEDISTANCE;
float MinExtrudePolyArea : MINEXTRUDEPOLYAREA;
float ZOffset : ZOFFSET;
float ProjectImageAlpha : PROJECTIMAGEALPHA;
float FadeOutRate : FADEOUTRATE;
float CurrentTime : CURRENTTIME;
int UseMaskTexture : USEMASKTEXTURE;
int FlatDepth : FLATDEPTH;
int InvertMask : INVERTMASK;
int FilterDepthsEnabled : FILTERDEPTHSENABLED;
int ProjectImageBlendMode : PROJECTIMAGEBLENDMODE;
uint ImageWidth : IMAGEWIDTH;
uint ImageHeight : IMAGEHEIGHT;
uint ExtrudePoints : EXTRUDEPOINTS;
float4 ConstantColour : CONSTANTCOLOUR;
float4 ExtrudeColour : EXTRUDECOLOUR;
float4x4 World : WORLD;
float4x4 ExtrudeTransform : EXTRUDETRANSFORM;
float4x4 ProjectImageTransform : PROJECTIMAGETRANSFORM;
float4x4 ProjectImageInverseTransform : PROJECTIMAGEINVERSETRANSFORM;
float4x4 ImageTextureTransform : IMAGETEXTURETRANSFORM;

Texture2D ImageTexture : IMAGETEXTURE;
Texture2D MaskTexture : MASKTEXTURE;
Texture2D DepthImageTexture : DEPTHIMAGETEXTURE;
Texture2D FakeDepthTexture : FAKEDEPTHTEXTURE;
Texture2D GeometryTexture : GEOMETRYTEXTURE;
Texture2D ProjectImage : PROJECTIMAGE;

SamplerState KmLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState KmPointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState KmLinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };

// ---- buffers
RWStructuredBuffer<KmFloat4> RWPositions : RWPOSITIONBUFFER;
StructuredBuffer<float4> Positions : POSITIONBUFFER;
RWStructuredBuffer<float4> RWUvs : RWUVBUFFER;
StructuredBuffer<float4> Uvs : UVBUFFER;
RWStructuredBuffer<uint> RWColours : RWCOLOURBUFFER;
StructuredBuffer<uint> Colours : MESHCOLOURBUFFER;
RWStructuredBuffer<KmUint> RWIndexMap : RWINDEXMAPBUFFER;
StructuredBuffer<uint> IndexMap : INDEXMAPBUFFER;
RWStructuredBuffer<KmUint4> RWFaces : RWINDEXBUFFER;
StructuredBuffer<uint4> Faces : MESHINDEXBUFFER;
RWStructuredBuffer<uint4> RWMeshFaces : RWMESHINDEXBUFFER;
RWStructuredBuffer<uint> RWCount : RWCOUNTBUFFER;
StructuredBuffer<uint> CountIn : COUNTBUFFER;
StructuredBuffer<uint> VertexOffset : VERTEXOFFSETBUFFER;
StructuredBuffer<uint> VertexCountIn : VERTEXCOUNTBUFFER;
StructuredBuffer<uint> FaceCountIn : FACECOUNTBUFFER;
RWStructuredBuffer<uint> RWEdgeCounters : RWEDGECOUNTERBUFFER;
StructuredBuffer<uint> EdgeCounters : EDGECOUNTERBUFFER;
RWStructuredBuffer<uint2> RWEdgeHeads : RWEDGEOFFSETCOUNTBUFFER;
StructuredBuffer<uint2> EdgeHeads : EDGEOFFSETCOUNTBUFFER;
RWStructuredBuffer<uint2> RWEdges : RWEDGEBUFFER;
StructuredBuffer<uint2> Edges : EDGEBUFFER;
RWStructuredBuffer<float4> RWNormals : RWNORMALBUFFER;
RWStructuredBuffer<uint> RWUsed : RWUSEDVERTEXBUFFER;
StructuredBuffer<uint> Used : USEDVERTEXBUFFER;
RWStructuredBuffer<uint> RWRenderIndices : RWRENDERINDEXSTRUCTUREDBUFFER;
RWStructuredBuffer<uint> RWLineIndices : RWLINEINDEXBUFFER;
RWStructuredBuffer<uint> RWLineCount : RWLINECOUNTBUFFER;
RWStructuredBuffer<uint2> RWPolygons : RWPOLYGONOFFSETCOUNTBUFFER;
RWStructuredBuffer<uint> RWPolygonIndices : RWPOLYGONINDEXBUFFER;

// ---- helpers

// The element count of a buffer (0 when unbound).
#define KM_SIZE_OF(Name, Buffer) uint Name() { uint n, s; Buffer.GetDimensions(n, s); return n; }
KM_SIZE_OF(KmSizePositions, Positions)
KM_SIZE_OF(KmSizeColours, Colours)
KM_SIZE_OF(KmSizeIndexMap, IndexMap)
KM_SIZE_OF(KmSizeUsed, Used)
KM_SIZE_OF(KmSizeEdgeCounters, EdgeCounters)
KM_SIZE_OF(KmSizeFaces, Faces)
KM_SIZE_OF(KmSizeRWPositions, RWPositions)
KM_SIZE_OF(KmSizeRWFaces, RWFaces)
KM_SIZE_OF(KmSizeRWIndexMap, RWIndexMap)

// The first word of a count record, 0 for an unbound one.
#define KM_FIRST_OF(Name, Buffer) uint Name() { uint n, s; Buffer.GetDimensions(n, s); return n > 0 ? Buffer[0] : 0u; }
KM_FIRST_OF(KmCountIn, CountIn)
KM_FIRST_OF(KmVertexOffset, VertexOffset)
KM_FIRST_OF(KmVertexCountRecord, VertexCountIn)
KM_FIRST_OF(KmFaceCountRecord, FaceCountIn)
// Vertices and faces of the current mesh, each within its buffer.
uint KmVertexCount() { return min(KmVertexCountRecord(), KmSizePositions()); }
uint KmFaceCount() { return min(KmFaceCountRecord(), KmSizeFaces()); }

bool KmPresent(uint i) { return i != KM_NONE; }
bool KmFaceEmpty(uint4 f) { return f.x == KM_NONE && f.y == KM_NONE && f.z == KM_NONE && f.w == KM_NONE; }

float4 KmPosition(uint i)
{
    const uint n = KmSizePositions();
    return n > 0 ? Positions[min(i, n - 1)] : float4(0, 0, 0, 0);
}
float2 KmUv(uint i)
{
    uint n, s;
    Uvs.GetDimensions(n, s);
    return n > 0 ? Uvs[min(i, n - 1)].xy : float2(0, 0);
}
uint KmColour(uint i)
{
    const uint n = KmSizeColours();
    return n > 0 ? Colours[min(i, n - 1)] : 0u;
}
uint KmMapEntry(int e)
{
    const uint n = KmSizeIndexMap();
    return (e >= 0 && uint(e) < n) ? IndexMap[e] : KM_NONE;
}

// Integer hash on 32-bit integers with wrapping arithmetic; the signed form
// lies in [-1, 1).
uint KmHash(int n)
{
    n = (n << 13) ^ n;
    return uint((n * (n * n * 15731 + 789221) + 1376312589) & 0x7FFFFFFF);
}
float KmSignedHash(int n) { return float(KmHash(n)) * 9.313226e-10 - 1.0; }

float KmSmooth(float t) { return t * t * (3.0 - 2.0 * t); }

// Value noise over the lattice hash: the corners of the cell of (x, y) on
// lattice plane `plane` and plane + 1, blended along x, y, then z by the
// smooth weights of the fractions (z weighted by `fz`).
float KmValueNoise(float x, float y, int plane, float fz)
{
    const int X = int(floor(x)), Y = int(floor(y));
    const float fx = KmSmooth(x - floor(x)), fy = KmSmooth(y - floor(y)), wz = KmSmooth(fz);
    const int m = X + 57 * Y + 113 * plane;
    const float a = lerp(lerp(float(KmHash(m)), float(KmHash(m + 1)), fx),
                         lerp(float(KmHash(m + 57)), float(KmHash(m + 58)), fx), fy);
    const float b = lerp(lerp(float(KmHash(m + 113)), float(KmHash(m + 114)), fx),
                         lerp(float(KmHash(m + 170)), float(KmHash(m + 171)), fx), fy);
    return lerp(a, b, wz);
}
float KmSelector(float v) { return 1.0 - v * 9.3132257e-10; }

// The brightness of the projected picture over a point of the node's space.
float KmProjectedBrightness(float3 p, float third)
{
    const float4 world = mul(float4(p, 1.0), World);
    const float4 q = mul(world, ProjectImageInverseTransform);
    const float4 c = ProjectImage.SampleLevel(KmLinearWrap, float2(0.5 * q.x + 0.5, 0.5 - 0.5 * q.y), 0);
    return c.a * (c.r + c.g + c.b) * third;
}

// The depth camera's optics: a depth (1.0 = 20.479376 units) seen at a
// normalised grid position.
float3 KmCameraPoint(float2 g, float depth)
{
    return float3(-(2.0 * g.x - 1.0) * depth * KM_HALF_WIDTH, (1.0 - 2.0 * g.y) * depth * KM_HALF_HEIGHT,
                  depth * KM_DEPTH_UNITS - PivotDistance);
}

// Writes vertex k of a grid cell's entry (taking a new index when k is
// none); false when no slot is left.
bool KmWriteVertex(uint entry, uint k, float4 position, float2 uv, uint colour)
{
    if (!KmPresent(k)) {
        k = RWPositions.IncrementCounter();
        if (k >= KmSizeRWPositions()) return false;
    }
    RWPositions[k].v = position;
    uint n, s;
    RWUvs.GetDimensions(n, s);
    if (k < n) RWUvs[k] = float4(uv, 0, 0);
    RWColours.GetDimensions(n, s);
    if (k < n) RWColours[k] = colour;
    if (entry < KmSizeRWIndexMap()) RWIndexMap[entry].v = k;
    return true;
}

// The entry's vertex unless a nearer one is there: returns false (stop)
// when the existing vertex's z is smaller than the new z.
bool KmNearerWins(uint entry, float z, out uint k)
{
    k = entry < KmSizeRWIndexMap() ? RWIndexMap[entry].v : KM_NONE;
    if (k >= KmSizeRWPositions()) {
        k = KM_NONE;
        return true;
    }
    return !(RWPositions[k].v.z < z);
}

// ---- vertex generation (8 x 8 threads, one per grid cell)

float KmDepthAt(float2 t) { return DepthImageTexture.SampleLevel(KmPointClamp, t, 0).r; }

[numthreads(8, 8, 1)]
void GenerateVerticesKinectCS(uint3 id : SV_DispatchThreadID)
{
    const float W = float(ImageWidth), H = float(ImageHeight);
    const uint i = uint(float(id.x) * MeshResolutionScale), j = uint(float(id.y) * MeshResolutionScale);
    const float2 g = float2(float(i) / W, float(j) / H);
    const float2 t = 0.5 * mul(float4(2.0 * g.x - 1.0, 2.0 * g.y - 1.0, 0.0, 1.0), ImageTextureTransform).xy + 0.5;

    float v;
    if (UseMaskTexture != 0) {
        v = MaskTexture.SampleLevel(KmLinearClamp, t, 0).r;
    } else {
        const float2 o[7] = {float2(0, 0), float2(1, 0), float2(0, 1), float2(1, 1), float2(-1, -1), float2(0, -1),
                             float2(-1, 0)};
        v = 1.0;
        [unroll] for (int s = 0; s < 7; ++s)
            v = min(v, ImageTexture.SampleLevel(KmPointClamp, t + o[s] / float2(W, H), 0).a);
    }
    if (t.x < 0.0 || t.x > 1.0 || t.y < 0.0 || t.y > 1.0) v = 0.0;

    float depth = KmDepthAt(t);
    if (FilterDepthsEnabled != 0) {
        float m = depth, M = depth;
        for (int l = -3; l <= 3; ++l)
            for (int k = -3; k <= 3; ++k) {
                const float d = DepthImageTexture.SampleLevel(KmLinearClamp, t + float2(k, l) / float2(W, H), 0).r;
                m = min(m, d);
                M = max(M, d);
            }
        depth = v > 0.005 ? m : max(depth, 0.5 * (m + M));
    }
    const float D = InvertMask != 0 ? 0.6 : depth;
    float4 p = float4(KmCameraPoint(g, D), 1.0);
    p.x += 0.1 * VertexRandomisation * KmSignedHash(int((j << 11) + i));
    p.y += 0.1 * VertexRandomisation * KmSignedHash(int((i << 11) + j + 13));
    if (FlatDepth != 0) p.z *= 0.02;

    const uint entry = id.y * ImageWidth + id.x;
    uint k;
    if (!KmNearerWins(entry, p.z, k)) return;
    float valid = depth < 0.0001 ? 0.0 : v;
    if (InvertMask != 0) valid = 1.0 - valid;
    if (!(valid > 0.8) || i >= ImageWidth || j >= ImageHeight) return;
    const float3 rgb = ImageTexture.SampleLevel(KmLinearClamp, t, 0).rgb;
    const float4 colour = float4(saturate(rgb + ConstantColourAmount * (ConstantColour.rgb - rgb)), saturate(0.5 * valid));
    KmWriteVertex(entry, k, p, g, PackVertexColour(colour));
}

[numthreads(8, 8, 1)]
void GenerateVertices2DCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h;
    ImageTexture.GetDimensions(w, h);
    if (w == 0 || h == 0) { w = 640; h = 480; }
    const uint i = uint(float(id.x) * MeshResolutionScale), j = uint(float(id.y) * MeshResolutionScale);
    const float2 g = float2(float(i) / float(w), float(j) / float(h));
    uint mw, mh;
    MaskTexture.GetDimensions(mw, mh);
    const bool valid = mw > 0 && mh > 0 && MaskTexture.Load(int3(min(i, mw - 1), min(j, mh - 1), 0)).r > 0.1;
    const float f = FakeDepthTexture.SampleLevel(KmLinearClamp, g, 0).r;
    const float4 p = float4((2.0 * g.x - 1.0) * 10.0, (1.0 - 2.0 * g.y) * 10.0, 10.0 - 4.0 * f, 1.0);
    const uint entry = id.y * w + id.x;
    uint k;
    if (!KmNearerWins(entry, p.z, k)) return;
    if (i >= w || j >= h || !valid) return;
    const float3 rgb = ImageTexture.Load(int3(i, j, 0)).rgb;
    const float4 colour = float4(saturate(lerp(rgb, ConstantColour.rgb, ConstantColourAmount)), 0.5);
    KmWriteVertex(entry, k, p, g, PackVertexColour(colour));
}

// A float stored over the four channels of a texel, alpha the lowest byte.
float KmTexelFloat(uint x, uint y)
{
    const uint4 b = uint4(round(saturate(GeometryTexture.Load(int3(x, y, 0))) * 255.0));
    return asfloat(b.a | (b.r << 8) | (b.g << 16) | (b.b << 24));
}

[numthreads(8, 8, 1)]
void GenerateVerticesGeometryImageCS(uint3 id : SV_DispatchThreadID)
{
    const uint x = id.x, y = id.y, W = ImageWidth, H = ImageHeight;
    if (x >= W || y >= H) return;
    const uint row = 3 * (H - 1 - y);
    const float X = KmTexelFloat(x, row + 2), Y = KmTexelFloat(x, row + 1), Z = KmTexelFloat(x, row);
    if (!(abs(X) < 4000.0 && abs(Y) < 4000.0 && abs(Z) < 4000.0)) return;
    const float4 p = float4(X + 0.1 * VertexRandomisation * KmSignedHash(int((y << 11) + x)),
                            Y + 0.1 * VertexRandomisation * KmSignedHash(int((x << 11) + y + 13)), Z, 1.0);
    const float3 rgb = saturate(lerp(float3(1, 1, 1), ConstantColour.rgb, ConstantColourAmount));
    const uint colour = (PackVertexColour(float4(rgb, 0.0)) & 0x00FFFFFFu) | (127u << 24);
    KmWriteVertex(y * W + x, KM_NONE, p, float2(float(x) / float(W), float(y) / float(H)), colour);
}

// Vertices at the border of the mesh (a neighbour cell without a vertex)
// are pinned: collapses never absorb them. Every cell of the grid is
// looked at, the last row and column too; a neighbour beyond the grid's
// edge counts as present (rows do not wrap into each other).
[numthreads(8, 8, 1)]
void PinVerticesCS(uint3 id : SV_DispatchThreadID)
{
    const uint W = ImageWidth;
    if (id.x >= ImageWidth || id.y >= ImageHeight) return;
    const int e = int(id.y * W + id.x);
    const uint k = KmMapEntry(e);
    if (!KmPresent(k) || k >= KmSizeRWPositions()) return;
    bool edge = false;
    const int n[4] = {e - 1, e + 1, e - int(W), e + int(W)};
    const bool inside[4] = {id.x > 0, id.x + 1 < ImageWidth, id.y > 0, id.y + 1 < ImageHeight};
    [unroll] for (int s = 0; s < 4; ++s)
        if (inside[s] && !KmPresent(KmMapEntry(n[s]))) edge = true;
    if (edge) RWPositions[k].v.w = 0.0;
}

float KmCornerAlpha(uint k) { return KmPresent(k) ? float(KmColour(k) >> 24) / 255.0 : 0.0; }

bool KmUsable(uint p, uint q)
{
    return KmPresent(p) && KmPresent(q) && distance(KmPosition(p).xyz, KmPosition(q).xyz) < MaxEdgeLength;
}

void KmAppendFace(uint4 f)
{
    const uint slot = RWFaces.IncrementCounter();
    if (slot < KmSizeRWFaces()) RWFaces[slot].v = f;
}

[numthreads(8, 8, 1)]
void GenerateIndicesCS(uint3 id : SV_DispatchThreadID)
{
    const int W = int(ImageWidth);
    if (id.x + 1 >= ImageWidth || id.y + 1 >= ImageHeight) return;
    const int e = int(id.y) * W + int(id.x);
    const uint a = KmMapEntry(e), b = KmMapEntry(e + 1), c = KmMapEntry(e + W + 1), d = KmMapEntry(e + W);
    if (!(KmCornerAlpha(a) > 0.0 || KmCornerAlpha(b) > 0.0 || KmCornerAlpha(c) > 0.0 || KmCornerAlpha(d) > 0.0))
        return;
    const bool ab = KmUsable(a, b), bc = KmUsable(b, c), cd = KmUsable(c, d), da = KmUsable(d, a);
    if (ab && bc && cd && da)
        KmAppendFace(uint4(a, b, c, d));
    else if (da && ab)
        KmAppendFace(uint4(a, b, d, KM_NONE));
    else if (ab && bc)
        KmAppendFace(uint4(a, b, c, KM_NONE));
    else if (cd && da)
        KmAppendFace(uint4(a, c, d, KM_NONE));
}

// ---- per-vertex and per-face passes (64 threads)

// Reservations of a group of 64 threads in one shared count: each thread
// takes its place inside the group's block, then one thread reserves the
// whole block with a single atomic on the count record, so that the count
// sees one atomic a group instead of one a thread. KmGroupReserve must be
// reached by every thread of the group (it holds barriers); a thread
// asking for nothing passes 0. The first returns the thread's first entry.
groupshared uint KmGroupCount[2];
groupshared uint KmGroupBase[2];

void KmGroupBegin(uint thread)
{
    if (thread < 2) KmGroupCount[thread] = 0;
    GroupMemoryBarrierWithGroupSync();
}

void KmBoundedAdd(uint v, uint amount, out uint previous)
{
    uint n, s;
    RWEdgeCounters.GetDimensions(n, s);
    previous = 0;
    if (v < n) InterlockedAdd(RWEdgeCounters[v], amount, previous);
}

uint4 KmFace(uint f) { return f < KmSizeFaces() ? Faces[f] : uint4(KM_NONE, KM_NONE, KM_NONE, KM_NONE); }

[numthreads(64, 1, 1)]
void CountFaceEdgesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= KmFaceCount()) return;
    const uint4 f = Faces[id.x];
    if (KmFaceEmpty(f)) return;
    uint previous;
    KmBoundedAdd(f.x, 2, previous);
    KmBoundedAdd(f.y, 2, previous);
    KmBoundedAdd(f.z, 2, previous);
    if (KmPresent(f.w)) KmBoundedAdd(f.w, 2, previous);
}

[numthreads(64, 1, 1)]
void GenerateEdgeOffsetsCS(uint3 id : SV_DispatchThreadID, uint3 thread : SV_GroupThreadID)
{
    KmGroupBegin(thread.x);
    uint n, s;
    RWEdgeHeads.GetDimensions(n, s);
    const bool inside = id.x < KmVertexCount() && id.x < n;
    const uint count = inside && id.x < KmSizeEdgeCounters() ? EdgeCounters[id.x] : 0u;
    uint local;
    InterlockedAdd(KmGroupCount[0], count, local);
    GroupMemoryBarrierWithGroupSync();
    if (thread.x == 0) InterlockedAdd(RWEdgeCounters[0], KmGroupCount[0], KmGroupBase[0]);
    GroupMemoryBarrierWithGroupSync();
    if (inside) RWEdgeHeads[id.x] = uint2(count, KmGroupBase[0] + local);
}

uint2 KmHead(uint v)
{
    uint n, s;
    EdgeHeads.GetDimensions(n, s);
    return v < n ? EdgeHeads[v] : uint2(0, 0);
}

void KmWriteEdge(uint from, uint to, uint slot)
{
    uint n, s;
    RWEdges.GetDimensions(n, s);
    const uint2 head = KmHead(from);
    if (slot < head.x && head.y + slot < n) RWEdges[head.y + slot] = uint2(from, to);
}

void KmCornerEdges(uint corner, uint p, uint q)
{
    uint previous;
    KmBoundedAdd(corner, 2, previous);
    KmWriteEdge(corner, p, previous);
    KmWriteEdge(corner, q, previous + 1);
}

[numthreads(64, 1, 1)]
void AssignFaceEdgesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= KmFaceCount()) return;
    const uint4 f = Faces[id.x];
    if (KmFaceEmpty(f)) return;
    if (KmPresent(f.w)) {
        KmCornerEdges(f.x, f.y, f.w);
        KmCornerEdges(f.y, f.x, f.z);
        KmCornerEdges(f.z, f.y, f.w);
        KmCornerEdges(f.w, f.x, f.z);
    } else {
        KmCornerEdges(f.x, f.y, f.z);
        KmCornerEdges(f.y, f.x, f.z);
        KmCornerEdges(f.z, f.x, f.y);
    }
}

// The edges of a vertex that lie inside the table.
uint KmEdgeCount(uint2 head, uint tableSize)
{
    return head.y < tableSize ? min(min(head.x, tableSize - head.y), KM_MAX_EDGES_PER_VERTEX) : 0u;
}

[numthreads(64, 1, 1)]
void RemoveDuplicateEdgesCS(uint3 id : SV_DispatchThreadID)
{
    uint heads, table, s;
    RWEdgeHeads.GetDimensions(heads, s);
    RWEdges.GetDimensions(table, s);
    if (id.x >= KmVertexCount() || id.x >= heads) return;
    const uint2 head = RWEdgeHeads[id.x];
    const uint count = KmEdgeCount(head, table);
    if (count == 0) return;
    uint kept = 1;
    for (uint e = 1; e < count; ++e) {
        const uint2 edge = RWEdges[head.y + e];
        bool seen = false;
        for (uint k = 0; k < kept; ++k)
            if (RWEdges[head.y + k].y == edge.y) seen = true;
        if (!seen) RWEdges[head.y + kept++] = edge;
    }
    if (kept != head.x) RWEdgeHeads[id.x] = uint2(kept, head.y);
}

[numthreads(64, 1, 1)]
void SmoothVerticesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= KmVertexCount() || id.x >= KmSizeRWPositions()) return;
    uint table, s;
    Edges.GetDimensions(table, s);
    const float4 own = Positions[id.x];
    const uint2 head = KmHead(id.x);
    const uint count = KmEdgeCount(head, table);
    float3 sum = own.xyz;
    for (uint e = 0; e < count; ++e) sum += KmPosition(Edges[head.y + e].y).xyz;
    RWPositions[id.x].v = float4(sum / float(1 + count), own.w);
}

[numthreads(64, 1, 1)]
void ClearNormalsCS(uint3 id : SV_DispatchThreadID)
{
    uint n, s;
    RWNormals.GetDimensions(n, s);
    if (id.x < KmVertexCount() && id.x < n) RWNormals[id.x] = float4(0, 0, 0, 0);
}

[numthreads(64, 1, 1)]
void GenerateNormalsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= KmFaceCount()) return;
    const uint4 f = Faces[id.x];
    if (KmFaceEmpty(f)) return;
    const float3 a = KmPosition(f.x).xyz, b = KmPosition(f.y).xyz;
    const float3 q = KmPosition(KmPresent(f.w) ? f.w : f.z).xyz;
    const float3 c = cross(q - a, b - a);
    const float len = length(c);
    const float4 normal = float4(len > 0.0 ? c / len : float3(0, 0, 0), 0.0);
    uint n, s;
    RWNormals.GetDimensions(n, s);
    [unroll] for (int k = 0; k < 4; ++k)
        if (f[k] < n) RWNormals[f[k]] = normal;
}

[numthreads(64, 1, 1)]
void ClearUsedVerticesCS(uint3 id : SV_DispatchThreadID)
{
    uint n, s;
    RWUsed.GetDimensions(n, s);
    if (id.x >= KmVertexCount() || id.x >= n) return;
    RWUsed[id.x] = 0;
    if (id.x < KmSizeRWIndexMap()) RWIndexMap[id.x].v = KM_NONE;
}

[numthreads(64, 1, 1)]
void FindUsedVerticesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= KmFaceCount()) return;
    const uint4 f = Faces[id.x];
    uint n, s;
    RWUsed.GetDimensions(n, s);
    const uint vertices = min(KmVertexCount(), n);
    [unroll] for (int k = 0; k < 4; ++k)
        if (f[k] < vertices) RWUsed[f[k]] = 1;
}

// The used vertices move to the front in groups; the new vertex count is
// reserved in the count record RWCOUNTBUFFER.
[numthreads(64, 1, 1)]
void CollectUsedVerticesCS(uint3 id : SV_DispatchThreadID, uint3 thread : SV_GroupThreadID)
{
    KmGroupBegin(thread.x);
    const uint v = id.x;
    const bool used = v < KmVertexCount() && v < KmSizeUsed() && Used[v] != 0;
    uint local = 0;
    if (used) InterlockedAdd(KmGroupCount[0], 1u, local);
    GroupMemoryBarrierWithGroupSync();
    if (thread.x == 0) InterlockedAdd(RWCount[0], KmGroupCount[0], KmGroupBase[0]);
    GroupMemoryBarrierWithGroupSync();
    const uint slot = KmGroupBase[0] + local;
    if (!used || slot >= KmSizeRWPositions() || v >= KmSizeRWIndexMap()) return;
    RWIndexMap[v].v = slot;
    RWPositions[slot].v = Positions[v];
    uint n, s;
    RWUvs.GetDimensions(n, s);
    if (slot < n) RWUvs[slot] = float4(KmUv(v), 0, 0);
    RWColours.GetDimensions(n, s);
    if (slot < n) RWColours[slot] = KmColour(v);
}

// The triangle and line index lists are filled in groups: each face takes
// its entries inside its group's block, and the block is reserved through
// the lists' count records (RWCOUNTBUFFER, RWLINECOUNTBUFFER). An entry
// that would pass its list's end is not written.
[numthreads(64, 1, 1)]
void RemapIndicesCS(uint3 id : SV_DispatchThreadID, uint3 thread : SV_GroupThreadID)
{
    KmGroupBegin(thread.x);
    uint n, s;
    RWMeshFaces.GetDimensions(n, s);
    const uint f = id.x;
    const bool inside = f < KmFaceCount();
    const uint4 old = inside ? Faces[f] : uint4(KM_NONE, KM_NONE, KM_NONE, KM_NONE);
    uint4 m;
    [unroll] for (int k = 0; k < 4; ++k) m[k] = KmPresent(old[k]) ? KmMapEntry(int(min(old[k], 0x7FFFFFFFu))) : KM_NONE;
    // The compacted faces go through RWINDEXBUFFER, at the same place.
    if (inside && f < KmSizeRWFaces()) RWFaces[f].v = m;
    const bool live = inside && !KmFaceEmpty(old);

    const bool one = live && KmPresent(m.x) && KmPresent(m.y) && KmPresent(m.z);
    const bool two = live && KmPresent(m.x) && KmPresent(m.z) && KmPresent(m.w);
    const uint second = KmPresent(m.w) ? m.w : m.z;
    const bool lineOne = live && KmPresent(m.x) && KmPresent(m.y);
    const bool lineTwo = live && KmPresent(m.x) && KmPresent(second);
    uint triangleAt = 0, lineAt = 0;
    const uint triangleEntries = (one ? 3u : 0u) + (two ? 3u : 0u), lineEntries = (lineOne ? 2u : 0u) + (lineTwo ? 2u : 0u);
    if (triangleEntries > 0) InterlockedAdd(KmGroupCount[0], triangleEntries, triangleAt);
    if (lineEntries > 0) InterlockedAdd(KmGroupCount[1], lineEntries, lineAt);
    GroupMemoryBarrierWithGroupSync();
    if (thread.x == 0) {
        InterlockedAdd(RWCount[0], KmGroupCount[0], KmGroupBase[0]);
        InterlockedAdd(RWLineCount[0], KmGroupCount[1], KmGroupBase[1]);
    }
    GroupMemoryBarrierWithGroupSync();
    if (!live) return;

    uint triangles, lines, polygons, corners;
    RWRenderIndices.GetDimensions(triangles, s);
    RWLineIndices.GetDimensions(lines, s);
    RWPolygons.GetDimensions(polygons, s);
    RWPolygonIndices.GetDimensions(corners, s);
    uint at = KmGroupBase[0] + triangleAt;
    if (one) {
        if (at + 3 <= triangles) {
            RWRenderIndices[at] = m.y;
            RWRenderIndices[at + 1] = m.x;
            RWRenderIndices[at + 2] = m.z;
        }
        at += 3;
    }
    if (two && at + 3 <= triangles) {
        RWRenderIndices[at] = m.w;
        RWRenderIndices[at + 1] = m.z;
        RWRenderIndices[at + 2] = m.x;
    }
    at = KmGroupBase[1] + lineAt;
    if (lineOne) {
        if (at + 2 <= lines) {
            RWLineIndices[at] = m.x;
            RWLineIndices[at + 1] = m.y;
        }
        at += 2;
    }
    if (lineTwo && at + 2 <= lines) {
        RWLineIndices[at] = m.x;
        RWLineIndices[at + 1] = second;
    }
    if (f < polygons) RWPolygons[f] = uint2(4 * f, two && one ? 4u : (one || two ? 3u : 0u));
    [unroll] for (uint k2 = 0; k2 < 4; ++k2)
        if (4 * f + k2 < corners) RWPolygonIndices[4 * f + k2] = m[k2];
}

// ---- collapse

void KmAbsorb(uint v, uint into)
{
    uint table, heads, s;
    RWEdges.GetDimensions(table, s);
    EdgeHeads.GetDimensions(heads, s);
    if (v >= heads) return;
    const uint2 head = EdgeHeads[v];
    const uint count = KmEdgeCount(head, table);
    const uint map = KmSizeRWIndexMap();
    for (uint e = 0; e < count; ++e) {
        const uint2 edge = RWEdges[head.y + e];
        if (!KmPresent(edge.x)) continue;
        const uint t = edge.y;
        if (t < map && KmPosition(t).w > 0.5) {
            RWEdges[head.y + e] = uint2(KM_NONE, KM_NONE);
            uint previous;
            InterlockedMin(RWIndexMap[t].v, into, previous);
        }
    }
}

void KmCollapse(uint v, bool centre)
{
    if (v >= KmVertexCount() || v >= KmSizeRWIndexMap() || !centre) return;
    // Lowered like every other entry, never stored over: a neighbouring
    // centre of smaller index may have absorbed this one already, and a
    // plain store would make the outcome depend on the threads' order.
    uint previous;
    InterlockedMin(RWIndexMap[v].v, v, previous);
    KmAbsorb(v, v);
}

[numthreads(64, 1, 1)]
void CollapseVerticesCS(uint3 id : SV_DispatchThreadID)
{
    const float2 uv = KmUv(id.x);
    KmCollapse(id.x, KmSelector(KmValueNoise(16.0 * uv.x, 16.0 * uv.y, 0, 0.5)) > 0.45);
}

[numthreads(64, 1, 1)]
void CollapseVerticesImageCS(uint3 id : SV_DispatchThreadID)
{
    KmCollapse(id.x, KmProjectedBrightness(KmPosition(id.x).xyz, 0.33333) > 0.45);
}

[numthreads(64, 1, 1)]
void CollapseVerticesRemapEdgesCS(uint3 id : SV_DispatchThreadID)
{
    // A vertex spreads the entry the run found it with (INDEXMAPBUFFER, a
    // copy of the map made before the run), not one a neighbour lowered
    // during it: that would spread a centre by more than one ring a run,
    // and by how many would hang on the threads' order.
    if (id.x >= KmVertexCount() || id.x >= KmSizeRWIndexMap()) return;
    const uint m = KmMapEntry(int(id.x));
    if (KmPresent(m)) KmAbsorb(id.x, m);
}

[numthreads(64, 1, 1)]
void CollapseVerticesRemapFacesCS(uint3 id : SV_DispatchThreadID)
{
    // The faces are rewritten in place, so their count is bounded by the
    // written buffer: bound for writing, it reads nothing through
    // MESHINDEXBUFFER.
    uint n, s;
    RWMeshFaces.GetDimensions(n, s);
    if (id.x >= min(KmFaceCountRecord(), n)) return;
    uint4 f = RWMeshFaces[id.x];
    [unroll] for (int k = 0; k < 4; ++k) {
        const uint m = KmPresent(f[k]) ? KmMapEntry(int(min(f[k], 0x7FFFFFFFu))) : KM_NONE;
        if (KmPresent(f[k]) && KmPresent(m)) f[k] = m;
    }
    RWMeshFaces[id.x] = f;
}

// ---- extrude

// Reserves `count` new vertices at the end of the mesh; false (nothing
// reserved that can be used) when they would pass the position buffer.
bool KmReserveVertices(uint count, out uint first)
{
    InterlockedAdd(RWCount[0], count, first);
    return first + count <= KmSizeRWPositions();
}

void KmNewVertex(uint k, float4 p, float2 uv)
{
    RWPositions[k].v = p;
    uint n, s;
    RWUvs.GetDimensions(n, s);
    if (k < n) RWUvs[k] = float4(uv, 0, 0);
    RWColours.GetDimensions(n, s);
    if (k < n) RWColours[k] = PackVertexColour(ExtrudeColour);
}

float4 KmRWPosition(uint i)
{
    const uint n = KmSizeRWPositions();
    return n > 0 ? RWPositions[min(i, n - 1)].v : float4(0, 0, 0, 0);
}
float2 KmRWUv(uint i)
{
    uint n, s;
    RWUvs.GetDimensions(n, s);
    return n > 0 ? RWUvs[min(i, n - 1)].xy : float2(0, 0);
}

void KmExtrude(uint f, bool image)
{
    if (f >= KmFaceCount()) return;
    const uint4 face = Faces[f];
    const bool quad = KmPresent(face.w);
    if (KmFaceEmpty(face) || (!quad && ExtrudePoints == 0)) {
        KmAppendFace(face);
        return;
    }
    const uint4 q = uint4(face.xyz, quad ? face.w : face.x);
    const float4 pa = KmRWPosition(q.x), pb = KmRWPosition(q.y), pc = KmRWPosition(q.z), pd = KmRWPosition(q.w);
    const float2 U = KmRWUv(q.x) + KmRWUv(q.y) + KmRWUv(q.z) + KmRWUv(q.w);
    float sel;
    if (image) {
        sel = KmProjectedBrightness(0.25 * (pa.xyz + pb.xyz + pc.xyz + pd.xyz), 0.33333);
    } else {
        const int plane = int(floor(CurrentTime));
        const float fz = CurrentTime - floor(CurrentTime);
        const float first = KmSelector(KmValueNoise(20.0 * U.x, 20.0 * U.y, plane, fz));
        const float second =
            saturate(1.5 * abs(KmSelector(KmValueNoise(5.0 * U.x + 0.2, 5.0 * U.y + 0.2, plane, fz))));
        sel = first * second;
    }
    const float L = max(distance(pb.xyz, pa.xyz), distance(pc.xyz, pa.xyz));
    if (!(sel > 0.49 && L > MinExtrudePolyArea && (!image || L > 0.0001))) {
        KmAppendFace(face);
        return;
    }
    const float3 direction = mul(float4(0, 0, 1, 0), ExtrudeTransform).xyz;
    const float4 o = float4((sel - 0.4) * ExtrudeDistance * direction, 0.0);
    uint k;
    if (ExtrudePoints != 0) {
        if (!KmReserveVertices(1, k)) {
            KmAppendFace(face);
            return;
        }
        KmNewVertex(k, 0.25 * (pa + pb + pc + pd) + o, 0.25 * U);
        KmAppendFace(uint4(k, q.x, q.y, KM_NONE));
        KmAppendFace(uint4(k, q.y, q.z, KM_NONE));
        if (quad) {
            KmAppendFace(uint4(k, q.z, q.w, KM_NONE));
            KmAppendFace(uint4(k, q.w, q.x, KM_NONE));
        } else {
            KmAppendFace(uint4(k, q.z, q.x, KM_NONE));
        }
        return;
    }
    if (!KmReserveVertices(4, k)) {
        KmAppendFace(face);
        return;
    }
    KmNewVertex(k, pa + o, KmRWUv(q.x));
    KmNewVertex(k + 1, pb + o, KmRWUv(q.y));
    KmNewVertex(k + 2, pc + o, KmRWUv(q.z));
    KmNewVertex(k + 3, pd + o, KmRWUv(q.w));
    KmAppendFace(uint4(k, k + 1, k + 2, k + 3));
    KmAppendFace(uint4(k, k + 1, q.y, q.x));
    KmAppendFace(uint4(k + 1, k + 2, q.z, q.y));
    KmAppendFace(uint4(k + 2, k + 3, q.w, q.z));
    KmAppendFace(uint4(k + 3, k, q.x, q.w));
}

[numthreads(64, 1, 1)]
void ExtrudeFacesCS(uint3 id : SV_DispatchThreadID) { KmExtrude(id.x, false); }
[numthreads(64, 1, 1)]
void ExtrudeFacesImageCS(uint3 id : SV_DispatchThreadID) { KmExtrude(id.x, true); }

// ---- clones

[numthreads(64, 1, 1)]
void CopyMeshVerticesCS(uint3 id : SV_DispatchThreadID)
{
    const uint v = id.x;
    if (v >= KmCountIn() || v >= KmSizePositions()) return;
    const uint at = v + KmVertexOffset();
    if (at >= KmSizeRWPositions()) return;
    float4 p = Positions[v];
    p.z += ZOffset;
    RWPositions[at].v = p;
    uint n, s;
    RWColours.GetDimensions(n, s);
    if (at < n) {
        const float4 c = UnpackVertexColour(KmColour(v));
        RWColours[at] = PackVertexColour(float4(saturate(c.rgb * FadeOutRate), c.a));
    }
}

[numthreads(64, 1, 1)]
void CopyMeshFacesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= KmFaceCount()) return;
    uint4 f = Faces[id.x];
    if (KmFaceEmpty(f)) return;
    const uint offset = KmVertexOffset(), capacity = KmSizeRWPositions();
    [unroll] for (int k = 0; k < 4; ++k)
        if (KmPresent(f[k])) f[k] = f[k] < capacity ? f[k] + offset : KM_NONE;
    if (f.x < capacity && f.y < capacity && f.z < capacity && (f.w == KM_NONE || f.w < capacity)) KmAppendFace(f);
}

[numthreads(1, 1, 1)]
void GenerateCloneVertexCountCS(uint3 id : SV_DispatchThreadID)
{
    RWCount[0] = KmCountIn() + KmVertexOffset();
}

// ---- projected pictures

[numthreads(64, 1, 1)]
void ProjectImageCutHolesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= KmFaceCount()) return;
    const uint4 f = Faces[id.x];
    if (KmFaceEmpty(f)) return;
    const uint d = KmPresent(f.w) ? f.w : f.x;
    const float3 centre = 0.25 * (KmPosition(f.x).xyz + KmPosition(f.y).xyz + KmPosition(f.z).xyz + KmPosition(d).xyz);
    if (KmProjectedBrightness(centre, 0.3333) > ProjectImageAlpha) KmAppendFace(f);
}

// The blend of a projected colour over a vertex colour by mode (0 blend,
// 1 add, 2 subtract, 3 multiply; others keep the colour), saturated.
float3 KmBlend(float3 c, float3 img, float alpha, int mode)
{
    if (mode == 0) return saturate(c + alpha * (img - c));
    if (mode == 1) return saturate(c + alpha * img);
    if (mode == 2) return saturate(c - alpha * img);
    if (mode == 3) return saturate(c + alpha * (c * img - c));
    return saturate(c);
}

[numthreads(64, 1, 1)]
void ProjectImageColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint n, s;
    RWColours.GetDimensions(n, s);
    if (id.x >= KmVertexCount() || id.x >= n) return;
    const float4 world = mul(float4(KmPosition(id.x).xyz, 1.0), World);
    const float4 q = mul(world, ProjectImageInverseTransform);
    const float3 img = ProjectImage.SampleLevel(KmLinearClamp, float2(0.5 * q.x + 0.5, 0.5 - 0.5 * q.y), 0).rgb;
    const float4 c = UnpackVertexColour(RWColours[id.x]);
    RWColours[id.x] = PackVertexColour(float4(KmBlend(c.rgb, img, ProjectImageAlpha, ProjectImageBlendMode), c.a));
}

// ---- clears of borrowed buffers

// Every word of the bound buffer takes ClearWordValue, element i by the
// threads i, i + ClearWordStride, ... (the dispatch's thread count): the
// clear runs where the passes run rather than on the thread issuing them.
uint ClearWordValue : CLEARWORDVALUE;
uint ClearWordStride : CLEARWORDSTRIDE;
RWStructuredBuffer<uint> RWClearWords1 : RWCLEARWORDS1BUFFER;
RWStructuredBuffer<uint2> RWClearWords2 : RWCLEARWORDS2BUFFER;
RWStructuredBuffer<uint4> RWClearWords4 : RWCLEARWORDS4BUFFER;

#define KM_CLEAR_WORDS(Name, Buffer, Type)                                                                    \
    [numthreads(64, 1, 1)] void Name##CS(uint3 id : SV_DispatchThreadID)                                     \
    {                                                                                                          \
        uint n, s;                                                                                             \
        Buffer.GetDimensions(n, s);                                                                            \
        for (uint i = id.x; i < n; i += max(ClearWordStride, 1u))                                              \
            Buffer[i] = (Type)ClearWordValue;                                                                  \
    }
KM_CLEAR_WORDS(ClearWords1, RWClearWords1, uint)
KM_CLEAR_WORDS(ClearWords2, RWClearWords2, uint2)
KM_CLEAR_WORDS(ClearWords4, RWClearWords4, uint4)

#define KM_TECHNIQUE(Name) technique11 Name { pass p0 { SetComputeShader(CompileShader(cs_5_0, Name##CS())); } }
KM_TECHNIQUE(GenerateVerticesKinect)
KM_TECHNIQUE(GenerateVertices2D)
KM_TECHNIQUE(GenerateVerticesGeometryImage)
KM_TECHNIQUE(SmoothVertices)
KM_TECHNIQUE(GenerateIndices)
KM_TECHNIQUE(CountFaceEdges)
KM_TECHNIQUE(GenerateEdgeOffsets)
KM_TECHNIQUE(AssignFaceEdges)
KM_TECHNIQUE(RemoveDuplicateEdges)
KM_TECHNIQUE(CollapseVertices)
KM_TECHNIQUE(CollapseVerticesImage)
KM_TECHNIQUE(CollapseVerticesRemapEdges)
KM_TECHNIQUE(CollapseVerticesRemapFaces)
KM_TECHNIQUE(ExtrudeFaces)
KM_TECHNIQUE(ExtrudeFacesImage)
KM_TECHNIQUE(PinVertices)
KM_TECHNIQUE(CopyMeshVertices)
KM_TECHNIQUE(CopyMeshFaces)
KM_TECHNIQUE(GenerateCloneVertexCount)
KM_TECHNIQUE(ProjectImageCutHoles)
KM_TECHNIQUE(ProjectImageColours)
KM_TECHNIQUE(GenerateNormals)
KM_TECHNIQUE(FindUsedVertices)
KM_TECHNIQUE(CollectUsedVertices)
KM_TECHNIQUE(RemapIndices)
KM_TECHNIQUE(ClearNormals)
KM_TECHNIQUE(ClearUsedVertices)
KM_TECHNIQUE(ClearWords1)
KM_TECHNIQUE(ClearWords2)
KM_TECHNIQUE(ClearWords4)
