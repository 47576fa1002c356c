// Solid text on the GPU: each laid-out character (CHARACTERBUFFER, written
// by the CPU layout) copies its glyph's mesh out of the font tables to its
// place, extruded and bevelled, then its triangle corners (winding
// reversed), the front and extruded corner lists and its winged edges; the
// normal passes sum area-weighted face normals into every vertex. With
// effectors, every character first gets a clone record (GenerateClones)
// that the effectors move, and its glyph follows the record.
//
// GenerateGeometry and GenerateGeometryIndices run one group of 64 threads
// per character, the threads striding over the glyph's vertices, triangles
// and edges; the normal passes run one thread per triangle or vertex.
//
// Units: font positions are glyph units (64 per pixel of the face size);
// a character's x and y are added in the same units, the sum divided by
// 64, bevelled, then scaled by SIZESCALE (x, y) and EXTRUDEAMOUNT (z).
//
// Every index read from a buffer is checked against the buffer's length:
// a glyph slot beyond the font tables reads as an empty glyph, and a write
// beyond an output buffer is dropped (OpenGL does not drop it by itself).
//
// Each buffer has an element type of its own: buffers that share one type
// would share one block declaration in the GLSL the effect becomes.

#include "ShaderSharedStructures.h"
#include "QuaternionFunctions.h"

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

// One laid-out character: 40 bytes.
struct TextCharacter {
    uint glyphSlot;
    float x;
    float y;
    uint firstVertex;
    uint firstTriangle;
    float letterIndex;
    float wordIndex;
    uint firstFrontTriangle;
    uint firstExtrudedTriangle;
    uint firstEdge;
};
StructuredBuffer<TextCharacter> Characters : CHARACTERBUFFER;

// One glyph of the font tables: 24 bytes.
struct FontGlyphRange {
    uint firstVertex;
    uint vertexCount;
    uint firstTriangle;
    uint triangleCounts; // front count in the high 16 bits, all in the low 16
    uint firstEdge;
    uint edgeCount;
};
StructuredBuffer<FontGlyphRange> FontRanges : FONTOFFSETCOUNTBUFFER;

// Three floats a vertex (12 bytes; a float3 member would be padded to 16).
struct FontPoint { float x; float y; float z; };
StructuredBuffer<FontPoint> FontPositions : FONTVERTEXBUFFER;
struct FontBevel { float x; float y; float z; };
StructuredBuffer<FontBevel> FontBevels : FONTBEVELBUFFER;
READ_BUFFER(uint, FontIndexElement, FontIndices, FONTINDEXBUFFER)
READ_BUFFER(uint2, FontVertexListElement, FontVertexTriangleLists, FONVERTEXPOLYGONTOFFSETCOUNTBUFFER)
READ_BUFFER(uint, FontVertexTriangleElement, FontVertexTriangles, FONTVERTEXPOLYGONINDEXBUFFER)
READ_BUFFER(uint4, FontEdgeElement, FontWingedEdges, FONTWINGEDEDGEBUFFER)

WRITE_BUFFER(float4, PositionElement, RWPositions, RWPOSITIONBUFFER)
WRITE_BUFFER(float2, UVElement, RWUVs, RWUVBUFFER)
WRITE_BUFFER(uint2, VertexListElement, RWVertexTriangleLists, RWVERTEXPOLYGONBUFFER)
WRITE_BUFFER(uint, VertexTriangleElement, RWVertexTriangles, RWVERTEXPOLYGONINDEXBUFFER)
WRITE_BUFFER(uint, CornerElement, RWCorners, RWINDEXBUFFER)
WRITE_BUFFER(uint2, PolygonElement, RWPolygons, RWPOLYGONOFFSETCOUNTBUFFER)
WRITE_BUFFER(uint, FrontElement, RWFrontCorners, RWFRONTINDEXBUFFER)
WRITE_BUFFER(uint, ExtrudedElement, RWExtrudedCorners, RWEXTRUDEDINDEXBUFFER)
WRITE_BUFFER(uint, LineElement, RWLineIndices, RWLINEINDEXBUFFER)
WRITE_BUFFER(uint4, EdgeElement, RWWingedEdges, RWWINGEDEDGEBUFFER)
READ_BUFFER(float4, PositionReadElement, Positions, POSITIONBUFFER)
READ_BUFFER(float2, UVReadElement, VertexUVs, UVBUFFER)
READ_BUFFER(uint, CornerReadElement, Corners, INDEXBUFFER)
// Vertex normals: quantised unit normals times their weights, and the
// weights, summed with atomic adds; then turned into unit normals.
WRITE_BUFFER(uint4, NormalSumElement, RWNormalSums, RWNORMALSUMBUFFER)
READ_BUFFER(uint4, NormalSumReadElement, NormalSums, NORMALSUMBUFFER)
WRITE_BUFFER(float4, NormalElement, RWNormals, RWNORMALBUFFER)

