// Solid text on the CPU with DejaVu Sans: the font tables of a face, the
// layout of strings (lines, spaces, justification, the text box, write-on,
// kerning and hinting) and the mesh the character records make.
#include "TextTestSupport.h"
#include "core/system/Font.h"
#include "fwd/geometry/TextGeometry.h"
#include "fwd/geometry/TextNode.h"
#include "scenegraph/text/TextNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::Fwd;

namespace {

class TextGeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TessTest::LoadDejaVuSans(m_font));
        m_face = m_font.GetFace(32, 0, 1.0f);
        ASSERT_TRUE(m_face->IsLoaded());
        ASSERT_TRUE(BuildTextFontData(*m_face, m_data));
        m_node.m_sizeScale = 0.1f;
    }

    // Lays the text out with the node's current settings.
    const TextLayout& Lay(const std::u16string& text)
    {
        m_node.SetFont(&m_font, 32, 0, 1.0f, m_kerning, 1.0f, 0.0f, 1.0f, 1.0f, text);
        m_node.m_preparedText = m_node.m_text;
        LayoutText(m_node, *m_face, m_data, m_layout);
        return m_layout;
    }
    // The distinct baselines of the laid-out characters, top first.
    std::vector<float> Baselines() const
    {
        std::set<float> ys;
        for (const TextCharacter& c : m_layout.m_characters) ys.insert(c.m_y);
        return std::vector<float>(ys.rbegin(), ys.rend());
    }
    float GlyphLeft(const TextCharacter& c) const { return c.m_x + m_face->GetGlyphAt(int32_t(c.m_glyphSlot))->m_minX; }

    Core::Font m_font;
    Core::FontFace* m_face = nullptr;
    TextFontData m_data;
    Scenegraph::TextNode m_node;
    TextLayout m_layout;
    float m_kerning = 1.0f;
};

TEST_F(TextGeometryTest, FontTablesGatherEveryGlyphInSlotOrder)
{
    ASSERT_EQ(m_data.m_ranges.size(), size_t(m_face->GetGlyphCount()));
    // The euro sign is not in the face's preload list but in the text list.
    EXPECT_GE(m_face->GetGlyphSlot(u'\u20AC'), 0);
    uint32_t vertices = 0, triangles = 0, edges = 0;
    for (uint32_t slot = 0; slot < m_data.m_ranges.size(); ++slot) {
        const FontGlyphRange& r = m_data.m_ranges[slot];
        const Core::Glyph* g = m_face->GetGlyphAt(int32_t(slot));
        EXPECT_EQ(r.m_firstVertex, vertices);
        EXPECT_EQ(r.m_firstTriangle, triangles);
        EXPECT_EQ(r.m_firstEdge, edges);
        EXPECT_EQ(r.m_vertexCount, uint32_t(g->GetNumMeshVertices()));
        EXPECT_EQ(r.GetFrontTriangles(), uint32_t(g->GetNumTriangles()));
        EXPECT_EQ(r.GetTriangles(), uint32_t(g->GetNumMeshTriangles()));
        // A closed mesh: every winged edge has two triangles, and by Euler
        // (a sphere per shell) E = 3/2 F.
        for (uint32_t e = 0; e < r.m_edgeCount; ++e)
            EXPECT_NE(m_data.m_wingedEdges[r.m_firstEdge + e].m_second, PrimitiveMesh::kNoPolygon);
        EXPECT_EQ(2 * r.m_edgeCount, 3 * r.GetTriangles());
        vertices += r.m_vertexCount, triangles += r.GetTriangles(), edges += r.m_edgeCount;
    }
    EXPECT_EQ(m_data.m_positions.size(), size_t(vertices) * 3);
    EXPECT_EQ(m_data.m_indices.size(), size_t(triangles) * 3);
    EXPECT_EQ(m_data.m_vertexTriangles.size(), size_t(triangles) * 3);
    EXPECT_EQ(m_data.GetRange(100000).m_vertexCount, 0u);
}

