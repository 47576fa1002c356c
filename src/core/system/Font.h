#pragma once
// A TrueType or OpenType font held in memory, and its faces: one per point
// size, style key and scale, each with the glyphs it has loaded and two
// kerning tables (the font's own and an optical one measured from the
// glyph outlines). Glyph coordinates are FreeType 26.6 values taken as
// floats (64 units per pixel, one point per pixel), shifted so that every
// glyph of a face shares the minimum corner of the preloaded glyphs as its
// origin. Main thread only.
//
// What the text layout reads of a glyph: its box, whether it has an
// outline, its advance and its hinting deltas. Each glyph also carries its
// filled shape (the contours, curves sampled into points, triangulated by
// the region tessellator) and a closed extrusion mesh built from it, ready
// for the text geometry to place, extrude and bevel.

#include "core/math/Vector2.h"
#include "core/system/DynamicArray.h"

#include <cfloat>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <string>
#include <memory>

namespace Tessarine::Core {

class MemStream;
class Stream;
struct FaceRecord;

struct Glyph {
    float m_minX = FLT_MAX;
    float m_minY = FLT_MAX;
    float m_maxX = -FLT_MAX;
    float m_maxY = -FLT_MAX;
    // The outline vertices: the contour points, contour after contour, then
    // the points the tessellator added where contours cross (n in all).
    DynamicArray<Vector2> m_vertices;
    // Per outline vertex, the unit outward direction of the outline there;
    // zero for a vertex on no outline edge.
    DynamicArray<Vector2> m_outlineNormals;
    // The filled shape: three vertex indices per triangle, counter-clockwise
    // seen from +z (T triangles).
    DynamicArray<uint32_t> m_triangles;
    // The outline: the edges used by one triangle only, as (smaller,
    // larger) index pairs (E edges).
    DynamicArray<uint32_t> m_boundaryEdges;
    // The extrusion mesh over 3n vertices: set 0 (z 0) at [0, n), set 1
    // (z 1, the back) at [n, 2n), set 2 (z 0, the bevelled front) at
    // [2n, 3n); three floats per vertex for positions and bevel directions.
    // Its 2T + 4E triangles are the front, the back, then per outline edge
    // two side-wall and two bevel-ring triangles.
    DynamicArray<float> m_meshPositions;
    DynamicArray<float> m_meshBevelDirections;
    DynamicArray<uint32_t> m_meshTriangles;
    uint32_t m_glyphIndex = 0;
    int32_t m_advanceX = 0;
    int32_t m_advanceY = 0;
    int32_t m_lsbDelta = 0;
    int32_t m_rsbDelta = 0;

    // 0 for a glyph without outline (the space).
    int32_t GetNumVertices() const { return m_vertices.GetCount(); }
    int32_t GetNumBoundaryEdges() const { return m_boundaryEdges.GetCount() / 2; }
    int32_t GetNumTriangles() const { return m_triangles.GetCount() / 3; }
    int32_t GetNumMeshVertices() const { return m_meshPositions.GetCount() / 3; }
    int32_t GetNumMeshTriangles() const { return m_meshTriangles.GetCount() / 3; }
    // Moves the outline, the mesh and the box.
    void Shift(float dx, float dy);
};

// One contour of a glyph outline, curves sampled into points.
struct GlyphContour {
    DynamicArray<Vector2> pointList;
};

// Fills the glyph's outline vertices, box, triangles, boundary edges,
// outline normals and extrusion mesh from its contours; the odd winding
// rule when outlineFlags has FreeType's even-odd bit (2), else non-zero.
// The tessellator is told the plane's normal is (0, 0, normalZ).
bool TessellateGlyph(Glyph& glyph, float normalZ, const GlyphContour* contours, int32_t contourCount,
                     int32_t outlineFlags);

class FontFace {
public:
    struct KerningValue {
        float x = 0.0f;
        float y = 0.0f;
    };
    using KerningMap = std::map<uint32_t, std::map<uint32_t, KerningValue>>;

