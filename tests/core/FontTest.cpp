// Fonts through FreeType with DejaVu Sans: faces per size, glyph boxes in
// 26.6 units on a shared origin, spaces and missing characters, both
// kerning tables, and the refusals.

#include "support/LogCapture.h"
#include "core/system/Font.h"
#include "core/system/FreeTypeHandler.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <utility>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace {

using namespace Tessarine::Core;

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font file in a block the Font takes over.
void LoadFile(Font& font, const char* path)
{
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* block = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), block);
    font.SetData(block, uint32_t(bytes.size()));
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadFile(font, kDejaVu);
        face = font.GetFace(32, 0, 1.0f);
        ASSERT_NE(face, nullptr);
        ASSERT_TRUE(face->IsLoaded());
    }

    Font font;
    FontFace* face = nullptr;
};

TEST_F(FontTest, FacesAreKeyedBySizeStyleAndScale)
{
    EXPECT_EQ(font.GetFace(32, 0, 1.0005f), face);
    FontFace* larger = font.GetFace(32, 0, 1.01f);
    EXPECT_NE(larger, face);
    EXPECT_NE(font.GetFace(32, 1, 1.0f), face);
    EXPECT_NE(font.GetFace(16, 0, 1.0f), face);
    EXPECT_EQ(font.GetNumFaces(), 4);
    EXPECT_NE(g_ftLibrary, nullptr);
}

TEST_F(FontTest, GlyphsAreIn26Dot6UnitsOfTheSize)
{
    // 100 preload entries, one of them twice.
    EXPECT_EQ(face->GetGlyphCount(), 99);
    const Glyph* h = face->GetGlyph(u'H', false);
    ASSERT_NE(h, nullptr);
    EXPECT_GT(h->GetNumVertices(), 0);
    // DejaVu's capitals stand 1493 of 2048 units per em; a 32-point face
    // has 2048 units per em (hinting moves edges by up to a pixel).
    EXPECT_NEAR(h->m_maxY - h->m_minY, 1493.0f, 64.0f);
    EXPECT_NEAR(float(h->m_advanceX), 1540.0f, 64.0f);

    // The same glyph at twice the size is twice as large.
    FontFace* doubled = font.GetFace(32, 0, 2.0f);
    const Glyph* h2 = doubled->GetGlyph(u'H', false);
    ASSERT_NE(h2, nullptr);
    EXPECT_NEAR(h2->m_maxY - h2->m_minY, 2.0f * (h->m_maxY - h->m_minY), 64.0f);

    // Every preloaded outline shares the minimum corner as origin.
    float minX = FLT_MAX, minY = FLT_MAX;
    for (int32_t slot = 0; slot < face->GetGlyphCount(); ++slot) {
        const Glyph* g = face->GetGlyphAt(slot);
        if (g->GetNumVertices() == 0)
            continue;
        minX = std::min(minX, g->m_minX);
        minY = std::min(minY, g->m_minY);
    }
    EXPECT_EQ(minX, 0.0f);
    EXPECT_EQ(minY, 0.0f);
    EXPECT_EQ(face->GetGlyphAt(face->GetGlyphCount()), nullptr);
    EXPECT_EQ(face->GetGlyphAt(-1), nullptr);
}

TEST_F(FontTest, SpaceMissingAndLaterGlyphs)
{
    const Glyph* space = face->GetGlyph(u' ', false);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->GetNumVertices(), 0);
    EXPECT_EQ(space->m_minX, FLT_MAX);
    EXPECT_EQ(space->m_maxY, -FLT_MAX);
    EXPECT_GT(space->m_advanceX, 0);
    EXPECT_EQ(face->m_opticalKerningMap.count(space->m_glyphIndex), 0u);

    // Not preloaded: found only when loading is asked for.
    EXPECT_EQ(face->GetGlyphSlot(u'\u00e9'), -1);
    EXPECT_EQ(face->GetGlyph(u'\u00e9', false), nullptr);
    const Glyph* e = face->GetGlyph(u'\u00e9', true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(face->GetGlyphSlot(u'\u00e9'), face->GetGlyphCount() - 1);
    EXPECT_GE(e->m_minY, 0.0f);

    // A code unit the font does not map loads glyph 0.
    const Glyph* missing = face->GetGlyph(char16_t(0xFFFF), true);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->m_glyphIndex, 0u);
}