TEST_F(TextGeometryTest, WingedEdgesNameTheOppositeCornersAndTheirDirection)
{
    // Two triangles over the square 0-1-2-3 sharing the diagonal 0-2.
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    std::vector<WingedEdge> edges;
    ASSERT_EQ(BuildWingedEdges(indices, 2, 4, edges), 5u);
    const WingedEdge diagonal = edges[1]; // vertex 0's edges: 0-1, 0-2, 0-3 in meeting order
    EXPECT_EQ(diagonal.m_lo, 0u);
    EXPECT_EQ(diagonal.m_hi, 2u);
    // Triangle 0 runs 2 -> 0 (larger to smaller): its opposite vertex 1 is marked.
    EXPECT_EQ(diagonal.m_first, 1u | PrimitiveMesh::kReversedEdge);
    EXPECT_EQ(diagonal.m_second, 3u);
    EXPECT_EQ(edges[0].m_second, PrimitiveMesh::kNoPolygon);
}

TEST_F(TextGeometryTest, LinesSpacesAndJustification)
{
    // Runs of line feeds make one break; leading spaces are skipped.
    Lay(u"ab\n\n   cd");
    ASSERT_EQ(m_layout.m_characters.size(), 4u);
    EXPECT_EQ(Baselines().size(), 2u);
    EXPECT_FLOAT_EQ(Baselines()[0] - Baselines()[1], 32.0f * 64.0f + 100.0f);
    EXPECT_FLOAT_EQ(GlyphLeft(m_layout.m_characters[0]), GlyphLeft(m_layout.m_characters[2]) +
                                                              m_face->GetGlyph(u'a', false)->m_minX -
                                                              m_face->GetGlyph(u'c', false)->m_minX);

    // A space advances by word spacing x 512 and makes no character.
    Lay(u"a b");
    ASSERT_EQ(m_layout.m_characters.size(), 2u);
    const Core::Glyph* a = m_face->GetGlyph(u'a', false);
    EXPECT_NEAR(GlyphLeft(m_layout.m_characters[1]) - (GlyphLeft(m_layout.m_characters[0]) + a->m_maxX - a->m_minX),
                512.0f + m_face->GetGlyph(u'b', false)->m_minX, 0.01f);
    EXPECT_EQ(m_layout.m_characters[1].m_wordIndex, 1.0f);

    // Right: every line ends at x 0; centre: the measured width (from the
    // shared glyph origin to the right edge) is centred on 0.
    m_node.m_justification = 1;
    Lay(u"Hello\nWorld");
    EXPECT_NEAR(m_layout.m_max[0], 0.0f, 0.01f);
    for (const TextCharacter& c : m_layout.m_characters) EXPECT_LE(GlyphLeft(c), 0.0f);
    m_node.m_justification = 2;
    Lay(u"Hello");
    EXPECT_NEAR(m_layout.m_min[0] + m_layout.m_max[0], m_face->GetGlyph(u'H', false)->m_minX, 0.01f);
}

TEST_F(TextGeometryTest, TheTextBoxWrapsAndStops)
{
    m_node.m_fitToBox = 1;
    // A box 4 units wide and 22 high at size scale 0.1: 40 by 220 pixels
    // of the face, lines 33.6 pixels apart.
    m_node.m_boxX0.SetValue(-2.0f);
    m_node.m_boxX1.SetValue(2.0f);
    m_node.m_boxY0.SetValue(-20.0f);
    m_node.m_boxY1.SetValue(2.0f);
    // Words wrap at spaces; every line starts at the box's left.
    Lay(u"ab ab ab ab");
    const std::vector<float> lines = Baselines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0], 2.0f * 640.0f - (32.0f * 64.0f + 100.0f));
    for (const TextCharacter& c : m_layout.m_characters) {
        if (m_layout.m_characters.front().m_y != c.m_y && c.m_glyphSlot == m_layout.m_characters.front().m_glyphSlot) {
            EXPECT_FLOAT_EQ(GlyphLeft(c), GlyphLeft(m_layout.m_characters.front()));
        }
    }
    EXPECT_LE(m_layout.m_max[0], 2.0f * 640.0f + 1.0f);
    // A word longer than the box breaks after its first character, and the
    // lines stop at the box's bottom.
    Lay(u"WWWWWWWWWWWWWWWWWWWW");
    const size_t fitting = size_t(std::ceil((22.0f * 640.0f) / (32.0f * 64.0f + 100.0f))) - 1;
    EXPECT_EQ(m_layout.m_characters.size(), fitting);
    EXPECT_EQ(Baselines().size(), fitting);
    for (float y : Baselines()) EXPECT_GT(y, -20.0f * 640.0f);
}