// Clone records of the characters (GenerateClones writes one a character;
// effectors then move them), and those of the previous generation.
RWStructuredBuffer<CloneInstanceRecord> RWClones : RWCLONEBUFFER;
StructuredBuffer<CloneInstanceRecord> Clones : CLONEBUFFER;
struct PreviousCloneRecord { CloneInstanceRecord r; };
StructuredBuffer<PreviousCloneRecord> PreviousClones : PREVIOUSCLONEBUFFER;
WRITE_BUFFER(float4, PreviousPositionElement, RWPreviousPositions, RWPREVIOUSPOSITIONBUFFER)

float4x4 World : WORLD;
float SizeScale : SIZESCALE;
float ExtrudeAmount : EXTRUDEAMOUNT;
float BevelAmount : BEVELAMOUNT;
float WriteOnOffMode : WRITEONOFFMODE;
uint NumCharacters : NUMCHARACTERS;
uint NumTriangles : NUMTRIANGLES;
uint NumVertices : NUMVERTICES;

static const uint kNoTriangle = 0xFFFFFFFFu;
static const uint kGroupSize = 64;
// The largest weight one triangle adds to a vertex: with 255 a component,
// a vertex may gather hundreds of triangles before a 32-bit sum overflows.
static const float kMaxNormalWeight = 65536.0;

#define LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
LENGTH_OF(Characters)
LENGTH_OF(FontRanges)
LENGTH_OF(FontPositions)
LENGTH_OF(FontBevels)
LENGTH_OF(FontIndices)
LENGTH_OF(FontVertexTriangleLists)
LENGTH_OF(FontVertexTriangles)
LENGTH_OF(FontWingedEdges)
LENGTH_OF(RWPositions)
LENGTH_OF(RWUVs)
LENGTH_OF(RWVertexTriangleLists)
LENGTH_OF(RWVertexTriangles)
LENGTH_OF(RWCorners)
LENGTH_OF(RWPolygons)
LENGTH_OF(RWFrontCorners)
LENGTH_OF(RWExtrudedCorners)
LENGTH_OF(RWLineIndices)
LENGTH_OF(RWWingedEdges)
LENGTH_OF(Positions)
LENGTH_OF(VertexUVs)
LENGTH_OF(Corners)
LENGTH_OF(RWNormalSums)
LENGTH_OF(NormalSums)
LENGTH_OF(RWNormals)
LENGTH_OF(RWClones)
LENGTH_OF(Clones)
LENGTH_OF(PreviousClones)
LENGTH_OF(RWPreviousPositions)

// The character of a group, false beyond the laid-out ones.
bool CharacterOf(uint group, out TextCharacter c)
{
    c = (TextCharacter)0;
    if (group >= NumCharacters || group >= Length_Characters())
        return false;
    c = Characters[group];
    return true;
}