TEST_F(FontTest, OutlinesAreClosedContours)
{
    const Glyph* o = face->GetGlyph(u'o', false);
    ASSERT_NE(o, nullptr);
    // Two contours of sampled curves, each closed: as many edges as points.
    EXPECT_EQ(o->GetNumBoundaryEdges(), o->GetNumVertices());
    EXPECT_GT(o->GetNumVertices(), 40);
    for (int32_t e = 0; e < o->GetNumBoundaryEdges(); ++e) {
        EXPECT_LT(o->m_boundaryEdges[2 * e], uint32_t(o->GetNumVertices()));
        EXPECT_LT(o->m_boundaryEdges[2 * e + 1], uint32_t(o->GetNumVertices()));
    }
    // Every point lies in the box.
    for (const Vector2& v : o->m_vertices) {
        EXPECT_GE(v.x, o->m_minX);
        EXPECT_LE(v.y, o->m_maxY);
    }
}

TEST_F(FontTest, KerningTables)
{
    // Optical: two straight stems touch with the gap of 2 (value 0); the
    // slanted sides of A and V leave room (a negative value).
    EXPECT_NEAR(face->GetOpticalKerning(u'l', u'l').x, 0.0f, 1.0f);
    EXPECT_LT(face->GetOpticalKerning(u'A', u'V').x, -50.0f);
    EXPECT_EQ(face->GetOpticalKerning(u'A', u'V').y, 0.0f);
    EXPECT_EQ(face->GetOpticalKerning(u' ', u'a').x, 0.0f);

    // The font's table, in design units, where the font carries one.
    if (!face->m_kerningMap.empty()) {
        EXPECT_LT(face->GetKerning(u'A', u'V').x, 0.0f);
    }
    EXPECT_EQ(face->GetKerning(u'l', u'l').x, 0.0f);
}

TEST_F(FontTest, OpticalKerningOfEachPairIsTheGapOfItsOutlines)
{
    // Each pair of preloaded glyphs: the entry is the outlines' gap, as
    // OpticalGap measures it, whenever and however often it is asked for;
    // none where the profiles never meet or a glyph has no height. A glyph
    // loaded after the face has no entry.
    const std::pair<char16_t, char16_t> pairs[] = {{u'A', u'V'}, {u'V', u'A'}, {u'l', u'l'}, {u'T', u'o'},
                                                   {u'o', u'T'}, {u'A', u'V'}, {u' ', u'a'}, {u'a', u' '},
                                                   {u'f', u'.'}, {u'.', u'f'}};
    for (const auto& [left, right] : pairs) {
        const Glyph* a = face->GetGlyph(left, false);
        const Glyph* b = face->GetGlyph(right, false);
        ASSERT_TRUE(a && b);
        const float gap = OpticalGap(*a, *b);
        const FontFace::KerningValue value = face->GetOpticalKerning(left, right);
        EXPECT_FLOAT_EQ(value.x, gap < 1000000.0f ? (gap - 2.0f) * -0.5f : 0.0f) << char(left) << char(right);
        EXPECT_EQ(value.y, 0.0f);
    }
    const Glyph* later = face->GetGlyph(u'\u00c0', true);
    ASSERT_NE(later, nullptr);
    EXPECT_LT(OpticalGap(*face->GetGlyph(u'A', false), *later), 1000000.0f);
    EXPECT_EQ(face->GetOpticalKerning(u'A', u'\u00c0').x, 0.0f);
    EXPECT_EQ(face->GetOpticalKerning(u'\u00c0', u'A').x, 0.0f);
}

// Twice the signed area of a glyph triangle (positive: counter-clockwise
// with y up).
float TwiceArea(const Glyph& g, int32_t t)
{
    const Vector2& a = g.m_vertices[int32_t(g.m_triangles[3 * t])];
    const Vector2& b = g.m_vertices[int32_t(g.m_triangles[3 * t + 1])];
    const Vector2& c = g.m_vertices[int32_t(g.m_triangles[3 * t + 2])];
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

float FilledArea(const Glyph& g)
{
    float area = 0.0f;
    for (int32_t t = 0; t < g.GetNumTriangles(); ++t) area += 0.5f * TwiceArea(g, t);
    return area;
}

TEST_F(FontTest, GlyphMeshesAreClosedExtrusionsOfTheFilledOutline)
{
    for (char16_t c : {u'o', u'B', u'%', u'g', u'8'}) {
        SCOPED_TRACE(int(c));
        const Glyph* g = face->GetGlyph(c, false);
        ASSERT_NE(g, nullptr);
        const int32_t n = g->GetNumVertices(), T = g->GetNumTriangles(), E = g->GetNumBoundaryEdges();
        ASSERT_GT(T, 0);
        EXPECT_EQ(g->GetNumMeshVertices(), 3 * n);
        EXPECT_EQ(g->GetNumMeshTriangles(), 2 * T + 4 * E);
        EXPECT_EQ(g->m_outlineNormals.GetCount(), n);
        for (int32_t t = 0; t < T; ++t) EXPECT_GE(TwiceArea(*g, t), 0.0f) << t;

        // Closed: every undirected edge of the mesh is used by exactly two
        // triangles, once in each direction.
        std::map<std::pair<uint32_t, uint32_t>, int> directed;
        for (int32_t t = 0; t < g->GetNumMeshTriangles(); ++t)
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = g->m_meshTriangles[3 * t + k], b = g->m_meshTriangles[3 * t + (k + 1) % 3];
                ASSERT_LT(a, uint32_t(3 * n));
                if (a != b) ++directed[{a, b}];
            }
        for (const auto& [edge, uses] : directed) {
            EXPECT_EQ(uses, 1) << edge.first << "-" << edge.second;
            EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
        }
        // The back at z 1, the rest at z 0; only the front set is bevelled.
        for (int32_t v = 0; v < 3 * n; ++v) {
            EXPECT_EQ(g->m_meshPositions[3 * v + 2], v >= n && v < 2 * n ? 1.0f : 0.0f);
            EXPECT_EQ(g->m_meshBevelDirections[3 * v + 2], v >= 2 * n ? -0.01f : 0.0f);
        }
    }
}