TEST_F(TextGeometryTest, WriteOnShowsLettersBelowTheTime)
{
    struct Case {
        int32_t mode, function;
        float on, off, offset;
        size_t shown;
    };
    // "abcdef": letters 0-5; mode 4 scales by the letter count.
    Lay(u"abcdef");
    const float width = m_layout.m_max[0] - m_layout.m_min[0];
    for (const Case& c : {Case{2, 0, 3.5f, 0.0f, 1.0f, 4}, Case{4, 0, 0.5f, 0.0f, 1.0f, 3}, Case{1, 0, 1.0f, 0.0f, 1.0f, 6},
                          Case{2, 1, 10.0f, 0.0f, 6.0f, 2}, Case{0, 0, 0.0f, 0.0f, 1.0f, 6}}) {
        SCOPED_TRACE(c.mode * 10 + c.function);
        m_node.m_writeOnOffMode = c.mode;
        m_node.m_writeOffFunction = c.function;
        m_node.m_writeOnTime.SetValue(c.on);
        m_node.m_writeOffTime.SetValue(c.off);
        m_node.m_writeOffOnOffset.SetValue(c.offset);
        Lay(u"abcdef");
        EXPECT_EQ(m_layout.m_characters.size(), c.shown);
        // Hidden letters still take their place: the bounds cover them all.
        EXPECT_FLOAT_EQ(m_layout.m_max[0] - m_layout.m_min[0], width);
    }
}

TEST_F(TextGeometryTest, KerningModesMoveTheSecondLetterByTheTableValue)
{
    m_node.m_kerningMode = 2; // none
    Lay(u"AV");
    const float plain = GlyphLeft(m_layout.m_characters[1]);
    m_node.m_kerningMode = 0;
    m_kerning = 0.5f;
    Lay(u"AV");
    EXPECT_FLOAT_EQ(GlyphLeft(m_layout.m_characters[1]) - plain, 0.5f * m_face->GetKerning(u'A', u'V').x);
    EXPECT_LT(m_face->GetKerning(u'A', u'V').x, 0.0f);
    m_node.m_kerningMode = 1;
    Lay(u"AV");
    EXPECT_FLOAT_EQ(GlyphLeft(m_layout.m_characters[1]) - plain, 0.5f * m_face->GetOpticalKerning(u'A', u'V').x);
}