// The glyph's range; empty for a slot beyond the font tables (a glyph
// loaded after they were made) or a range reaching beyond them.
FontGlyphRange RangeOf(uint slot)
{
    FontGlyphRange r = (FontGlyphRange)0;
    if (slot >= Length_FontRanges())
        return r;
    r = FontRanges[slot];
    uint vertices = min(Length_FontPositions(), Length_FontBevels());
    uint triangles = Length_FontIndices() / 3;
    if (r.firstVertex > vertices || r.vertexCount > vertices - r.firstVertex)
        r.vertexCount = 0;
    if (r.firstTriangle > triangles || (r.triangleCounts & 0xFFFFu) > triangles - r.firstTriangle)
        r.triangleCounts = 0;
    if (r.firstEdge > Length_FontWingedEdges() || r.edgeCount > Length_FontWingedEdges() - r.firstEdge)
        r.edgeCount = 0;
    return r;
}

// A vertex of the glyph, placed at the character and bevelled, in node
// space.
float3 PlacedVertex(TextCharacter c, uint fontVertex)
{
    FontPoint f = FontPositions[fontVertex];
    FontBevel b = FontBevels[fontVertex];
    float3 p = float3((f.x + c.x) / 64.0, (f.y + c.y) / 64.0, f.z);
    p += float3(b.x, b.y, b.z) * BevelAmount;
    return float3(p.x * SizeScale, p.y * SizeScale, p.z * ExtrudeAmount);
}

[numthreads(64, 1, 1)]
void GenerateGeometryCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    TextCharacter c;
    if (!CharacterOf(group.x, c))
        return;
    FontGlyphRange r = RangeOf(c.glyphSlot);
    uint fontTriangles = Length_FontIndices() / 3;
    for (uint i = thread.x; i < r.vertexCount; i += kGroupSize) {
        uint fontVertex = r.firstVertex + i;
        uint o = c.firstVertex + i;
        if (o >= Length_RWPositions())
            return;
        float3 p = PlacedVertex(c, fontVertex);
        RWPositions[o].v = float4(p, 0.0);
        if (o < Length_RWUVs())
            RWUVs[o].v = p.xy;

        // The vertex's triangles, renumbered to the output triangles.
        if (fontVertex >= Length_FontVertexTriangleLists() || o >= Length_RWVertexTriangleLists())
            continue;
        uint2 list = FontVertexTriangleLists[fontVertex].v;
        uint offset = list.x - 3 * r.firstTriangle + 3 * c.firstTriangle;
        RWVertexTriangleLists[o].v = uint2(offset, list.y);
        for (uint k = 0; k < list.y; ++k) {
            uint from = list.x + k;
            uint to = offset + k;
            if (from >= Length_FontVertexTriangles() || to >= Length_RWVertexTriangles())
                break;
            RWVertexTriangles[to].v = FontVertexTriangles[from].v + c.firstTriangle;
        }
    }
}

// The point q (node space, relative to the character's origin) turned,
// scaled and moved by a clone record.
float3 ClonePlaced(CloneInstance clone, float3 q)
{
    return QuaternionRotateDirection(QuaternionFromEuler(clone.m_rotation), q * clone.m_scale) + clone.m_position;
}

// As GenerateGeometry, but every vertex follows its character's clone
// record (and its previous record, into the previous positions); the UVs
// stay those of the vertex before the clone moved it.
[numthreads(64, 1, 1)]
void GenerateGeometryCloneEffectorsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    TextCharacter c;
    if (!CharacterOf(group.x, c))
        return;
    FontGlyphRange r = RangeOf(c.glyphSlot);
    float3 origin = float3(c.x * SizeScale / 64.0, c.y * SizeScale / 64.0, 0.0);
    bool hasClone = group.x < Length_Clones();
    bool hasPrevious = group.x < Length_PreviousClones() && Length_RWPreviousPositions() > 0;
    CloneInstance clone = (CloneInstance)0;
    CloneInstance previous = (CloneInstance)0;
    if (hasClone)
        clone = UnpackCloneInstance(Clones[group.x]);
    if (hasPrevious)
        previous = UnpackCloneInstance(PreviousClones[group.x].r);
    for (uint i = thread.x; i < r.vertexCount; i += kGroupSize) {
        uint fontVertex = r.firstVertex + i;
        uint o = c.firstVertex + i;
        if (o >= Length_RWPositions())
            return;
        float3 p = PlacedVertex(c, fontVertex);
        float3 q = p - origin;
        RWPositions[o].v = float4(hasClone ? ClonePlaced(clone, q) : p, 0.0);
        if (hasPrevious && o < Length_RWPreviousPositions())
            RWPreviousPositions[o].v = float4(ClonePlaced(previous, q), 0.0);
        if (o < Length_RWUVs())
            RWUVs[o].v = p.xy;

        if (fontVertex >= Length_FontVertexTriangleLists() || o >= Length_RWVertexTriangleLists())
            continue;
        uint2 list = FontVertexTriangleLists[fontVertex].v;
        uint offset = list.x - 3 * r.firstTriangle + 3 * c.firstTriangle;
        RWVertexTriangleLists[o].v = uint2(offset, list.y);
        for (uint k = 0; k < list.y; ++k) {
            uint from = list.x + k;
            uint to = offset + k;
            if (from >= Length_FontVertexTriangles() || to >= Length_RWVertexTriangles())
                break;
            RWVertexTriangles[to].v = FontVertexTriangles[from].v + c.firstTriangle;
        }
    }
}