TEST_F(FontTest, OutlineNormalsPointAwayFromTheShape)
{
    // The outer contour of "o": at its lowest point the outline faces down,
    // at its rightmost right; the counter's lowest point faces up (into the
    // hole).
    const Glyph* o = face->GetGlyph(u'o', false);
    ASSERT_NE(o, nullptr);
    int32_t lowest = 0, rightmost = 0;
    for (int32_t v = 0; v < o->GetNumVertices(); ++v) {
        if (o->m_vertices[v].y < o->m_vertices[lowest].y) lowest = v;
        if (o->m_vertices[v].x > o->m_vertices[rightmost].x) rightmost = v;
    }
    EXPECT_LT(o->m_outlineNormals[lowest].y, -0.9f);
    EXPECT_GT(o->m_outlineNormals[rightmost].x, 0.9f);
    const float midX = 0.5f * (o->m_minX + o->m_maxX), midY = 0.5f * (o->m_minY + o->m_maxY);
    int32_t hole = -1; // the counter's lowest point: the nearest below the centre
    for (int32_t v = 0; v < o->GetNumVertices(); ++v) {
        const Vector2& p = o->m_vertices[v];
        if (std::fabs(p.x - midX) < 64.0f && p.y < midY && (hole < 0 || p.y > o->m_vertices[hole].y)) hole = v;
    }
    ASSERT_GE(hole, 0);
    EXPECT_GT(o->m_outlineNormals[hole].y, 0.9f);
    // The bevel moves the front inwards: against the normal.
    const int32_t n = o->GetNumVertices();
    EXPECT_EQ(o->m_meshBevelDirections[3 * (2 * n + lowest) + 1], 1.0f);
}

TEST(GlyphMeshTest, OverlappingContoursFollowTheOutlineFillRule)
{
    // Two 100 x 100 squares overlapping in a 50 x 50 corner, both
    // counter-clockwise: the non-zero rule fills the union (17,500), the
    // odd rule leaves the overlap empty (15,000).
    GlyphContour contours[2];
    for (const Vector2& p : {Vector2(0, 0), Vector2(100, 0), Vector2(100, 100), Vector2(0, 100)})
        contours[0].pointList.PushBack(p);
    for (const Vector2& p : {Vector2(50, 50), Vector2(150, 50), Vector2(150, 150), Vector2(50, 150)})
        contours[1].pointList.PushBack(p);
    Glyph nonZero, evenOdd;
    ASSERT_TRUE(TessellateGlyph(nonZero, 1.0f, contours, 2, 0));
    ASSERT_TRUE(TessellateGlyph(evenOdd, 1.0f, contours, 2, 2));
    EXPECT_NEAR(FilledArea(nonZero), 17500.0f, 1.0f);
    EXPECT_NEAR(FilledArea(evenOdd), 15000.0f, 1.0f);
    // The two crossings are new vertices after the contour points.
    EXPECT_EQ(evenOdd.GetNumVertices(), 10);
    EXPECT_FLOAT_EQ(evenOdd.m_minX, 0.0f);
    EXPECT_FLOAT_EQ(evenOdd.m_maxX, 150.0f);
    for (const Glyph* g : {&nonZero, &evenOdd})
        EXPECT_EQ(g->GetNumMeshTriangles(), 2 * g->GetNumTriangles() + 4 * g->GetNumBoundaryEdges());

    Glyph empty;
    ASSERT_TRUE(TessellateGlyph(empty, 1.0f, nullptr, 0, 0));
    EXPECT_EQ(empty.GetNumVertices(), 0);
    EXPECT_EQ(empty.GetNumMeshTriangles(), 0);
    EXPECT_EQ(empty.m_minX, FLT_MAX);
}

