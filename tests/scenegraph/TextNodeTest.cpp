// Text, overlay and 2D region nodes: the text node's font set-up, text
// gathering, copies and line measuring (with DejaVu Sans); the region's
// points and its overlay drawing.

#include "SceneGraphTestSupport.h"
#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "core/renderer/BaseDrawContext.h"
#include "core/renderer/BaseRenderDevice.h"
#include "core/system/Font.h"
#include "scenegraph/lights/OverlayLayerNode.h"
#include "scenegraph/editor/Region2DNode.h"
#include "scenegraph/text/TextNode.h"
#include "scenegraph/text/TextStringNode.h"
#include "support/LogCapture.h"

#include <cfloat>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

using namespace SgTest;

namespace {

// Reads the whole font file into memory. A missing file raises no error here: the font then has no
// bytes, and its face cannot be prepared.
std::unique_ptr<Core::Font> LoadDejaVu()
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto font = std::make_unique<Core::Font>();
    // The block goes to the font through SetData and is not freed in this function.
    auto* block = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), block);
    font->SetData(block, uint32_t(bytes.size()));
    return font;
}

// A text source with fixed text and opacity. It owns its string, so the pointer from GetText stays
// valid for as long as the node lives and its text is not changed.
class FixedText : public TextStringNode {
public:
    FixedText(const char16_t* text, float opacity) : m_text(text), m_opacity(opacity) { Always(*this); }
    const char16_t* GetText() override { return m_text.c_str(); }
    float GetTextOpacity() override { return m_opacity; }
    std::u16string m_text;
    float m_opacity;
};

class TextNodeTest : public ::testing::Test {
protected:
    // The font is loaded once for the whole suite. The static pointer takes over ownership from
    // the unique_ptr, and TearDownTestSuite deletes it after the last test.
    static void SetUpTestSuite() { s_font = LoadDejaVu().release(); }
    static void TearDownTestSuite()
    {
        delete s_font;
        s_font = nullptr;
    }

    void SetUp() override
    {
        // Neutral settings for measuring: no kerning, letter spacing scale 1, no letter gap, word
        // spacing 1 and no extra line spacing. Tests change one of these at a time and compare.
        text.SetFont(s_font, 32, 0, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, u"");
        face = text.GetFontFace();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use face
        // without checking it.
        ASSERT_NE(face, nullptr);
    }

    // Without the optional arguments the width is unlimited and no break is asked for.
    float Measure(const std::u16string& s, int32_t* breakIndex = nullptr, float maxWidth = FLT_MAX)
    {
        return text.MeasureLine(maxWidth, s, face, breakIndex);
    }

    static Core::Font* s_font;
    TextNode text;
    Core::FontFace* face = nullptr;
};

Core::Font* TextNodeTest::s_font = nullptr;

TEST_F(TextNodeTest, IdentityInputsAndEnvelopes)
{
    EXPECT_EQ(text.GetTypeId(), 3u * 727u);
    EXPECT_TRUE(text.IsKindOf(Node::kTypeId));
    NodeInputList inputs;
    // At least three, because the lines below index the first three inputs.
    ASSERT_GE(text.GetNodeInputs(inputs), 3); // then BaseNode's (the envelopes' inputs)
    EXPECT_STREQ(inputs[0]->GetName(), "Text String Nodes");
    EXPECT_STREQ(inputs[1]->GetName(), "Material");
    EXPECT_STREQ(inputs[2]->GetName(), "Extruded Material");
    EXPECT_TRUE(text.m_textStringNodes.AcceptsType(TextStringNode::kTypeId));
    EXPECT_FALSE(text.m_textStringNodes.AcceptsType(Node::kTypeId));

    EnvelopeList envelopes;
    // Nine inherited envelopes come first, then the twelve named below, which is why the loop
    // starts at index 9.
    ASSERT_EQ(text.GetEnvelopes(envelopes), 21);
    const char* names[] = {"Visible",       "Write On Time", "Write Off Time", "Write Off - On Offset",
                           "Write On Space Duration", "Extrude Amount", "Bevel Amount", "Alpha",
                           "Box X0",        "Box Y0",        "Box X1",         "Box Y1"};
    for (int i = 0; i < 12; ++i)
        EXPECT_STREQ(envelopes[uint32_t(9 + i)]->GetName(), names[i]);
    EXPECT_EQ(text.m_boxX1.GetDefaultValue(), 1.0f);
    EXPECT_EQ(text.m_writeOnSpaceDuration.GetDefaultValue(), 1.0f);
    EXPECT_EQ(text.m_creationPlane, 2);
}

