// Lines along the contours of an image. A pixel is inside when its
// brightest colour channel reaches one half (so that single-channel images
// of grey work as well as colour ones). Marching squares runs over the
// cells between four neighbouring pixel centres: each cell whose corners
// differ appends one or two segments, each joining two crossed cell edges.
// A cell edge is named by its first pixel and its direction:
// (pixel y * width + pixel x) * 2, plus 1 for the vertical edge (x, y) to
// (x, y + 1). Every crossed edge becomes one vertex, placed where the
// brightness crosses one half between the edge's pixels; the segments become
// lines between those vertices, and each vertex lists its lines (at most
// eight). Smoothing moves every vertex half-way to the mean of its lines'
// other ends.
//
// Passes ("MarchingSquares" and "CreateMarchingSquaresVertices" one thread
// per pixel in groups of 8 x 8; "GenerateIndexedLines" and "GenerateIndices"
// one thread per segment or line; the rest one thread per vertex slot):
//   MarchingSquares                segments -> RWLINEBUFFER, crossed edges
//                                  marked in RWLINEINDEXTEXTURE (bit 0
//                                  horizontal, bit 1 vertical)
//   CreateMarchingSquaresVertices  a vertex per marked edge of LINEUSEDTEXTURE;
//                                  RWLINEINDEXTEXTURE gets the vertex of the
//                                  horizontal edge in its low 16 bits and of
//                                  the vertical one in its high 16 (0xFFFF none)
//   GenerateIndexedLines           the segments as vertex pairs, listed per vertex
//   RegenerateLines                the per-vertex lists without repeats
//   SmoothLines                    POSITIONBUFFER -> RWPOSITIONBUFFER
//   GenerateIndices                two indices per line -> RWINDEXBUFFER
//
// Every buffer has a fixed capacity: a slot past the end is not written
// (the append counters may run past it; every reader clamps the counts to
// the buffer it indexes), and vertex 0xFFFF is never made, so that it can
// mean "none".
//
// Each buffer has an element type of its own: buffers that share one type
// would share one block declaration in the GLSL the effect becomes.

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

Texture2D ImageTexture : IMAGETEXTURE;
float2 ImageTextureInvSize : IMAGETEXTUREINVSIZE;

RWTexture2D<uint> RWLineIndexTexture : RWLINEINDEXTEXTURE;
Texture2D<uint> LineUsedTexture : LINEUSEDTEXTURE;
Texture2D<uint> LineIndexTexture : LINEINDEXTEXTURE;

WRITE_BUFFER(uint4, SegmentElement, RWLineBuffer, RWLINEBUFFER)
READ_BUFFER(uint4, SegmentReadElement, LineBuffer, LINEBUFFER)
READ_BUFFER(uint, LineCountElement, LineCountBuffer, LINECOUNTBUFFER)

WRITE_BUFFER(float4, PositionElement, RWPositions, RWPOSITIONBUFFER)
READ_BUFFER(float4, PositionReadElement, Positions, POSITIONBUFFER)
WRITE_BUFFER(float4, NormalElement, RWNormals, RWNORMALBUFFER)
WRITE_BUFFER(float2, UVElement, RWUVs, RWUVBUFFER)
WRITE_BUFFER(uint, ColourElement, RWColours, RWCOLOURBUFFER)
WRITE_BUFFER(float2, LineVertexElement, RWLineVertices, RWLINEVERTEXBUFFER)
READ_BUFFER(float2, LineVertexReadElement, LineVertices, LINEVERTEXBUFFER)

WRITE_BUFFER(uint2, IndexedLineElement, RWIndexedLines, RWINDEXEDLINEBUFFER)
READ_BUFFER(uint2, IndexedLineReadElement, IndexedLines, INDEXEDLINEBUFFER)
WRITE_BUFFER(uint, VertexLineCountElement, RWVertexLineCounts, RWVERTEXLINECOUNTBUFFER)
READ_BUFFER(uint, VertexLineCountReadElement, VertexLineCounts, VERTEXLINECOUNTBUFFER)
WRITE_BUFFER(uint, VertexLineIndexElement, RWVertexLineIndices, RWVERTEXLINEINDEXBUFFER)
READ_BUFFER(uint, VertexLineIndexReadElement, VertexLineIndices, VERTEXLINEINDEXBUFFER)
WRITE_BUFFER(uint, IndexElement, RWIndices, RWINDEXBUFFER)

static const uint kNoVertex = 0xFFFFu;
static const uint kLinesPerVertex = 8;
static const float kThreshold = 0.5;

#define LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
LENGTH_OF(RWLineBuffer)
LENGTH_OF(LineBuffer)
LENGTH_OF(LineCountBuffer)
LENGTH_OF(RWPositions)
LENGTH_OF(Positions)
LENGTH_OF(RWNormals)
LENGTH_OF(RWUVs)
LENGTH_OF(RWColours)
LENGTH_OF(RWLineVertices)
LENGTH_OF(RWIndexedLines)
LENGTH_OF(IndexedLines)
LENGTH_OF(RWVertexLineCounts)
LENGTH_OF(VertexLineCounts)
LENGTH_OF(RWVertexLineIndices)
LENGTH_OF(VertexLineIndices)
LENGTH_OF(RWIndices)

