#pragma once
// The CPU side of solid text: the glyph meshes of one font face gathered
// into the font tables (TextFontData) and the layout of a text node's
// string into character records (TextLayout), both uploaded for the
// generator passes; and the mesh those records make (TextMesh), the same
// work as the generator passes done on the CPU, the reference they are
// checked against: every character's glyph mesh placed, extruded and
// bevelled, its triangle corners with their winding reversed, the front,
// extruded and edge index lists, the winged edges, and the vertex and
// per-corner normals.
//
// Units: glyph coordinates are 26.6 values of the face size (64 per pixel);
// the mesh is in node space, x and y times size scale / 64, z times the
// extrusion. Records are laid out as the GPU reads them (40-byte
// characters, 24-byte glyph ranges, 16-byte winged edges).

#include "fwd/geometry/PrimitiveMeshGenerators.h"

#include <cfloat>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace Tessarine::Core {
class FontFace;
}
namespace Tessarine::Scenegraph {
class TextNode;
}

namespace Tessarine::Fwd {

struct TextCharacter {
    uint32_t m_glyphSlot;
    float m_x; // the glyph origin
    float m_y; // the baseline
    uint32_t m_firstVertex;
    uint32_t m_firstTriangle;
    float m_letterIndex;
    float m_wordIndex;
    uint32_t m_firstFrontTriangle;
    uint32_t m_firstExtrudedTriangle;
    uint32_t m_firstEdge;
};
static_assert(sizeof(TextCharacter) == 40, "character records are 40 bytes");

struct FontGlyphRange {
    uint32_t m_firstVertex;
    uint32_t m_vertexCount;   // 3n
    uint32_t m_firstTriangle;
    uint32_t m_triangleCounts; // front count T in the high 16 bits, 2T + 4E in the low 16
    uint32_t m_firstEdge;
    uint32_t m_edgeCount;

    uint32_t GetFrontTriangles() const { return m_triangleCounts >> 16; }
    uint32_t GetTriangles() const { return m_triangleCounts & 0xFFFFu; }
};
static_assert(sizeof(FontGlyphRange) == 24, "glyph ranges are 24 bytes");

using WingedEdge = PrimitiveMesh::EdgeRecord;
static_assert(sizeof(WingedEdge) == 16, "winged edges are 16 bytes");

// The winged edges of a triangle list: per edge its two vertices (smaller
// first) and the vertex opposite it in each of its (at most two)
// triangles, bit 31 set where that triangle runs it from the larger
// vertex. Ordered by smaller vertex, then first meeting. The edge count.
uint32_t BuildWingedEdges(const uint32_t* indices, uint32_t triangleCount, uint32_t vertexCount,
                          std::vector<WingedEdge>& out);

// The meshes of every glyph a face has loaded, in slot order.
struct TextFontData {
    std::vector<float> m_positions;        // 3 per vertex
    std::vector<float> m_bevelDirections;  // 3 per vertex
    std::vector<uint32_t> m_indices;       // glyph-local vertices, 3 per triangle
    std::vector<uint32_t> m_vertexTriangleLists; // per vertex: first entry (over all glyphs), count
    std::vector<uint32_t> m_vertexTriangles;     // glyph-local triangles, grouped per vertex
    std::vector<WingedEdge> m_wingedEdges;       // glyph-local vertices
    std::vector<FontGlyphRange> m_ranges;        // per slot

    // The range of a slot; empty (all zero) for a slot beyond the tables.
    FontGlyphRange GetRange(uint32_t slot) const;
};

// The characters the text geometry can draw besides the face's own preload
// list; loaded into the face before its tables are built.
extern const char16_t kTextCharacterList[127];

// Loads the character list into the face and gathers every loaded glyph;
// false (and empty tables) when the glyphs have no vertices or triangles.
bool BuildTextFontData(Core::FontFace& face, TextFontData& out);

// The layout of a string: what the text node's settings and its envelopes'
// current values make of it.
struct TextLayout {
    std::vector<TextCharacter> m_characters;
    uint32_t m_vertexCount = 0;
    uint32_t m_triangleCount = 0;
    uint32_t m_frontTriangleCount = 0;
    uint32_t m_extrudedTriangleCount = 0;
    uint32_t m_edgeCount = 0;
    // Of every laid-out glyph, shown or not, in glyph units.
    float m_min[2] = {FLT_MAX, FLT_MAX};
    float m_max[2] = {-FLT_MAX, -FLT_MAX};
    // From the count pass.
    uint32_t m_wordCount = 0;
    uint32_t m_letterCount = 0;
    // The characters measuring the lines stepped over (what wrapping costs).
    uint64_t m_measuredCharacters = 0;
};

// What the layout asks of a line: the node's MeasureLine of
// line.substr(start), with maxWidth and breakIndex as there.
using TextRestMeasure =
    std::function<float(std::u16string_view line, size_t start, float maxWidth, int32_t* breakIndex)>;

// Lays out the node's displayed text with the face; false when it makes no
// geometry (no glyph with vertices). The lines are measured with a
// TextLineMeasure unless another measure is given.
bool LayoutText(Scenegraph::TextNode& node, Core::FontFace& face, const TextFontData& font, TextLayout& out,
                const TextRestMeasure& measureRest = {});

struct TextMesh {
    std::vector<float> m_positions;     // 4 per vertex, w 0
    std::vector<float> m_uvs;           // 2 per vertex
    std::vector<uint32_t> m_cornerRemap; // the vertex of each corner, 3 per triangle
    std::vector<float> m_cornerUVs;     // 2 per corner
    std::vector<uint32_t> m_polygons;   // first corner, 3 per triangle
    std::vector<uint32_t> m_frontCorners;    // corner numbers, 3 per front triangle
    std::vector<uint32_t> m_extrudedCorners; // corner numbers, 3 per extruded triangle
    std::vector<uint32_t> m_lineIndices;     // 2 vertices per edge
    std::vector<WingedEdge> m_wingedEdges;
    std::vector<uint32_t> m_vertexTriangleLists; // per vertex: first entry, count
    std::vector<uint32_t> m_vertexTriangles;
    std::vector<float> m_vertexNormals; // 4 per vertex
    std::vector<float> m_cornerNormals; // 4 per corner
    float m_boundsMin[3] = {0, 0, 0};
    float m_boundsMax[3] = {0, 0, 0};

    uint32_t GetVertexCount() const { return uint32_t(m_positions.size() / 4); }
    uint32_t GetTriangleCount() const { return uint32_t(m_cornerRemap.size() / 3); }
};

// Places every character's glyph mesh: x and y are (glyph + character
// position) / 64 plus the bevel direction times bevelAmount, then times
// sizeScale; z is the glyph's z plus the bevel's, times extrudeAmount.
void GenerateTextMesh(const TextFontData& font, const TextLayout& layout, float sizeScale, float extrudeAmount,
                      float bevelAmount, TextMesh& out);

// Area-weighted vertex normals, then per-corner normals that average the
// faces around the corner's vertex within the smoothing angle (degrees).
void GenerateTextNormals(TextMesh& mesh, float smoothingAngle);

} // namespace Tessarine::Fwd