TEST_F(TextNodeTest, SetFontKeepsSettingsWhenTheFaceCannotBePrepared)
{
    // Each setting gets a number of its own, so that two swapped arguments would show up in the
    // checks.
    text.SetFont(s_font, 24, 0, 1.0f, 0.5f, 2.0f, 3.0f, 4.0f, 5.0f, u"Hello");
    EXPECT_EQ(text.m_text, u"Hello");
    EXPECT_EQ(text.m_pointSize, 24);
    EXPECT_EQ(text.m_letterGap, 3.0f);
    // A marker: if a failing SetFont touched the prepared text, this value would be gone.
    text.m_preparedText = u"prepared";

    TessTest::LogCapture log(true);
    Core::Font empty; // no bytes: the face cannot be prepared
    // A font that cannot be prepared still replaces the pointer and clears the text, but point
    // size, kerning and spacing keep the values from the first call.
    text.SetFont(&empty, 48, 0, 1.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, u"Other");
    EXPECT_TRUE(text.m_text.empty());
    EXPECT_EQ(text.m_font, &empty);
    EXPECT_EQ(text.m_pointSize, 24);
    EXPECT_EQ(text.m_kerning, 0.5f);
    EXPECT_EQ(text.m_wordSpacing, 4.0f);
    EXPECT_EQ(text.m_preparedText, u"prepared");

    text.SetText(u"direct");
    // A null font behaves the same way, and afterwards the node has no face at all.
    text.SetFont(nullptr, 48, 0, 1.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, u"Other");
    EXPECT_TRUE(text.m_text.empty());
    EXPECT_EQ(text.m_font, nullptr);
    EXPECT_EQ(text.m_lineSpacing, 5.0f);
    EXPECT_EQ(text.GetFontFace(), nullptr);
}

TEST_F(TextNodeTest, GatherTextTakesTheLastSourceInRange)
{
    // The last source in range gives the text, while the opacities of all sources in range are
    // multiplied: 0.5 * 0.5 = 0.25 at 1 s.
    FixedText first(u"first", 0.5f), second(u"second", 0.5f), late(u"late", 0.1f);
    late.m_startTime = 500; // starts at 5 s
    for (TextStringNode* node : {static_cast<TextStringNode*>(&first), static_cast<TextStringNode*>(&second),
                                 static_cast<TextStringNode*>(&late)})
        text.m_textStringNodes.AddLink(node);
    text.GatherText(1.0f);
    EXPECT_EQ(text.m_text, u"second");
    EXPECT_FLOAT_EQ(text.m_textAlpha, 0.25f);

    // All three sources are in range now, so the opacity is 0.5 * 0.5 * 0.1 = 0.025.
    text.GatherText(6.0f);
    EXPECT_EQ(text.m_text, u"late");
    EXPECT_FLOAT_EQ(text.m_textAlpha, 0.025f);

    // No source in range: the text stays, the opacity is 1.
    first.m_endTime = second.m_endTime = late.m_endTime = 0;
    text.GatherText(1.0f);
    EXPECT_EQ(text.m_text, u"late");
    EXPECT_EQ(text.m_textAlpha, 1.0f);
}