uint2 ImageSize()
{
    return uint2(round(1.0 / max(ImageTextureInvSize, float2(1e-9, 1e-9))));
}

float Brightness(uint2 p)
{
    float4 c = ImageTexture.Load(int3(p, 0));
    return max(c.r, max(c.g, c.b));
}

// The crossing of the edge from pixel a to pixel b, in pixels (0.5 is a
// pixel's centre), with the brightness of both ends.
float2 Crossing(uint2 a, uint2 b)
{
    float la = Brightness(a), lb = Brightness(b);
    float t = abs(lb - la) > 1e-6 ? saturate((kThreshold - la) / (lb - la)) : 0.5;
    return lerp(float2(a), float2(b), t) + 0.5;
}

uint EdgeId(uint2 p, uint vertical, uint width) { return (p.y * width + p.x) * 2 + vertical; }

void AppendSegment(uint a, uint b, uint2 cell)
{
    uint slot = RWLineBuffer.IncrementCounter();
    if (slot >= Length_RWLineBuffer())
        return;
    RWLineBuffer[slot].v = uint4(a, b, cell.x, cell.y);
}

// Cell corners: 1 top left (x, y), 2 top right, 4 bottom right, 8 bottom
// left; y grows downwards in the image. Edges: top (x, y) horizontal,
// right (x + 1, y) vertical, bottom (x, y + 1) horizontal, left (x, y)
// vertical.
[numthreads(8, 8, 1)]
void MarchingSquaresCS(uint3 id : SV_DispatchThreadID)
{
    uint2 size = ImageSize();
    uint2 p = id.xy;
    if (p.x + 1 >= size.x || p.y + 1 >= size.y)
        return;
    bool tl = Brightness(p) >= kThreshold;
    bool tr = Brightness(p + uint2(1, 0)) >= kThreshold;
    bool br = Brightness(p + uint2(1, 1)) >= kThreshold;
    bool bl = Brightness(p + uint2(0, 1)) >= kThreshold;
    bool top = tl != tr, right = tr != br, bottom = bl != br, left = tl != bl;
    if (!top && !right && !bottom && !left)
        return;
    uint eTop = EdgeId(p, 0, size.x), eRight = EdgeId(p + uint2(1, 0), 1, size.x);
    uint eBottom = EdgeId(p + uint2(0, 1), 0, size.x), eLeft = EdgeId(p, 1, size.x);
    uint previous;
    if (top)
        InterlockedOr(RWLineIndexTexture[p], 1u, previous);
    if (left)
        InterlockedOr(RWLineIndexTexture[p], 2u, previous);
    if (bottom)
        InterlockedOr(RWLineIndexTexture[p + uint2(0, 1)], 1u, previous);
    if (right)
        InterlockedOr(RWLineIndexTexture[p + uint2(1, 0)], 2u, previous);
    if (top && right && bottom && left) {
        // A saddle: the centre decides which corners are joined.
        bool centre = 0.25 * (Brightness(p) + Brightness(p + uint2(1, 0)) + Brightness(p + uint2(1, 1)) +
                              Brightness(p + uint2(0, 1))) >= kThreshold;
        // Cut off the corners unlike the centre.
        if (centre == tl) {
            AppendSegment(eTop, eRight, p);
            AppendSegment(eBottom, eLeft, p);
        } else {
            AppendSegment(eTop, eLeft, p);
            AppendSegment(eRight, eBottom, p);
        }
        return;
    }
    uint e[4] = {eTop, eRight, eBottom, eLeft};
    bool crossed[4] = {top, right, bottom, left};
    uint found[2] = {0, 0};
    uint n = 0;
    for (uint k = 0; k < 4; ++k) {
        if (crossed[k] && n < 2) {
            found[n] = e[k];
            ++n;
        }
    }
    if (n == 2)
        AppendSegment(found[0], found[1], p);
}

uint MakeVertex(float2 pixel, uint2 size)
{
    uint slot = RWPositions.IncrementCounter();
    uint capacity = min(min(Length_RWPositions(), Length_RWNormals()), min(Length_RWUVs(), Length_RWColours()));
    capacity = min(min(capacity, Length_RWLineVertices()), kNoVertex);
    if (slot >= capacity)
        return kNoVertex;
    float2 uv = pixel * ImageTextureInvSize;
    RWPositions[slot].v = float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, 0.0, 1.0);
    RWNormals[slot].v = float4(0.0, 0.0, -1.0, 0.0);
    RWUVs[slot].v = uv;
    RWColours[slot].v = 0xFFFFFFFFu;
    RWLineVertices[slot].v = pixel;
    return slot;
}

[numthreads(8, 8, 1)]
void CreateMarchingSquaresVerticesCS(uint3 id : SV_DispatchThreadID)
{
    uint2 size = ImageSize();
    uint2 p = id.xy;
    if (p.x >= size.x || p.y >= size.y)
        return;
    uint used = LineUsedTexture.Load(int3(p, 0));
    uint horizontal = kNoVertex, vertical = kNoVertex;
    if ((used & 1u) != 0 && p.x + 1 < size.x)
        horizontal = MakeVertex(Crossing(p, p + uint2(1, 0)), size);
    if ((used & 2u) != 0 && p.y + 1 < size.y)
        vertical = MakeVertex(Crossing(p, p + uint2(0, 1)), size);
    RWLineIndexTexture[p] = horizontal | (vertical << 16);
}