TEST_F(TextGeometryTest, TheMeshPlacesExtrudesAndBevelsEachCharacter)
{
    Lay(u"Ho");
    ASSERT_EQ(m_layout.m_characters.size(), 2u);
    const float size = 0.1f, depth = 0.5f;
    TextMesh mesh;
    GenerateTextMesh(m_data, m_layout, size, depth, 0.0f, mesh);
    EXPECT_EQ(mesh.GetVertexCount(), m_layout.m_vertexCount);
    EXPECT_EQ(mesh.GetTriangleCount(), m_layout.m_triangleCount);
    EXPECT_EQ(mesh.m_frontCorners.size() / 3 + mesh.m_extrudedCorners.size() / 3, mesh.GetTriangleCount());
    // Every vertex of the "o" lies at its glyph position, scaled; z 0 or the depth.
    const TextCharacter& o = m_layout.m_characters[1];
    const FontGlyphRange r = m_data.GetRange(o.m_glyphSlot);
    for (uint32_t i = 0; i < r.m_vertexCount; ++i) {
        const float* p = &mesh.m_positions[4 * size_t(o.m_firstVertex + i)];
        const float* f = &m_data.m_positions[3 * size_t(r.m_firstVertex + i)];
        EXPECT_FLOAT_EQ(p[0], (f[0] + o.m_x) / 64.0f * size);
        EXPECT_FLOAT_EQ(p[2], f[2] * depth);
    }
    // The corners reverse the glyph's winding; front faces then face -z.
    const uint32_t* t = &m_data.m_indices[3 * size_t(r.m_firstTriangle)];
    EXPECT_EQ(mesh.m_cornerRemap[3 * size_t(o.m_firstTriangle)], t[2] + o.m_firstVertex);
    GenerateTextNormals(mesh, 60.0f);
    const uint32_t frontCorner = mesh.m_frontCorners[0];
    EXPECT_NEAR(mesh.m_cornerNormals[4 * size_t(frontCorner) + 2], -1.0f, 1e-4f);
    // The back (first extruded triangles of the character) faces +z.
    const uint32_t backCorner = mesh.m_extrudedCorners[3 * size_t(o.m_firstExtrudedTriangle)];
    EXPECT_NEAR(mesh.m_cornerNormals[4 * size_t(backCorner) + 2], 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(mesh.m_boundsMax[2], depth);
    EXPECT_NEAR(mesh.m_boundsMin[0], m_layout.m_min[0] * size / 64.0f, 1e-5f);

    // A bevel moves the front inwards and towards -z.
    TextMesh bevelled;
    GenerateTextMesh(m_data, m_layout, size, depth, 0.5f, bevelled);
    const uint32_t n = r.m_vertexCount / 3;
    float frontMin = 1e9f, outlineMin = 1e9f;
    for (uint32_t i = 0; i < n; ++i) {
        outlineMin = std::min(outlineMin, bevelled.m_positions[4 * size_t(o.m_firstVertex + i)]);
        frontMin = std::min(frontMin, bevelled.m_positions[4 * size_t(o.m_firstVertex + 2 * n + i)]);
        EXPECT_FLOAT_EQ(bevelled.m_positions[4 * size_t(o.m_firstVertex + 2 * n + i) + 2], -0.005f * depth);
    }
    EXPECT_NEAR(frontMin - outlineMin, 0.5f * size, 1e-4f);

    // Flat text: everything at z 0.
    TextMesh flat;
    GenerateTextMesh(m_data, m_layout, size, 0.0f, 0.0f, flat);
    for (uint32_t v = 0; v < flat.GetVertexCount(); ++v) EXPECT_EQ(flat.m_positions[4 * size_t(v) + 2], 0.0f);
}

TEST_F(TextGeometryTest, NothingToDraw)
{
    EXPECT_TRUE(Lay(u"").m_characters.empty());
    EXPECT_TRUE(Lay(u"   \n  ").m_characters.empty());
    // Not in either character list: no glyph, no place.
    EXPECT_TRUE(Lay(u"\u4E00").m_characters.empty());
    Core::Font broken;
    broken.SetData(new uint8_t[16](), 16);
    m_node.SetFont(&broken, 32, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, u"abc");
    EXPECT_TRUE(m_node.m_text.empty());
    EXPECT_EQ(m_node.GetFontFace(), nullptr);
}

// The measure of a line's rest as wrapping always took it: the rest copied
// out and stepped over to its end. Characters stepped are added to `work`.
float WrapModelMeasure(const Scenegraph::TextNode& node, Core::FontFace& face, std::u16string_view line,
                       size_t start, float maxWidth, int32_t* breakIndex, uint64_t& work)
{
    const std::u16string text(line.substr(start));
    float x = 0.0f, carry = 0.0f, maxX = -FLT_MAX, lastBreakX = 0.0f;
    int32_t rightDelta = 0;
    if (breakIndex) *breakIndex = 0;
    const int32_t length = int32_t(text.size());
    int32_t i = 0;
    while (i < length && text[size_t(i)] == u' ') ++i;
    for (; i < length; ++i) {
        ++work;
        const char16_t c = text[size_t(i)];
        if (c == 0 || c == u'\n' || c == u'\r') continue;
        if (i > 0 && node.m_kerningMode == 0) carry += node.m_kerning * face.GetKerning(text[size_t(i - 1)], c).x;
        if (i > 0 && node.m_kerningMode == 1)
            carry += node.m_kerning * face.GetOpticalKerning(text[size_t(i - 1)], c).x;
        if (c == u' ') {
            x += node.m_wordSpacing * 512.0f;
            carry = 0.0f;
            if (breakIndex && maxWidth > x) *breakIndex = i, lastBreakX = x;
            continue;
        }
        const Core::Glyph* g = face.GetGlyph(c, false);
        if (!g || g->GetNumVertices() == 0) continue;
        const float left = (g->m_minX + carry) * node.m_letterSpacingScale + x;
        maxX = std::max(maxX, left + (g->m_maxX - g->m_minX));
        x = left + (g->m_maxX - g->m_minX) + node.m_letterGap * 512.0f;
        const int32_t d = rightDelta - g->m_lsbDelta;
        carry = float(g->m_advanceX + (d >= 32 ? -64 : (d < -32 ? 64 : 0))) - g->m_maxX;
        rightDelta = g->m_rsbDelta;
    }
    if (!breakIndex) return maxX;
    if (maxWidth > maxX) {
        *breakIndex = length;
        return maxX;
    }
    return lastBreakX;
}

// Words of two to eleven letters, mixed case, some with kerning pairs.
std::u16string WrapWords(size_t count)
{
    static const char16_t* const kWords[] = {u"AV",  u"Type", u"wave", u"i",      u"LTA",    u"yo",
                                             u"Wolf", u"a",   u"office", u"kerning", u"l",     u"To",
                                             u"Ave", u"jumped", u"extraordina"};
    std::u16string text;
    for (size_t i = 0; i < count; ++i) {
        if (i) text += u' ';
        text += kWords[(i * 7 + i / 5) % 15];
    }
    return text;
}

struct WrapSettings {
    const char* name;
    std::u16string text;
    float wordSpacing = 1.0f, letterGap = 0.0f, letterScale = 1.0f, kerning = 0.0f;
    int32_t kerningMode = 2;
    float boxRight = 30.0f; // the box is 0 to this wide (times 640 glyph units)
};

class TextWrapTest : public TextGeometryTest {
protected:
    // Lays the text out in a box from y 0 down to -2,000: every line of a
    // long text fits.
    void Apply(const WrapSettings& c)
    {
        m_node.SetFont(&m_font, 32, 0, 1.0f, c.kerning, c.letterScale, c.letterGap, c.wordSpacing, 1.0f, c.text);
        m_node.m_preparedText = m_node.m_text;
        m_node.m_kerningMode = c.kerningMode;
        m_node.m_fitToBox = 1;
        m_node.m_boxX0.SetValue(0.0f);
        m_node.m_boxX1.SetValue(c.boxRight);
        m_node.m_boxY0.SetValue(-2000.0f);
        m_node.m_boxY1.SetValue(0.0f);
    }
    // The layout wrapped by re-measuring each rest in full; the model's work.
    TextLayout ModelLayout(uint64_t& work)
    {
        TextLayout layout;
        work = 0;
        LayoutText(m_node, *m_face, m_data, layout,
                   [&](std::u16string_view line, size_t start, float maxWidth, int32_t* breakIndex) {
                       return WrapModelMeasure(m_node, *m_face, line, start, maxWidth, breakIndex, work);
                   });
        return layout;
    }
};

// Wrapping measures each rest only as far as can change its break, yet
// gives every character exactly the place the full measure gives it: with
// spacing, gaps and kerning that move the pen back (a later space can then
// fit again), with words longer than the box, empty lines, leading spaces
// and characters without a glyph.
TEST_F(TextWrapTest, WrappedLinesMatchTheFullMeasureBitForBit)
{
    const std::u16string words = WrapWords(300);
    const WrapSettings cases[] = {
        {"long wrapped text", words},
        {"narrow box", words, 1.0f, 0.0f, 1.0f, 0.0f, 2, 6.0f},
        {"negative word spacing", words, -1.5f},
        {"word spacing far back", words, -3.0f},
        {"negative letter gap", words, 1.0f, -1.0f},
        {"letter gap past the glyphs", words, 8.0f, -3.0f},
        {"both back, the box narrow", words, -2.0f, -1.0f, 1.0f, 0.0f, 2, 8.0f},
        {"font kerning", words, 1.0f, 0.0f, 1.0f, 1.0f, 0},
        {"strong optical kerning", words, 0.5f, 0.0f, 1.0f, 6.0f, 1},
        {"letter scale", words, 1.0f, 0.0f, 1.7f, 2.0f, 0},
        {"negative letter scale", words, 1.0f, 0.0f, -0.8f, 1.0f, 0},
        {"a word longer than the box", u"ab " + std::u16string(60, u'W') + u" cd ef", 1.0f, 0.0f, 1.0f, 1.0f, 0, 8.0f},
        {"empty lines and leading spaces", u"   lead ab\n\n\n     \n  " + WrapWords(40) + u"\n x", 1.0f, 0.0f, 1.0f,
         1.0f, 0, 9.0f},
        {"runs of spaces, returns, no glyph", u"ab    cd\r ef \u4E00\u4E00 gh" + std::u16string(5, u' ') + WrapWords(30),
         -0.5f, 0.0f, 1.0f, 1.0f, 0, 7.0f},
        {"no width", words, 1.0f, 0.0f, 1.0f, 0.0f, 2, 0.0f},
        {"negative width", WrapWords(20), 1.0f, 0.0f, 1.0f, 0.0f, 2, -3.0f},
        {"not a width", WrapWords(20), 1.0f, 0.0f, 1.0f, 0.0f, 2, std::nanf("")},
    };
    for (const WrapSettings& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c);
        uint64_t work = 0;
        const TextLayout model = ModelLayout(work);
        TextLayout layout;
        LayoutText(m_node, *m_face, m_data, layout);
        ASSERT_EQ(layout.m_characters.size(), model.m_characters.size());
        EXPECT_EQ(std::memcmp(layout.m_characters.data(), model.m_characters.data(),
                              model.m_characters.size() * sizeof(TextCharacter)),
                  0);
        EXPECT_EQ(std::memcmp(layout.m_min, model.m_min, sizeof model.m_min), 0);
        EXPECT_EQ(std::memcmp(layout.m_max, model.m_max, sizeof model.m_max), 0);
        EXPECT_EQ(layout.m_vertexCount, model.m_vertexCount);
        EXPECT_EQ(layout.m_edgeCount, model.m_edgeCount);
        // Each case wraps into several lines.
        std::set<float> baselines;
        for (const TextCharacter& t : model.m_characters) baselines.insert(t.m_y);
        EXPECT_GE(baselines.size(), 3u);
    }
}