// One thread a character: its clone record, standing at the character's
// origin in node space, unturned and unscaled, white, numbered by the
// character.
[numthreads(64, 1, 1)]
void GenerateClonesCS(uint3 id : SV_DispatchThreadID)
{
    uint g = id.x;
    TextCharacter c;
    if (!CharacterOf(g, c) || g >= Length_RWClones())
        return;
    float3 origin = float3(c.x * SizeScale / 64.0, c.y * SizeScale / 64.0, 0.0);
    CloneInstance clone;
    clone.m_parentTransform = World;
    clone.m_position = origin;
    clone.m_rotation = float3(0, 0, 0);
    clone.m_scale = float3(1, 1, 1);
    clone.m_clonedObjectIndexAndFlags = 0;
    clone.m_parentIndex = 0;
    clone.m_index = g;
    clone.m_colour = float4(1, 1, 1, 1);
    clone.m_rotQuat = float4(0, 0, 0, 0);
    clone.m_origPosition = origin;
    clone.m_origRotation = float3(0, 0, 0);
    clone.m_origScale = float3(1, 1, 1);
    clone.m_pad = 0;
    RWClones[g] = PackCloneInstance(clone);
}

// A winged-edge word of the glyph in output vertex numbers: the vertex is
// moved, its direction bit and the "no triangle" mark are kept.
uint PlacedWing(uint word, uint firstVertex)
{
    return word == kNoTriangle ? word : word + firstVertex;
}

[numthreads(64, 1, 1)]
void GenerateGeometryIndicesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    TextCharacter c;
    if (!CharacterOf(group.x, c))
        return;
    FontGlyphRange r = RangeOf(c.glyphSlot);
    uint total = r.triangleCounts & 0xFFFFu;
    uint front = min(r.triangleCounts >> 16, total);
    uint uvCount = Length_VertexUVs();
    for (uint t = thread.x; t < total; t += kGroupSize) {
        uint outT = c.firstTriangle + t;
        uint f = 3 * (r.firstTriangle + t);
        uint corner = 3 * outT;
        if (corner + 2 >= Length_RWCorners())
            break;
        uint v[3] = {FontIndices[f + 2].v + c.firstVertex, FontIndices[f + 1].v + c.firstVertex,
                     FontIndices[f].v + c.firstVertex};
        for (uint k = 0; k < 3; ++k) {
            RWCorners[corner + k].v = v[k];
            if (corner + k < Length_RWUVs())
                RWUVs[corner + k].v = v[k] < uvCount ? VertexUVs[v[k]].v : float2(0, 0);
        }
        if (outT < Length_RWPolygons())
            RWPolygons[outT].v = uint2(corner, 3);
        if (t < front) {
            uint at = 3 * (c.firstFrontTriangle + t);
            if (at + 2 < Length_RWFrontCorners()) {
                RWFrontCorners[at].v = corner;
                RWFrontCorners[at + 1].v = corner + 1;
                RWFrontCorners[at + 2].v = corner + 2;
            }
        } else {
            uint at = 3 * (c.firstExtrudedTriangle + t - front);
            if (at + 2 < Length_RWExtrudedCorners()) {
                RWExtrudedCorners[at].v = corner;
                RWExtrudedCorners[at + 1].v = corner + 1;
                RWExtrudedCorners[at + 2].v = corner + 2;
            }
        }
    }
    for (uint e = thread.x; e < r.edgeCount; e += kGroupSize) {
        uint o = c.firstEdge + e;
        if (o >= Length_RWWingedEdges())
            break;
        uint4 w = FontWingedEdges[r.firstEdge + e].v;
        w = uint4(w.x + c.firstVertex, w.y + c.firstVertex, PlacedWing(w.z, c.firstVertex), PlacedWing(w.w, c.firstVertex));
        RWWingedEdges[o].v = w;
        if (2 * o + 1 < Length_RWLineIndices()) {
            RWLineIndices[2 * o].v = w.x;
            RWLineIndices[2 * o + 1].v = w.y;
        }
    }
}