uint VertexOfEdge(uint edge, uint2 size)
{
    uint pixel = edge >> 1;
    uint2 p = uint2(pixel % size.x, pixel / size.x);
    if (p.y >= size.y)
        return kNoVertex;
    uint packed = LineIndexTexture.Load(int3(p, 0));
    return (edge & 1u) == 0 ? (packed & 0xFFFFu) : (packed >> 16);
}

uint SegmentCount()
{
    return Length_LineCountBuffer() > 0 ? min(LineCountBuffer[0].v, Length_LineBuffer()) : 0;
}

void ListLine(uint vertex, uint lineId)
{
    if (vertex >= Length_RWVertexLineCounts())
        return;
    uint k;
    InterlockedAdd(RWVertexLineCounts[vertex].v, 1u, k);
    uint slot = vertex * kLinesPerVertex + k;
    if (k < kLinesPerVertex && slot < Length_RWVertexLineIndices())
        RWVertexLineIndices[slot].v = lineId;
}

[numthreads(64, 1, 1)]
void GenerateIndexedLinesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= SegmentCount())
        return;
    uint2 size = ImageSize();
    uint4 s = LineBuffer[i].v;
    uint a = VertexOfEdge(s.x, size), b = VertexOfEdge(s.y, size);
    if (a == kNoVertex || b == kNoVertex || a == b)
        return;
    uint slot = RWIndexedLines.IncrementCounter();
    if (slot >= Length_RWIndexedLines())
        return;
    RWIndexedLines[slot].v = uint2(a, b);
    ListLine(a, slot);
    ListLine(b, slot);
}

uint ListedCount(uint vertex)
{
    if (vertex >= Length_VertexLineCounts())
        return 0;
    return min(VertexLineCounts[vertex].v, kLinesPerVertex);
}

uint ListedLine(uint vertex, uint k)
{
    uint slot = min(vertex * kLinesPerVertex + k, max(Length_VertexLineIndices(), 1u) - 1u);
    return VertexLineIndices[slot].v;
}

[numthreads(64, 1, 1)]
void RegenerateLinesCS(uint3 id : SV_DispatchThreadID)
{
    uint v = id.x;
    if (v >= Length_RWVertexLineCounts())
        return;
    uint n = ListedCount(v), kept = 0;
    for (uint k = 0; k < n; ++k) {
        uint lineId = ListedLine(v, k);
        bool repeat = false;
        for (uint j = 0; j < k; ++j)
            repeat = repeat || ListedLine(v, j) == lineId;
        uint slot = v * kLinesPerVertex + kept;
        if (!repeat && slot < Length_RWVertexLineIndices()) {
            RWVertexLineIndices[slot].v = lineId;
            ++kept;
        }
    }
    RWVertexLineCounts[v].v = kept;
}

[numthreads(64, 1, 1)]
void SmoothLinesCS(uint3 id : SV_DispatchThreadID)
{
    uint v = id.x;
    if (v >= Length_RWPositions() || v >= Length_Positions())
        return;
    float4 p = Positions[v].v;
    uint n = ListedCount(v), lines = Length_IndexedLines(), positions = Length_Positions();
    float3 sum = float3(0, 0, 0);
    uint used = 0;
    for (uint k = 0; k < n; ++k) {
        uint lineId = ListedLine(v, k);
        if (lineId >= lines)
            continue;
        uint2 ends = IndexedLines[lineId].v;
        uint other = ends.x == v ? ends.y : ends.x;
        if (other >= positions)
            continue;
        sum += Positions[other].v.xyz;
        ++used;
    }
    if (used > 0)
        p.xyz = 0.5 * p.xyz + 0.5 * (sum / float(used));
    RWPositions[v].v = p;
}

[numthreads(64, 1, 1)]
void GenerateIndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint count = Length_LineCountBuffer() > 0 ? min(LineCountBuffer[0].v, Length_IndexedLines()) : 0;
    if (i >= count || 2 * i + 1 >= Length_RWIndices())
        return;
    uint2 ends = IndexedLines[i].v;
    RWIndices[2 * i].v = ends.x;
    RWIndices[2 * i + 1].v = ends.y;
}

technique11 MarchingSquares { pass P0 { SetComputeShader(CompileShader(cs_5_0, MarchingSquaresCS())); } }
technique11 CreateMarchingSquaresVertices
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, CreateMarchingSquaresVerticesCS())); }
}
technique11 GenerateIndexedLines { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndexedLinesCS())); } }
technique11 RegenerateLines { pass P0 { SetComputeShader(CompileShader(cs_5_0, RegenerateLinesCS())); } }
technique11 SmoothLines { pass P0 { SetComputeShader(CompileShader(cs_5_0, SmoothLinesCS())); } }
technique11 GenerateIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndicesCS())); } }