TEST_F(FontTest, KerningIsFreeTypesOwnAnswerInDesignUnits)
{
    // The same font opened by FreeType alone.
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face peer = nullptr;
    ASSERT_EQ(FT_New_Face(library, kDejaVu, 0, &peer), 0);
    ASSERT_TRUE(FT_HAS_KERNING(peer)) << "DejaVu Sans carries a kerning table";
    int kerned = 0;
    for (const auto& [left, right] : {std::pair{u'A', u'V'}, std::pair{u'T', u'o'}, std::pair{u'L', u'T'},
                                      std::pair{u'V', u'a'}, std::pair{u'l', u'l'}, std::pair{u'x', u'H'}}) {
        FT_Vector v{};
        ASSERT_EQ(FT_Get_Kerning(peer, FT_Get_Char_Index(peer, left), FT_Get_Char_Index(peer, right),
                                 FT_KERNING_UNSCALED, &v), 0);
        EXPECT_EQ(face->GetKerning(left, right).x, float(v.x)) << char(left) << char(right);
        EXPECT_EQ(face->GetKerning(left, right).y, float(v.y)) << char(left) << char(right);
        kerned += v.x != 0;
    }
    EXPECT_GE(kerned, 2);
    FT_Done_Face(peer);
    FT_Done_FreeType(library);
}

TEST(FontGapTest, RayDistanceAndOpticalGapOnSquares)
{
    auto square = [](Glyph& g, float x0, float y0, float x1, float y1) {
        g.m_vertices.PushBack(Vector2(x0, y0));
        g.m_vertices.PushBack(Vector2(x1, y0));
        g.m_vertices.PushBack(Vector2(x1, y1));
        g.m_vertices.PushBack(Vector2(x0, y1));
        for (uint32_t i = 0; i < 4; ++i) {
            g.m_boundaryEdges.PushBack(i);
            g.m_boundaryEdges.PushBack((i + 1) % 4);
        }
        g.m_minX = x0, g.m_minY = y0, g.m_maxX = x1, g.m_maxY = y1;
    };
    Glyph a, b, empty, flat;
    square(a, 0, 0, 10, 64);
    square(b, 100, 32, 110, 100); // meets a's heights from 32 up
    EXPECT_FLOAT_EQ(RayDistanceToOutline(a, Vector2(11, 5), Vector2(-1, 0)), 1.0f);
    EXPECT_FLOAT_EQ(RayDistanceToOutline(a, Vector2(11, 80), Vector2(-1, 0)), 1000000.0f);
    EXPECT_FLOAT_EQ(RayDistanceToOutline(empty, Vector2(0, 0), Vector2(1, 0)), 1000000.0f);
    EXPECT_FLOAT_EQ(OpticalGap(a, b), 2.0f);
    square(flat, 0, 5, 10, 5);
    EXPECT_EQ(OpticalGap(flat, b), FLT_MAX);
    Glyph low;
    square(low, 0, 200, 10, 300); // b never reaches these heights
    EXPECT_GE(OpticalGap(low, b), 1000000.0f);
}

TEST(FontFailureTest, RefusalsAreLoggedAndKept)
{
    TessTest::LogCapture log(true);
    Font none;
    FontFace* face = none.GetFace(32, 0, 1.0f);
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->IsLoaded());
    EXPECT_TRUE(log.Contains("invalid memstream"));
    EXPECT_EQ(none.GetFace(32, 0, 1.0f), face); // kept and returned again
    EXPECT_EQ(face->GetGlyph(u'a', true), nullptr);
    EXPECT_EQ(face->GetKerning(u'a', u'b').x, 0.0f);

    Font garbage;
    auto* bytes = new uint8_t[64]();
    garbage.SetData(bytes, 64);
    EXPECT_FALSE(garbage.GetFace(32, 0, 1.0f)->IsLoaded());
    EXPECT_TRUE(log.Contains("unable to load font"));

    Font zero;
    LoadFile(zero, kDejaVu);
    for (float scale : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        log.Clear();
        EXPECT_FALSE(zero.GetFace(32, 0, scale)->IsLoaded()) << scale;
        EXPECT_TRUE(log.Contains("unable to set font size")) << scale;
    }
    EXPECT_TRUE(zero.GetFace(12, 0, 1.0f)->IsLoaded());
}

} // namespace
