// A "Text" node in a played document: the project archive carries DejaVu
// Sans as the document's font resource; the node shows a centred line of
// extruded text in front of the root's perspective camera (10 units back,
// zoom 3.2). The frame's covered pixels, read by ImageMagick, must be the
// material's colour and fill the box that the text's own layout (the same
// font through FreeType, laid out on the CPU) projects to. A file that is
// not a font shows nothing and the program still finishes cleanly.
//
// The same document with more: the "Lines" group draws the glyphs' edges
// in the line colour; material nodes linked to "Material" and "Extruded
// Material" colour the front and the sides; a "Plain Deformer" below the
// text moves it; a "Shader" resource draws it; a "Plain Effector" linked
// to "Effectors" lifts its characters.
#include "PlayerTestSupport.h"

#include "core/system/Font.h"
#include "fwd/geometry/TextGeometry.h"
#include "scenegraph/text/TextNode.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

using namespace TessTest;
using namespace Tessarine;

namespace {

constexpr int kSize = 128;
constexpr float kZoom = 3.2f;
constexpr float kDistance = 10.0f;
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Box {
    int count = 0, foreign = 0;
    int width = 0, height = 0; // of the frame
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};

// Pixels that are not the background (0.2, 0.4, 0.8): their box, and how
// many of them are not the text's colour (1, 0.5, 0).
Box Measure(const std::string& png)
{
    Box box;
    std::istringstream lines(ShellOutput("convert " + ShellQuote(png) + " -depth 8 txt:-"));
    std::string line;
    while (std::getline(lines, line)) {
        int x = 0, y = 0, r = 0, g = 0, b = 0;
        if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5) continue;
        box.width = std::max(box.width, x + 1), box.height = std::max(box.height, y + 1);
        if (std::abs(r - 51) <= 1 && std::abs(g - 102) <= 1 && std::abs(b - 204) <= 1) continue;
        ++box.count;
        if (!(std::abs(r - 255) <= 1 && std::abs(g - 128) <= 1 && std::abs(b - 0) <= 1)) ++box.foreign;
        box.minX = std::min(box.minX, float(x)), box.maxX = std::max(box.maxX, float(x));
        box.minY = std::min(box.minY, float(y)), box.maxY = std::max(box.maxY, float(y));
    }
    return box;
}

// The pixel box of the text's front face in a frame of that size, from the
// text's layout with the same font, size and settings as the document's
// node.
Box ExpectedBox(const std::u16string& text, float sizeScale, int width, int height)
{
    Box box;
    std::ifstream in(kDejaVu, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* block = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), block);
    Core::Font font;
    font.SetData(block, uint32_t(bytes.size()));
    Scenegraph::TextNode node;
    node.m_justification = 2;
    node.m_sizeScale = sizeScale;
    node.SetFont(&font, 32, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, text);
    node.m_preparedText = node.m_text;
    Core::FontFace* face = node.GetFontFace();
    Fwd::TextFontData data;
    Fwd::TextLayout layout;
    if (!face || !Fwd::BuildTextFontData(*face, data) || !Fwd::LayoutText(node, *face, data, layout)) return box;
    // Clip space spans the frame's height; x is divided by the aspect.
    const float toPixels = kZoom / kDistance * sizeScale / 64.0f * float(height) / 2.0f;
    const float centreX = float(width) / 2.0f, centreY = float(height) / 2.0f;
    box.minX = centreX + layout.m_min[0] * toPixels;
    box.maxX = centreX + layout.m_max[0] * toPixels;
    box.minY = centreY - layout.m_max[1] * toPixels;
    box.maxY = centreY - layout.m_min[1] * toPixels;
    box.count = 1;
    return box;
}

// Pixels of one colour (within 1 a channel): how many, their box and
// their mean column.
struct Colour {
    int count = 0;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    double meanX = 0.0;
};

Colour Count(const std::string& png, int red, int green, int blue)
{
    Colour c;
    std::istringstream lines(ShellOutput("convert " + ShellQuote(png) + " -depth 8 txt:-"));
    std::string line;
    while (std::getline(lines, line)) {
        int x = 0, y = 0, r = 0, g = 0, b = 0;
        if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5) continue;
        if (std::abs(r - red) > 1 || std::abs(g - green) > 1 || std::abs(b - blue) > 1) continue;
        ++c.count;
        c.meanX += x;
        c.minX = std::min(c.minX, float(x)), c.maxX = std::max(c.maxX, float(x));
        c.minY = std::min(c.minY, float(y)), c.maxY = std::max(c.maxY, float(y));
    }
    if (c.count > 0) c.meanX /= c.count;
    return c;
}