// Four times the words cost about four times the measuring, where measuring
// every rest in full costs about sixteen times.
TEST_F(TextWrapTest, WrappingALongLineCostsItsLength)
{
    for (const WrapSettings& c : {WrapSettings{"plain", {}}, WrapSettings{"kerning, spacing back", {}, -0.6f, -0.2f,
                                                                          1.0f, 1.0f, 0}}) {
        SCOPED_TRACE(c.name);
        uint64_t work[2] = {}, modelWork[2] = {};
        for (int k = 0; k < 2; ++k) {
            WrapSettings sized = c;
            sized.text = WrapWords(k ? 560 : 140); // about 3,900 and 970 characters
            Apply(sized);
            TextLayout layout;
            LayoutText(m_node, *m_face, m_data, layout);
            work[k] = layout.m_measuredCharacters;
            ModelLayout(modelWork[k]);
            ASSERT_GT(work[k], m_node.m_text.size());
        }
        EXPECT_LE(double(work[1]), 4.5 * double(work[0]));
        EXPECT_GT(double(modelWork[1]), 12.0 * double(modelWork[0]));
    }
}

} // namespace

namespace {

// The run-time node: its mesh follows the text, the point size and the
// extrusion, or stays as first made while static geometry is on.
TEST_F(TextGeometryTest, TheNodeRebuildsForANewSizeAndKeepsStaticGeometry)
{
    auto node = std::make_unique<Fwd::TextNode>();
    node->m_sizeScale = 0.1f;
    node->m_extrudeAmount.SetValue(0.2f);
    node->SetFont(&m_font, 32, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, u"Hi");
    ASSERT_TRUE(node->GenerateTextGeometry());
    EXPECT_EQ(node->GetLayout().m_characters.size(), 2u);
    const float height = node->GetBounds()[4] - node->GetBounds()[1];
    EXPECT_FLOAT_EQ(node->GetBounds()[5], 0.2f);

    // Twice the point size: a new face, new tables, twice the height.
    node->SetFont(&m_font, 64, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, u"Hi");
    ASSERT_TRUE(node->GenerateTextGeometry());
    EXPECT_NEAR(node->GetBounds()[4] - node->GetBounds()[1], 2.0f * height, 0.05f * height);
    EXPECT_EQ(node->GetFontData().m_ranges.size(), size_t(m_font.GetFace(64, 0, 1.0f)->GetGlyphCount()));

    // Static geometry keeps the first mesh whatever the text becomes.
    node->m_staticGeometry = 1;
    node->SetFont(&m_font, 64, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, u"Hello");
    ASSERT_TRUE(node->GenerateTextGeometry());
    EXPECT_EQ(node->GetLayout().m_characters.size(), 2u);
    node->m_staticGeometry = 0;
    ASSERT_TRUE(node->GenerateTextGeometry());
    EXPECT_EQ(node->GetLayout().m_characters.size(), 5u);

    // No font: nothing.
    node->SetFont(nullptr, 32, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, u"Hi");
    EXPECT_FALSE(node->GenerateTextGeometry());
    EXPECT_FALSE(node->HasGeometry());
}

} // namespace