float3 CornerPosition(uint corner)
{
    uint n = Length_Positions();
    uint v = Corners[corner].v;
    return v < n ? Positions[v].v.xyz : float3(0, 0, 0);
}

// One thread per triangle: its unit normal, quantised to 0..255 a
// component, weighted by a thousand times its doubled area plus one, into
// each of its three vertices.
[numthreads(64, 1, 1)]
void GenerateNormalsPass0CS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    if (t >= NumTriangles || 3 * t + 2 >= Length_Corners())
        return;
    float3 p0 = CornerPosition(3 * t), p1 = CornerPosition(3 * t + 1), p2 = CornerPosition(3 * t + 2);
    float3 a = p1 - p2, b = p0 - p2;
    if (!(length(a) > 0.0) || !(length(b) > 0.0))
        return;
    float3 face = cross(p1 - p0, p2 - p0);
    float l = length(face);
    if (!(l > 0.0))
        return;
    float3 n = face / l;
    uint w = uint(min(1000.0 * length(cross(a, b)), kMaxNormalWeight)) + 1;
    uint3 q = uint3((n * 0.5 + 0.5) * 255.0) * w;
    uint sums = Length_RWNormalSums();
    for (uint k = 0; k < 3; ++k) {
        uint v = Corners[3 * t + k].v;
        if (v >= sums)
            continue;
        uint previous;
        InterlockedAdd(RWNormalSums[v].v.x, q.x, previous);
        InterlockedAdd(RWNormalSums[v].v.y, q.y, previous);
        InterlockedAdd(RWNormalSums[v].v.z, q.z, previous);
        InterlockedAdd(RWNormalSums[v].v.w, w, previous);
    }
}

// One thread per vertex: the weighted mean back to a unit normal; zero
// for a vertex no triangle reached.
[numthreads(64, 1, 1)]
void GenerateNormalsPass1CS(uint3 id : SV_DispatchThreadID)
{
    uint v = id.x;
    if (v >= NumVertices || v >= Length_RWNormals())
        return;
    uint4 s = v < Length_NormalSums() ? NormalSums[v].v : uint4(0, 0, 0, 0);
    float3 n = float3(0, 0, 0);
    if (s.w > 0) {
        n = float3(s.xyz) / float(s.w) * (2.0 / 255.0) - 1.0;
        float l = length(n);
        n = l > 0.0 ? n / l : n;
    }
    RWNormals[v].v = float4(n, 0.0);
}

#define COMPUTE_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COMPUTE_TECHNIQUE(GenerateGeometry)
COMPUTE_TECHNIQUE(GenerateGeometryIndices)
COMPUTE_TECHNIQUE(GenerateGeometryCloneEffectors)
COMPUTE_TECHNIQUE(GenerateClones)
COMPUTE_TECHNIQUE(GenerateNormalsPass0)
COMPUTE_TECHNIQUE(GenerateNormalsPass1)