// A property line of the document.
std::string Prp(const std::string& name, const std::string& value, int channels = 1, int type = 1)
{
    return "<PRP name=\"" + name + "\" propertyType=\"" + std::to_string(type) + "\" numChannels=\"" +
           std::to_string(channels) + "\" value=\"" + value + "\"/>";
}

// A material node of a flat colour, to be linked to the text.
std::string MaterialNode(const std::string& name, const std::string& guid, const std::string& colour)
{
    return "<Effect classId=\"D0A86B47-E2F1-4714-B740-C088DCFE1AAE\" name=\"" + name + "\" guid=\"" + guid +
           "\" rect=\"160 40 290 62\"><Time><Segment start=\"0\" end=\"1000\"/></Time><PropertyManager>"
           "<GRP name=\"Material\">" + Prp("Colour", colour, 4) + Prp("Brightness", "1") +
           "</GRP></PropertyManager></Effect>";
}

class PlayerTextPeerGpuTest : public ::testing::Test {
protected:
    // The text document with the font, the string and the size.
    static std::string Document(const std::string& text, float sizeScale, const std::string& fontFile)
    {
        std::string document = ReadPlayerData("text.script");
        document = ReplaceAll(document, "@FONT@", "fonts\\" + fontFile);
        document = ReplaceAll(document, "@TEXT@", text);
        return ReplaceAll(document, "@SIZESCALE@", std::to_string(sizeScale));
    }

    std::string Play(const std::string& name, const std::string& text, float sizeScale, const std::string& fontFile,
                     const std::string& fontBytes)
    {
        return PlayDocument(name, Document(text, sizeScale, fontFile), {{"fonts/" + fontFile, fontBytes}});
    }

    // Plays the document (with DejaVu Sans as fonts/DejaVuSans.ttf unless
    // other files are given) and returns its first frame, or "".
    std::string PlayDocument(const std::string& name, const std::string& document,
                             std::vector<std::pair<std::string, std::string>> files = {})
    {
        if (files.empty()) files.push_back({"fonts/DejaVuSans.ttf", ReadFile(kDejaVu)});
        files.insert(files.begin(), {"Tessarine.script", document});
        const std::string archive = ZipPlayerProject(m_folder, name + ".zip", files);
        const std::string out = "out-" + name;
        m_output = ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram()
                               + " +nosetup 1 +document " + ShellQuote(archive) + " +automatedtesting 2 "
                               + ShellQuote(m_folder.Disk(out)) + " +width " + std::to_string(kSize) + " +height "
                               + std::to_string(kSize) + " 2>&1; echo \"exit=$?\"");
        if (m_output.find("exit=0") == std::string::npos || !m_folder.Exists(out + "/" + name + ".png")) return "";
        return m_folder.Disk(out + "/" + name + ".png");
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerTextPeerGpuTest, ALineOfTextCoversTheBoxItsLayoutProjectsTo)
{
    const std::string dejaVu = ReadFile(kDejaVu);
    ASSERT_FALSE(dejaVu.empty());
    struct Case {
        const char* name;
        const char* text;
        float sizeScale;
    };
    for (const Case& c : {Case{"hello", "Hello", 0.04f}, Case{"wide", "Hello World", 0.025f}}) {
        SCOPED_TRACE(c.name);
        const std::string png = Play(c.name, c.text, c.sizeScale, "DejaVuSans.ttf", dejaVu);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        const Box drawn = Measure(png);
        std::u16string wide;
        for (const char* p = c.text; *p; ++p) wide.push_back(char16_t(*p));
        const Box expected = ExpectedBox(wide, c.sizeScale, drawn.width, drawn.height);
        ASSERT_EQ(expected.count, 1);
        // Solid text of the material's colour (unlit: no lights), inside
        // the projected box and reaching each of its sides.
        EXPECT_EQ(drawn.width, kSize);
        EXPECT_GT(drawn.count, 100);
        EXPECT_EQ(drawn.foreign, 0);
        EXPECT_NEAR(drawn.minX, expected.minX, 1.5f);
        EXPECT_NEAR(drawn.maxX, expected.maxX, 1.5f);
        EXPECT_NEAR(drawn.minY, expected.minY, 1.5f);
        EXPECT_NEAR(drawn.maxY, expected.maxY, 1.5f);
        // Glyphs are not boxes.
        EXPECT_LT(drawn.count, int((drawn.maxX - drawn.minX + 1) * (drawn.maxY - drawn.minY + 1)));
    }
}