    static constexpr int32_t kNumCodeUnits = 65536;

    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Opens face 0 of the font in the stream at the size (point size x
    // scale points, one point per pixel) and preloads the common glyphs and
    // both kerning tables. False, with a log record, when it cannot.
    bool Load(Stream* stream, int32_t pointSize, int32_t styleKey, float scale);
    bool IsLoaded() const { return m_faceRecord != nullptr; }
    // The font file's name, for the records of Load.
    void SetSourceName(const std::string& name) { m_sourceName = name; }

    // With load, a missing glyph is loaded first; null when there is none.
    const Glyph* GetGlyph(char16_t codeUnit, bool load);
    // The tables' entries for the two characters' glyphs (loaded when
    // missing); (0, 0) without an entry or a glyph.
    KerningValue GetKerning(char16_t left, char16_t right);
    KerningValue GetOpticalKerning(char16_t left, char16_t right);

    int32_t GetGlyphCount() const { return m_glyphs.GetCount(); }
    const Glyph* GetGlyphAt(int32_t slot) const;
    int32_t GetGlyphSlot(char16_t codeUnit) const { return m_codeUnitSlots[codeUnit]; }

    int32_t GetPointSize() const { return m_pointSize; }
    int32_t GetStyleKey() const { return m_styleKey; }
    float GetScale() const { return m_scale; }

    KerningMap m_kerningMap;
    // The optical entries measured so far (GetOpticalKerning measures a
    // pair of preloaded glyphs when it is first asked for).
    KerningMap m_opticalKerningMap;

private:
    bool LoadGlyph(char16_t codeUnit);
    bool EnsureGlyph(char16_t codeUnit);
    void ShiftGlyph(Glyph& glyph) const { glyph.Shift(-m_minCorner.x, -m_minCorner.y); }
    void BuildKerning();
    void BuildOpticalKerning();
    void MeasureOpticalKerning(uint32_t left, uint32_t right);
    KerningValue Lookup(const KerningMap& map, char16_t left, char16_t right);

    std::string m_sourceName;
    DynamicArray<Glyph*> m_glyphs; // owned
    std::unique_ptr<int32_t[]> m_codeUnitSlots;
    int32_t m_pointSize = 0;
    int32_t m_styleKey = 0;
    float m_scale = 1.0f;
    FaceRecord* m_faceRecord = nullptr; // owned; null until loaded
    Vector2 m_minCorner{FLT_MAX, FLT_MAX};
    Vector2 m_maxCorner{-FLT_MAX, -FLT_MAX};
    // The optical kerning's glyphs, those preloaded: their slots by glyph
    // index, the right profile of each once measured, the pairs measured.
    struct OpticalProfile {
        std::vector<float> heights;
        std::vector<float> distances;
        bool measured = false;
        bool usable = false;
    };
    std::unordered_map<uint32_t, int32_t> m_opticalSlots;
    std::vector<OpticalProfile> m_opticalProfiles;
    std::unordered_set<uint64_t> m_opticalPairs;
};

// The gap between the right profile of a and the left profile of b when
// their boxes touch, plus 2; FLT_MAX for a glyph a without height, 1e6 or
// more when the profiles never meet at a's heights.
float OpticalGap(const Glyph& a, const Glyph& b);
// Distance along the ray to the glyph's outline within 10,000 units;
// 1,000,000 on a miss.
float RayDistanceToOutline(const Glyph& glyph, const Vector2& origin, const Vector2& direction);

class Font {
public:
    // Acquires the shared FreeType library.
    Font();
    // Deletes the faces, releases the library, frees the bytes.
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The font file; the Font owns the block (allocated with new[]) from
    // now on, and frees any block it held before together with its faces.
    void SetData(uint8_t* bytes, uint32_t size);

    // The face for the size, made and loaded on first request. A face that
    // failed to load is kept and returned again (IsLoaded false, no glyphs).
    FontFace* GetFace(int32_t pointSize, int32_t styleKey, float scale);

    int32_t GetNumFaces() const { return m_faces.GetCount(); }
    // The file the data came from, named in the faces' records.
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }

private:
    void DeleteFaces();

    std::string m_name;

    DynamicArray<FontFace*> m_faces; // owned
    MemStream* m_stream = nullptr;   // owned; over m_data
    uint8_t* m_data = nullptr;       // owned
    uint32_t m_size = 0;
};

} // namespace Tessarine::Core