namespace {

TEST(TextMeshEdgesTest, AnOpenEdgeKeepsItsNoSecondTriangleMarkWhenPlaced)
{
    // One glyph of one triangle: three open edges.
    TextFontData font;
    font.m_positions = {0, 0, 0, 64, 0, 0, 0, 64, 0};
    font.m_bevelDirections.assign(9, 0.0f);
    font.m_indices = {0, 1, 2};
    font.m_vertexTriangleLists = {0, 1, 1, 1, 2, 1};
    font.m_vertexTriangles = {0, 0, 0};
    const uint32_t edges = BuildWingedEdges(font.m_indices.data(), 1, 3, font.m_wingedEdges);
    ASSERT_EQ(edges, 3u);
    font.m_ranges = {{0, 3, 0, (1u << 16) | 1u, 0, edges}};
    // Placed as the second character: after 3 vertices, 1 triangle, 3 edges.
    TextLayout layout;
    layout.m_characters = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 128, 0, 3, 1, 1, 0, 1, 0, 3}};
    layout.m_vertexCount = 6, layout.m_triangleCount = 2, layout.m_frontTriangleCount = 2, layout.m_edgeCount = 6;
    TextMesh mesh;
    GenerateTextMesh(font, layout, 1.0f, 1.0f, 0.0f, mesh);
    ASSERT_EQ(mesh.m_wingedEdges.size(), 6u);
    for (uint32_t e = 3; e < 6; ++e) {
        const WingedEdge& placed = mesh.m_wingedEdges[e];
        EXPECT_EQ(placed.m_lo, font.m_wingedEdges[e - 3].m_lo + 3);
        EXPECT_EQ(placed.m_hi, font.m_wingedEdges[e - 3].m_hi + 3);
        EXPECT_EQ(placed.m_first & ~PrimitiveMesh::kReversedEdge, (font.m_wingedEdges[e - 3].m_first & ~PrimitiveMesh::kReversedEdge) + 3);
        EXPECT_EQ(placed.m_second, PrimitiveMesh::kNoPolygon);
        EXPECT_EQ(mesh.m_lineIndices[2 * e], placed.m_lo);
    }
    // The second triangle's corners: the glyph's, reversed, after the first's vertices.
    EXPECT_EQ(mesh.m_cornerRemap[3], 5u);
    EXPECT_EQ(mesh.m_cornerRemap[5], 3u);
    EXPECT_FLOAT_EQ(mesh.m_positions[4 * 4], (64.0f + 128.0f) / 64.0f);
}

} // namespace