TEST_F(PlayerTextPeerGpuTest, AFileThatIsNotAFontShowsNothing)
{
    const std::string png = Play("broken", "Hello", 0.04f, "broken.ttf", std::string(4096, 'x'));
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_NE(m_output.find("unable to load font: fonts\\broken.ttf"), std::string::npos) << m_output;
    EXPECT_EQ(Measure(png).count, 0);
}

// Inserts after the text node's time block (where its input links go).
std::string AfterTextTime(const std::string& document, const std::string& insertion)
{
    const size_t node = document.find("name=\"Text\" guid=");
    const size_t time = node == std::string::npos ? node : document.find("</Time>", node);
    if (time == std::string::npos) return document;
    std::string out = document;
    return out.insert(time + 7, insertion);
}

// Inserts after the text node's properties (where its children go).
std::string AfterTextProperties(const std::string& document, const std::string& insertion)
{
    const size_t end = document.rfind("</PropertyManager>");
    if (end == std::string::npos) return document;
    std::string out = document;
    return out.insert(end + 18, insertion);
}

std::string BeforeLayerEnd(const std::string& document, const std::string& insertion)
{
    return ReplaceAll(document, "</Layer>", insertion + "</Layer>");
}

TEST_F(PlayerTextPeerGpuTest, VisibleLinesDrawTheGlyphEdgesInTheLineColour)
{
    const std::string plain = Document("O", 0.09f, "DejaVuSans.ttf");
    const std::string lines =
        ReplaceAll(plain, "<GRP name=\"Material\">",
                   "<GRP name=\"Lines\">" + Prp("Lines Visible", "1") + Prp("Colour", "0,1,0,1", 4) +
                       Prp("Show Normal Difference Lines", "1") + Prp("Show Other Lines", "0") +
                       "</GRP><GRP name=\"Material\">");
    ASSERT_NE(lines, plain);
    const std::string plainFrame = PlayDocument("plain", plain);
    ASSERT_FALSE(plainFrame.empty()) << m_output;
    const std::string lineFrame = PlayDocument("lines", lines);
    ASSERT_FALSE(lineFrame.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;

    const Colour text = Count(plainFrame, 255, 128, 0);
    const Colour edges = Count(lineFrame, 0, 255, 0);
    const Colour surface = Count(lineFrame, 255, 128, 0);
    ASSERT_GT(text.count, 100);
    EXPECT_EQ(Count(plainFrame, 0, 255, 0).count, 0) << "no lines unless asked for";
    // The edges run around the glyphs: across the whole line of text, not
    // over every pixel of it, and only the line and text colours are drawn.
    EXPECT_GT(edges.count, 60);
    EXPECT_LT(edges.count, text.count);
    EXPECT_NEAR(edges.minX, text.minX, 2.0f);
    EXPECT_NEAR(edges.maxX, text.maxX, 2.0f);
    EXPECT_NEAR(edges.minY, text.minY, 2.0f);
    EXPECT_NEAR(edges.maxY, text.maxY, 2.0f);
    EXPECT_GT(surface.count, 0) << "the front's inside keeps the text colour";
    EXPECT_EQ(Measure(lineFrame).count, edges.count + surface.count);
}

TEST_F(PlayerTextPeerGpuTest, LinkedMaterialsColourTheFrontAndTheSides)
{
    // Deep text, so that the side walls show in the perspective.
    std::string deep = Document("HO", 0.06f, "DejaVuSans.ttf");
    deep = ReplaceAll(deep, Prp("Extrude Amount", "0.5"), Prp("Extrude Amount", "5"));
    deep = BeforeLayerEnd(deep, MaterialNode("Green", "3b7c1d2e-4f50-4a61-8b72-93a4b5c6d7f1", "0,1,0,1") +
                                    MaterialNode("Red", "3b7c1d2e-4f50-4a61-8b72-93a4b5c6d7f2", "1,0,0,1"));
    auto link = [](const char* guid, const char* input) {
        return std::string("<InputLink guid=\"") + guid + "\" nodeInputName=\"Out\" inputName=\"" + input + "\"/>";
    };
    const std::string front = link("3b7c1d2e-4f50-4a61-8b72-93a4b5c6d7f1", "Material");
    const std::string sides = link("3b7c1d2e-4f50-4a61-8b72-93a4b5c6d7f2", "Extruded Material");
    struct Case {
        const char* name;
        std::string links;
        bool orange, green, red;
    };
    const Case cases[] = {{"own", "", true, false, false},
                          {"front", front, false, true, false},
                          {"sides", sides, true, false, true},
                          {"both", front + sides, false, true, true}};
    int covered = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document =
            c.links.empty() ? deep : AfterTextTime(deep, "<InputLinks>" + c.links + "</InputLinks>");
        const std::string png = PlayDocument(c.name, document);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        const int orange = Count(png, 255, 128, 0).count, green = Count(png, 0, 255, 0).count;
        const int red = Count(png, 255, 0, 0).count;
        EXPECT_EQ(orange > 0, c.orange) << orange;
        EXPECT_EQ(green > 0, c.green) << green;
        EXPECT_EQ(red > 0, c.red) << red;
        // The sides are a visible part of the text, the front the most of it.
        if (c.red) {
            EXPECT_GT(red, 20);
            EXPECT_GT(c.green ? green : orange, red);
        }
        // Colours change, the covered pixels do not.
        const int all = Measure(png).count;
        if (covered < 0) covered = all;
        EXPECT_EQ(all, covered);
    }
}

