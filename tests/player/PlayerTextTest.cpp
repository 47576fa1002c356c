// A "Text" node in a played document: the project archive carries DejaVu
// Sans as the document's font resource; the node shows a centred line of
// extruded text in front of the root's perspective camera (10 units back,
// zoom 3.2). The frame's covered pixels, read by ImageMagick, must be the
// material's colour and fill the box that the text's own layout (the same
// font through FreeType, laid out on the CPU) projects to. A file that is
// not a font shows nothing and the program still finishes cleanly.
#include "PlayerTestSupport.h"

#include "core/system/Font.h"
#include "fwd/TextGeometry.h"
#include "scenegraph/text/TextNode.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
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

class PlayerTextPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& text, float sizeScale, const std::string& fontFile,
                     const std::string& fontBytes)
    {
        std::string document = ReadPlayerData("text.script");
        document = ReplaceAll(document, "@FONT@", "fonts\\" + fontFile);
        document = ReplaceAll(document, "@TEXT@", text);
        document = ReplaceAll(document, "@SIZESCALE@", std::to_string(sizeScale));
        const std::string archive = ZipPlayerProject(
            m_folder, name + ".zip", {{"Tessarine.script", document}, {"fonts/" + fontFile, fontBytes}});
        const std::string out = "out-" + name;
        m_output = ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " TESS_PLAYER_PROGRAM " +nosetup 1 +document " +
                               ShellQuote(archive) + " +automatedtesting 2 " + ShellQuote(m_folder.Disk(out)) +
                               " +width " + std::to_string(kSize) + " +height " + std::to_string(kSize) +
                               " 2>&1; echo \"exit=$?\"");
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
    EXPECT_NE(m_output.find("unbable to load font"), std::string::npos) << m_output;
    EXPECT_EQ(Measure(png).count, 0);
}

} // namespace
