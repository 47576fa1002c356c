// Fonts through FreeType with DejaVu Sans: faces per size, glyph boxes in
// 26.6 units on a shared origin, spaces and missing characters, both
// kerning tables, and the refusals.

#include "support/LogCapture.h"
#include "core/system/Font.h"
#include "core/system/FreeTypeHandler.h"

#include <gtest/gtest.h>

#include <cfloat>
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
    EXPECT_TRUE(log.Contains("unbable to load font"));

    Font zero;
    LoadFile(zero, kDejaVu);
    for (float scale : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        log.Clear();
        EXPECT_FALSE(zero.GetFace(32, 0, scale)->IsLoaded()) << scale;
        EXPECT_TRUE(log.Contains("unbable to set font size")) << scale;
    }
    EXPECT_TRUE(zero.GetFace(12, 0, 1.0f)->IsLoaded());
}

} // namespace