TEST_F(PlayerTextPeerGpuTest, APlainDeformerBelowTheTextMovesIt)
{
    const std::string plain = Document("HO", 0.06f, "DejaVuSans.ttf");
    const std::string push =
        "<Effect classId=\"ECE25332-DD36-4078-BFB2-848DE65B0A24\" name=\"Push\" "
        "guid=\"3b7c1d2e-4f50-4a61-8b72-93a4b5c6d7f3\" rect=\"0 200 130 22\"><Time><Segment start=\"0\" "
        "end=\"1000\"/></Time><PropertyManager><GRP name=\"Attributes\">" +
        Prp("Amount", "1") + Prp("Blend Amount", "1") + "</GRP><GRP name=\"Effector Transform\">" +
        Prp("Position X", "1.5") + Prp("Scale X", "1") + Prp("Scale Y", "1") + Prp("Scale Z", "1") +
        "</GRP></PropertyManager></Effect>";
    std::string moved = AfterTextProperties(plain, "<ChildLink guid=\"3b7c1d2e-4f50-4a61-8b72-93a4b5c6d7f3\"/>");
    moved = BeforeLayerEnd(moved, push);
    ASSERT_NE(moved, plain);
    const std::string still = PlayDocument("still", plain);
    ASSERT_FALSE(still.empty()) << m_output;
    const std::string pushed = PlayDocument("pushed", moved);
    ASSERT_FALSE(pushed.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const Colour before = Count(still, 255, 128, 0), after = Count(pushed, 255, 128, 0);
    ASSERT_GT(before.count, 100);
    // 1.5 units right at 10 units from a camera of zoom 3.2 (clip space
    // spans the frame's height).
    const int height = Measure(still).height;
    EXPECT_NEAR(after.meanX - before.meanX, 1.5 * 3.2 / 10.0 * height / 2.0, 2.0);
    EXPECT_NEAR(after.minY, before.minY, 1.0f);
    EXPECT_NEAR(after.count, before.count, before.count / 6);
}

TEST_F(PlayerTextPeerGpuTest, TheShaderResourceDrawsTheText)
{
    const std::string plain = Document("HO", 0.06f, "DejaVuSans.ttf");
    std::string own = ReplaceAll(plain, "<ResourceManager numResources=\"1\">",
                                 "<ResourceManager numResources=\"2\"><Resource id=\"2\" "
                                 "classId=\"F339B566-4411-4b70-A704-08895CA8A877\"><PropertyManager><GRP name=\"\" "
                                 "expand=\"0\">" +
                                     Prp("Filename", "shaders\\flat-green-corners-uber.fx", 1, 0) +
                                     "</GRP></PropertyManager></Resource>");
    own = ReplaceAll(own, Prp("Font", "1", 1, 2), Prp("Font", "1", 1, 2) + Prp("Shader", "2", 1, 2));
    ASSERT_NE(own.find("numResources=\"2\""), std::string::npos);
    ASSERT_NE(own.find("name=\"Shader\""), std::string::npos);
    const std::string builtIn = PlayDocument("built-in", plain);
    ASSERT_FALSE(builtIn.empty()) << m_output;
    const std::string drawn =
        PlayDocument("own-shader", own,
                     {{"fonts/DejaVuSans.ttf", ReadFile(kDejaVu)},
                      {"shaders/flat-green-corners-uber.fx", ReadPlayerData("shaders/flat-green-corners-uber.fx")}});
    ASSERT_FALSE(drawn.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const Colour text = Count(builtIn, 255, 128, 0), green = Count(drawn, 0, 255, 0);
    ASSERT_GT(text.count, 100);
    // The same pixels covered, all in the shader's green.
    EXPECT_EQ(green.count, text.count);
    EXPECT_EQ(Measure(drawn).count, green.count);
    EXPECT_EQ(green.minX, text.minX);
    EXPECT_EQ(green.maxY, text.maxY);
}

TEST_F(PlayerTextPeerGpuTest, APlainEffectorLiftsTheCharacters)
{
    const std::string plain = Document("HO", 0.06f, "DejaVuSans.ttf");
    auto effector = [](const char* y) {
        return "<Effect classId=\"BA58FEFD-8839-45CC-BC1D-22D045F36A94\" name=\"Lift\" "
               "guid=\"3b7c1d2e-4f50-4a61-8b72-93a4b5c6d7f4\" rect=\"160 80 290 102\"><Time><Segment start=\"0\" "
               "end=\"1000\"/></Time><PropertyManager><GRP name=\"Falloff\">" +
               Prp("Falloff Mode", "0") + "</GRP><GRP name=\"Effector Transform\">" + Prp("Position Y", y) +
               "</GRP></PropertyManager></Effect>";
    };
    const std::string link = "<InputLinks><InputLink guid=\"3b7c1d2e-4f50-4a61-8b72-93a4b5c6d7f4\" "
                             "nodeInputName=\"Out\" inputName=\"Effectors\"/></InputLinks>";
    const std::string still = BeforeLayerEnd(AfterTextTime(plain, link), effector("0"));
    const std::string lifted = BeforeLayerEnd(AfterTextTime(plain, link), effector("1"));
    ASSERT_NE(still.find("Effectors"), std::string::npos);
    std::map<std::string, Colour> seen;
    int height = 0;
    for (const auto& [name, document] : std::initializer_list<std::pair<const char*, const std::string*>>{
             {"plain", &plain}, {"still", &still}, {"lifted", &lifted}}) {
        const std::string png = PlayDocument(name, *document);
        ASSERT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        seen[name] = Count(png, 255, 128, 0);
        height = Measure(png).height;
        ASSERT_GT(seen[name].count, 100) << name;
    }
    // An effector that moves nothing leaves the text as it is.
    EXPECT_EQ(seen["still"].count, seen["plain"].count);
    EXPECT_EQ(seen["still"].minY, seen["plain"].minY);
    EXPECT_EQ(seen["still"].minX, seen["plain"].minX);
    // One unit up at 10 units from a camera of zoom 3.2 (clip space spans
    // the frame's height), whole: the same columns, about as many pixels.
    const float lift = 1.0f * 3.2f / 10.0f * float(height) / 2.0f;
    EXPECT_NEAR(seen["plain"].minY - seen["lifted"].minY, lift, 1.5f);
    EXPECT_NEAR(seen["plain"].maxY - seen["lifted"].maxY, lift, 1.5f);
    EXPECT_NEAR(seen["lifted"].minX, seen["plain"].minX, 1.0f);
    EXPECT_NEAR(seen["lifted"].count, seen["plain"].count, seen["plain"].count / 6);
}

} // namespace