// However the text arrives (set with the font, set alone, taken from a
// text-string node, copied), a node keeps at most kMaxTextLength units of
// it, and preparing it for layout logs the cut once, naming the node.
TEST_F(TextNodeTest, LongTextsAreCutToTheLimitWithOneRecord)
{
    const size_t limit = TextNode::kMaxTextLength;
    // One text exactly at the limit, which must not count as cut, and one two units over it, which
    // loses just its "cd".
    const std::u16string atLimit(limit, u'a'), overLimit = std::u16string(limit, u'b') + u"cd";
    const std::u16string huge(limit * 50, u'e');
    FixedText source(huge.c_str(), 1.0f);
    // One way of giving a node its text, with the text it should keep and whether it should report
    // a cut.
    struct Case {
        const char* how;
        std::function<void(TextNode&)> give;
        std::u16string kept;
        bool cut;
    } cases[] = {
        {"with the font, at the limit",
         [&](TextNode& n) { n.SetFont(s_font, 32, 0, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, atLimit); }, atLimit, false},
        {"with the font, over it",
         [&](TextNode& n) { n.SetFont(s_font, 32, 0, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, overLimit); },
         overLimit.substr(0, limit), true},
        {"alone", [&](TextNode& n) { n.SetText(huge); }, huge.substr(0, limit), true},
        {"from a text-string node",
         [&](TextNode& n) {
             // The link stores a pointer, so the source is declared outside the table and outlives
             // the node of each case.
             n.m_textStringNodes.AddLink(&source);
             n.GatherText(1.0f);
         },
         huge.substr(0, limit), true},
        {"copied from a cut node",
         [&](TextNode& n) {
             // The original is gone when the lambda returns, so the copy needs a text of its own.
             // That text is already at the limit; the copy can only know about the cut if the flag
             // is copied too.
             TextNode original;
             // Named like the receiving node, so the expected message is the same whether or not
             // the copy takes the name along.
             original.SetName("Title");
             original.SetFont(s_font, 32, 0, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, overLimit);
             original.CopyTo(&n);
         },
         overLimit.substr(0, limit), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A new capture and a new node in each round keep the record count of one case apart from
        // the next.
        TessTest::LogCapture log(true);
        TextNode node;
        node.SetName("Title");
        c.give(node);
        EXPECT_EQ(node.m_text.size(), c.kept.size());
        // Compared inside EXPECT_TRUE, so a failure does not print both long texts.
        EXPECT_TRUE(node.m_text == c.kept);
        EXPECT_EQ(node.IsTextCut(), c.cut);
        node.PrepareText();
        // The second call must not log again; a cut text is reported once, not at each
        // preparation.
        node.PrepareText();
        EXPECT_TRUE(node.m_preparedText == c.kept);
        EXPECT_EQ(log.Records().size(), c.cut ? 1u : 0u);
        if (c.cut) {
            EXPECT_EQ(log.Records()[0].message,
                      "text node \"Title\": only the first " + std::to_string(limit) +
                          " characters of its text are laid out");
        }
    }
}

TEST_F(TextNodeTest, CopyToCarriesLinksSettingsFontAndText)
{
    FixedText source(u"x", 1.0f);
    Node material;
    text.m_textStringNodes.AddLink(&source);
    text.m_material.AddLink(&material);
    text.SetFont(s_font, 32, 0, 1.0f, 0.25f, 1.5f, 0.5f, 2.0f, 3.0f, u"copied");
    text.m_justification = 2;
    text.m_kerningMode = 1;
    text.m_sizeScale = 3.0f;
    text.m_renderValues[3] = 7.0f;

    TextNode copy;
    Node other;
    // The copy starts with a link of its own. CopyTo must replace it, so one link to the source is
    // left, not two.
    copy.m_textStringNodes.AddLink(&other);
    text.CopyTo(&copy);
    ASSERT_EQ(copy.m_textStringNodes.GetNumLinks(), 1u);
    EXPECT_EQ(copy.m_textStringNodes.GetNode(0), &source);
    EXPECT_EQ(copy.m_material.GetNode(0), &material);
    EXPECT_EQ(copy.m_text, u"copied");
    EXPECT_EQ(copy.m_font, s_font);
    EXPECT_EQ(copy.m_letterSpacingScale, 1.5f);
    EXPECT_EQ(copy.m_justification, 2);
    EXPECT_EQ(copy.m_kerningMode, 1);
    EXPECT_EQ(copy.m_sizeScale, 3.0f);
    EXPECT_EQ(copy.m_renderValues[3], 7.0f);

    Node plain; // not a text node: only Node's part is copied
    // Must run without touching text members that a plain Node does not have.
    text.CopyTo(&plain);
}

TEST_F(TextNodeTest, MeasureLineWidthsAndLeadingSpaces)
{
    const float ab = Measure(u"ab");
    EXPECT_GT(ab, 0.0f);
    // Spaces before the first glyph add nothing to the width.
    EXPECT_EQ(Measure(u"  ab"), ab);
    // Line feed and carriage return are skipped, even in the middle of the line.
    EXPECT_EQ(Measure(u"a\nb\r"), ab);
    // With no glyph measured the result is -FLT_MAX and not 0, so a caller has to handle this
    // before adding widths up.
    EXPECT_EQ(Measure(u""), -FLT_MAX);
    EXPECT_EQ(Measure(u"   "), -FLT_MAX);

    // One glyph: its box width from its own left edge plus the origin shift.
    const Core::Glyph* a = face->GetGlyph(u'a', false);
    EXPECT_FLOAT_EQ(Measure(u"a"), a->m_maxX);

    // The letter gap adds 512 units per glyph; word spacing scales a space.
    text.m_letterGap = 1.0f;
    // Two glyphs, yet only one gap of 512 counts: the width ends at the right edge of the b, and
    // the gap after it lies outside.
    EXPECT_NEAR(Measure(u"ab"), ab + 512.0f, 1.0f);
    text.m_letterGap = 0.0f;
    const float spaced = Measure(u"a b");
    text.m_wordSpacing = 2.0f;
    // Going from a factor of 1 to 2 widens the single space by 512 units.
    EXPECT_NEAR(Measure(u"a b"), spaced + 512.0f, 1.0f);
}

TEST_F(TextNodeTest, MeasureLineFindsTheBreak)
{
    const std::u16string line = u"ab cd";
    const float whole = Measure(line);
    const float firstWord = Measure(u"ab");
    // Starts at a value no call is expected to return, so a break index that is never written
    // would be noticed.
    int32_t breakIndex = -1;

    EXPECT_EQ(Measure(line, &breakIndex, whole + 1.0f), whole);
    // When the whole line fits, the break index is the length of the line.
    EXPECT_EQ(breakIndex, 5);

    // Only the first word fits: the pen after the space that follows it.
    EXPECT_NEAR(Measure(line, &breakIndex, firstWord + 600.0f), firstWord + 512.0f, 1.0f);
    EXPECT_EQ(breakIndex, 2);

    // Not even the first word: no break was recorded.
    EXPECT_EQ(Measure(line, &breakIndex, 10.0f), 0.0f);
    EXPECT_EQ(breakIndex, 0);

    EXPECT_EQ(Measure(u"", &breakIndex, 100.0f), -FLT_MAX);
    EXPECT_EQ(breakIndex, 0);
}

TEST_F(TextNodeTest, KerningModes)
{
    // Measured while the kerning factor is still 0 from SetUp, so this is the width without any
    // kerning.
    const float plain = Measure(u"AV");
    text.m_kerning = 1.0f;
    text.m_kerningMode = 1; // optical: A and V move together
    const float optical = Measure(u"AV");
    EXPECT_LT(optical, plain - 20.0f);
    // With a factor of 1 the pair's kerning is added in full, and it is negative for this pair.
    EXPECT_NEAR(optical, plain + face->GetOpticalKerning(u'A', u'V').x, 1.0f);
    text.m_kerningMode = 0; // the font's table
    EXPECT_NEAR(Measure(u"AV"), plain + face->GetKerning(u'A', u'V').x, 1.0f);
    text.m_kerningMode = 2; // neither
    // Exact equality: in this mode the factor of 1 must have no effect at all.
    EXPECT_EQ(Measure(u"AV"), plain);
}

TEST(OverlayLayerNodeTest, LightsInput)
{
    OverlayLayerNode overlay;
    EXPECT_EQ(overlay.GetTypeId(), 433u);
    NodeInputList inputs;
    EXPECT_EQ(overlay.GetNodeInputs(inputs), 1);
    EXPECT_STREQ(inputs[0]->GetName(), "Affecting Lights");
    EXPECT_EQ(overlay.m_affectingLights.GetMaxLinks(), 1000);
    EXPECT_EQ(overlay.m_clearDepth, 0);
}

// Records rectangles, lines and polygons drawn, with the matrices set.
struct RecordingDrawContext : Core::BaseDrawContext {
    void DrawRect(const Core::Vector2& a, const Core::Vector2& b, const Core::Colour& colour) override
    {
        rects.push_back({a.x, a.y, b.x, b.y, colour.ToARGB()});
    }
    void DrawRectAtDepth(const Core::Vector3&, const Core::Vector2&, const Core::Colour&) override {}
    void DrawLines(const Core::Vector2* points, uint32_t count, const Core::Colour&) override
    {
        // The count is in lines and each line has two points. Only the last call is kept, as
        // assign replaces the earlier points.
        lines.assign(points, points + 2 * count);
    }
    void DrawThickLines(const Core::Vector4*, uint32_t, const Core::Colour&, float) override {}
    void DrawPolygon(const Core::Vector2*, uint32_t count, const Core::Colour&) override { polygonCounts.push_back(count); }
    void DrawText(const char*, int32_t, const char*, const Core::Vector2&, float, const Core::Colour&, float) override {}
    int32_t GetTextWidth(const char*, int32_t, const char*) override { return 0; }
    void DrawLines3D(const Core::Vector3*, uint32_t, const Core::Colour&) override {}
    Core::BaseTexture* FindTexture(const char*) override { return nullptr; }
    Core::BaseTexture* FindTextureById(int32_t) override { return nullptr; }
    Core::BaseTexture* CreateTexture(int32_t, const char*, const uint8_t*, uint32_t, uint32_t, int32_t) override
    {
        return nullptr;
    }
    void DrawTexture(Core::BaseTexture*, const Core::Vector2&, const Core::Vector2&, const Core::Vector2&,
                     const Core::Vector2&, const Core::Colour&, int32_t) override
    {
    }
    void DrawTextureMasked(Core::BaseTexture*, Core::BaseTexture*, const Core::Vector2&, const Core::Vector2&,
                           const Core::Vector2&, const Core::Vector2&, const Core::Colour&, int32_t) override
    {
    }
    // Clears what was recorded but leaves the matrices of the base class as the last draw set
    // them.
    void Reset()
    {
        rects.clear();
        lines.clear();
        polygonCounts.clear();
    }
    struct Rect {
        float ax, ay, bx, by;
        uint32_t argb;
    };
    std::vector<Rect> rects;
    std::vector<Core::Vector2> lines;
    std::vector<uint32_t> polygonCounts;
};

// A device with a fixed viewport. It is not passed to the region: once constructed, it is what
// DrawInViewport finds when called with nullptr.
class OverlayDevice : public Core::BaseRenderDevice {
public:
    Core::BaseDrawContext* GetDrawContext() override { return &draw; }
    void GetViewportRect(uint32_t& x, uint32_t& y, uint32_t& w, uint32_t& h) override
    {
        x = y = 0;
        w = width;
        h = height;
    }
    RecordingDrawContext draw;
    // Width to height is 2, the aspect the handle sizes below rest on.
    uint32_t width = 200;
    uint32_t height = 100;
};

TEST(Region2DNodeTest, PointsEnvelopesAndTheLimit)
{
    Region2DNode region;
    EXPECT_EQ(region.GetTypeId(), 1733u);
    EnvelopeList envelopes;
    EXPECT_EQ(region.GetEnvelopes(envelopes), 0);
    // One point more than the limit of 32, so the last one must be dropped.
    for (int i = 0; i < 33; ++i)
        region.AddPoint(0.01f * float(i), -0.01f * float(i));
    EXPECT_EQ(region.m_pointCount, 32);
    // Each point has two envelopes, x and then y: point n uses 2n and 2n + 1. The last point kept
    // is number 31, at 62 and 63 with 0.31 and -0.31.
    EXPECT_EQ(region.GetEnvelopes(envelopes), 64);
    EXPECT_EQ(envelopes[62]->GetDefaultValue(), 0.31f);
    EXPECT_EQ(envelopes[63]->GetDefaultValue(), -0.31f);

    region.m_pointEnvelopes[2].SetValue(0.5f);
    region.m_pointEnvelopes[3].SetValue(-0.5f);
    // Copies the envelope values into m_points; envelopes 2 and 3 belong to point 1.
    region.UpdatePoints();
    EXPECT_EQ(region.m_points[1][0], 0.5f);
    EXPECT_EQ(region.m_points[1][1], -0.5f);
}

TEST(Region2DNodeTest, OverlayDrawsOutlineFillAndHandles)
{
    Region2DNode region;
    // Has to come before the device below is created, as this call checks the case without one.
    region.DrawInViewport(nullptr); // no device: nothing, no crash

    OverlayDevice device;
    RecordingDrawContext& draw = device.draw;
    // The view starts out moved, so the zero checked below shows that drawing sets the matrix
    // itself.
    draw.m_view.SetTranslation(5, 5, 5);

    region.AddPoint(0.0f, 0.0f);
    region.DrawInViewport(nullptr);
    EXPECT_TRUE(draw.lines.empty());
    EXPECT_TRUE(draw.polygonCounts.empty());
    ASSERT_EQ(draw.rects.size(), 1u); // one point: its handle only
    EXPECT_FLOAT_EQ(draw.rects[0].ax, -0.01f);
    // The handle is twice as tall in these units to look square: 0.01 * 200 and 0.02 * 100 are
    // both 2.
    EXPECT_FLOAT_EQ(draw.rects[0].ay, -0.02f); // aspect 2
    EXPECT_EQ(draw.m_view.m[3][0], 0.0f);      // identity matrices

    draw.Reset();
    region.AddPoint(0.5f, 0.0f);
    region.AddPoint(0.5f, 0.5f);
    region.m_selectedPoint = 2;
    RenderContext context; // the points come from the envelopes' evaluated values
    region.EvaluateEnvelopes(&context, 0.0f, false);
    region.DrawInViewport(nullptr);
    // Three edges with two points each make six; the last edge ends at the first point, (0, 0).
    ASSERT_EQ(draw.lines.size(), 6u); // closed: the last point back to the first
    EXPECT_EQ(draw.lines[5].x, 0.0f);
    EXPECT_EQ(draw.lines[5].y, 0.0f);
    ASSERT_EQ(draw.polygonCounts.size(), 1u);
    EXPECT_EQ(draw.polygonCounts[0], 3u);
    // One handle for each of the three points and a larger one for the selected point, drawn last.
    ASSERT_EQ(draw.rects.size(), 4u);
    // The larger handle reaches twice as far as the others: 0.5 + 0.02 in x and 0.5 + 0.04 in y.
    EXPECT_FLOAT_EQ(draw.rects[3].bx, 0.52f);
    EXPECT_FLOAT_EQ(draw.rects[3].by, 0.54f);
    EXPECT_EQ(draw.rects[3].argb, Core::Colour(1.0f, 0.8f, 0.6f, 0.6f).ToARGB());

    // An out-of-range selection draws no larger handle.
    draw.Reset();
    // Indices run from 0 to 2, so 3 is the first one past the end.
    region.m_selectedPoint = 3;
    region.DrawInViewport(nullptr);
    EXPECT_EQ(draw.rects.size(), 3u);

    // A viewport without height keeps the last aspect, logged once.
    TessTest::LogCapture log(true);
    // A height of 0 gives no aspect to divide by. The handles keep the size they had at aspect 2,
    // and the second draw adds no further record.
    device.height = 0;
    for (int i = 0; i < 2; ++i) {
        draw.Reset();
        region.DrawInViewport(nullptr);
        ASSERT_EQ(draw.rects.size(), 3u);
        EXPECT_FLOAT_EQ(draw.rects[0].ay, -0.02f);
        EXPECT_TRUE(std::isfinite(draw.rects[0].by));
    }
    EXPECT_EQ(log.Records().size(), 1u);
}

} // namespace
