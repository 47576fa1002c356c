// A "Shape 3D" box in a layer, played by the program: the written frame
// shows the box's material colour over the layer's background exactly
// where the box projects, and the background everywhere else. With its
// lines visible the box's edges show in the line colour around it, also
// when the surface itself is hidden. A "Shader" in its material group
// draws the box with the document's own uber shader.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

std::string ReadData(const std::string& name)
{
    std::ifstream in(TessTest::TestDataDir() + "/player/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PlayerShapePeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document, int frame,
                     std::vector<std::pair<std::string, std::string>> files = {})
    {
        files.insert(files.begin(), {"Tessarine.script", document});
        const std::string archive = ZipPlayerProject(m_folder, name + ".zip", files);
        const std::string out = "out-" + name;
        m_output =
                ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram() + " +nosetup 1 +document "
                            + ShellQuote(archive) + " +automatedtesting " + std::to_string(frame) + " "
                            + ShellQuote(m_folder.Disk(out)) + " +width 64 +height 64 2>&1; echo \"exit=$?\"");
        if (m_output.find("exit=0") == std::string::npos || !m_folder.Exists(out + "/" + name + ".png")) return "";
        return m_folder.Disk(out + "/" + name + ".png");
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

// Where the frame differs from the background: the box's bounding
// rectangle in pixels, how many pixels differ, and how many of those are
// not the box's colour.
struct Coverage {
    int count = 0, foreign = 0;
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    int width = 0, height = 0;
};

bool Near(int r, int g, int b, const int rgb[3], int tolerance)
{
    return std::abs(r - rgb[0]) <= tolerance && std::abs(g - rgb[1]) <= tolerance && std::abs(b - rgb[2]) <= tolerance;
}

// Every pixel through one ImageMagick listing ("x,y: (r,g,b...").
Coverage Measure(const std::string& png, const int background[3], const int colour[3], int tolerance)
{
    Coverage c;
    std::istringstream lines(ShellOutput("convert " + ShellQuote(png) + " -depth 8 txt:-"));
    std::string line;
    while (std::getline(lines, line)) {
        int x = 0, y = 0, r = 0, g = 0, b = 0;
        if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5) continue;
        c.width = std::max(c.width, x + 1);
        c.height = std::max(c.height, y + 1);
        if (Near(r, g, b, background, tolerance)) continue;
        ++c.count;
        if (!Near(r, g, b, colour, tolerance)) ++c.foreign;
        c.minX = std::min(c.minX, x), c.maxX = std::max(c.maxX, x);
        c.minY = std::min(c.minY, y), c.maxY = std::max(c.maxY, y);
    }
    return c;
}

TEST_F(PlayerShapePeerGpuTest, ABoxShowsItsColourWhereItProjectsAndNowhereElse)
{
    // Unlit (the layer has no lights): the material colour (1, 0.5, 0)
    // over the background (0.2, 0.4, 0.8); one step of rounding allowed.
    const int background[3] = {51, 102, 204}, orange[3] = {255, 128, 0};
    const int tolerance = 1;
    const std::string document = ReadData("shape-box.script");
    const std::string sizeX = "<PRP name=\"Size X\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/>";
    const std::string sizes = sizeX + "\n\t\t\t\t\t\t<PRP name=\"Size Y\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/>";
    ASSERT_NE(document.find(sizes), std::string::npos);
    const std::string wide = Replace(document, sizeX, "<PRP name=\"Size X\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
    const std::string moved = Replace(document, "<GRP name=\"Material\">",
                                      "<GRP name=\"Transform\"><PRP name=\"Position X\" propertyType=\"1\" "
                                      "numChannels=\"1\" value=\"0.5\"/></GRP><GRP name=\"Material\">");
    const std::string hidden = Replace(document, "<GRP name=\"Material\">",
                                       "<GRP name=\"Rendering\"><PRP name=\"Visible\" propertyType=\"1\" "
                                       "numChannels=\"1\" value=\"0\"/></GRP><GRP name=\"Material\">");
    const std::string sphere = Replace(document, "name=\"Shape Type\" propertyType=\"1\" numChannels=\"1\" value=\"1\"",
                                       "name=\"Shape Type\" propertyType=\"1\" numChannels=\"1\" value=\"0\"");
    ASSERT_NE(moved, document);
    ASSERT_NE(hidden, document);
    ASSERT_NE(sphere, document);

    std::map<std::string, Coverage> seen;
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const std::string*>>{
             {"box", &document}, {"wide", &wide}, {"moved", &moved}, {"hidden", &hidden}, {"sphere", &sphere}}) {
        const std::string png = Play(name, *text, 3);
        ASSERT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        // Nothing of the GPU device outlives it when the player ends.
        EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << name << "\n" << m_output;
        seen[name] = Measure(png, background, orange, tolerance);
        EXPECT_EQ(seen[name].foreign, 0) << name << ": pixels neither background nor the box's colour";
    }
    const Coverage& box = seen["box"];
    ASSERT_GT(box.count, 4);
    // A box seen face-on from the default view fills a solid rectangle
    // around the frame's centre.
    EXPECT_EQ(box.count, (box.maxX - box.minX + 1) * (box.maxY - box.minY + 1));
    EXPECT_NEAR(box.minX + box.maxX, box.width - 1, 1);
    EXPECT_NEAR(box.minY + box.maxY, box.height - 1, 1);
    // Twice as wide: twice the width in pixels, the same height.
    const Coverage& wider = seen["wide"];
    EXPECT_NEAR(wider.maxX - wider.minX + 1, 2 * (box.maxX - box.minX + 1), 2);
    EXPECT_EQ(wider.maxY - wider.minY, box.maxY - box.minY);
    // Moved by its half-width: the same rectangle half its width to the right.
    const Coverage& right = seen["moved"];
    EXPECT_EQ(right.count, box.count);
    EXPECT_NEAR(right.minX - box.minX, (box.maxX - box.minX + 1) / 2, 1);
    EXPECT_EQ(right.minY, box.minY);
    EXPECT_EQ(seen["hidden"].count, 0);
    // A sphere of radius 1 reaches beyond the box of half-size 0.5, inside
    // its own bounds, and its outline is round: the rectangle's corners
    // stay background.
    const Coverage& ball = seen["sphere"];
    EXPECT_GT(ball.maxX - ball.minX, wider.maxX - wider.minX - 2);
    EXPECT_LT(ball.count, (ball.maxX - ball.minX + 1) * (ball.maxY - ball.minY + 1));
}

TEST_F(PlayerShapePeerGpuTest, VisibleLinesDrawTheEdgesInTheLineColour)
{
    const int background[3] = {51, 102, 204}, orange[3] = {255, 128, 0}, green[3] = {0, 255, 0};
    const std::string document = ReadData("shape-box.script");
    auto prp = [](const char* name, const char* value) {
        return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
    };
    // Every kind of edge shown: the box's faces meet at right angles.
    const std::string lines = "<GRP name=\"Lines\">" + prp("Lines Visible", "1") +
                              "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"0,1,0,1\"/>" +
                              prp("Show Normal Difference Lines", "1") + "</GRP><GRP name=\"Material\">";
    const std::string withLines = Replace(document, "<GRP name=\"Material\">", lines);
    const std::string hidden = Replace(withLines, "<GRP name=\"Lines\">",
                                       "<GRP name=\"Rendering\">" + prp("Visible", "0") + "</GRP><GRP name=\"Lines\">");
    const std::string off = Replace(withLines, prp("Lines Visible", "1"), prp("Lines Visible", "0"));
    ASSERT_NE(withLines, document);
    ASSERT_NE(hidden, withLines);
    ASSERT_NE(off, withLines);

    std::map<std::string, std::string> frames;
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const std::string*>>{
             {"plain", &document}, {"lines", &withLines}, {"lines-hidden", &hidden}, {"lines-off", &off}}) {
        frames[name] = Play(name, *text, 3);
        ASSERT_FALSE(frames[name].empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
    }
    const Coverage box = Measure(frames["plain"], background, orange, 1);
    ASSERT_GT(box.count, 4);
    ASSERT_EQ(box.foreign, 0);

    // With lines: the pixels that are neither background nor green are the
    // box's; the green ones run along the box's outline.
    const Coverage edges = Measure(frames["lines"], background, green, 1);
    const Coverage surface = Measure(frames["lines"], background, orange, 1);
    const int greenPixels = edges.count - edges.foreign;
    EXPECT_GE(greenPixels, 2 * (box.maxX - box.minX)) << "at least two sides of the outline";
    EXPECT_EQ(surface.foreign, greenPixels) << "only the box's colour and the line colour";
    EXPECT_NEAR(edges.minX, box.minX, 1);
    EXPECT_NEAR(edges.maxX, box.maxX, 1);
    EXPECT_NEAR(edges.minY, box.minY, 1);
    EXPECT_NEAR(edges.maxY, box.maxY, 1);
    std::istringstream listing(ShellOutput("convert " + ShellQuote(frames["lines"]) + " -depth 8 txt:-"));
    std::string line;
    int inner = 0;
    while (std::getline(listing, line)) {
        int x = 0, y = 0, r = 0, g = 0, b = 0;
        if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5) continue;
        const bool inside = x > box.minX + 1 && x < box.maxX - 1 && y > box.minY + 1 && y < box.maxY - 1;
        if (inside && Near(r, g, b, green, 1)) ++inner;
    }
    EXPECT_EQ(inner, 0) << "the edges behind the front face stay hidden";

    // The surface hidden: the lines still show, with no surface colour.
    const Coverage alone = Measure(frames["lines-hidden"], background, green, 1);
    EXPECT_GT(alone.count, 0);
    EXPECT_EQ(alone.foreign, 0);
    // Lines off: the plain box.
    const Coverage plainAgain = Measure(frames["lines-off"], background, orange, 1);
    EXPECT_EQ(plainAgain.count, box.count);
    EXPECT_EQ(plainAgain.foreign, 0);
}

TEST_F(PlayerShapePeerGpuTest, TheMaterialsShaderDrawsTheBox)
{
    const int background[3] = {51, 102, 204}, orange[3] = {255, 128, 0}, green[3] = {0, 255, 0};
    const std::string document = ReadData("shape-box.script");
    const std::string resources =
        "\t<ResourceManager numResources=\"1\">\n\t\t<Resource id=\"1\" classId=\"F339B566-4411-4b70-A704-08895CA8A877\">"
        "<PropertyManager><GRP name=\"\" expand=\"0\"><PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" "
        "value=\"shaders\\flat-green-uber.fx\"/></GRP></PropertyManager></Resource>\n\t</ResourceManager>\n";
    std::string own = Replace(document, "\t<Scene ", resources + "\t<Scene ");
    own = Replace(own, "<GRP name=\"Material\">",
                  "<GRP name=\"Material\"><PRP name=\"Shader\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>");
    ASSERT_NE(own.find("ResourceManager"), std::string::npos);
    ASSERT_NE(own.find("name=\"Shader\""), std::string::npos);

    const std::string plain = Play("built-in", document, 3);
    ASSERT_FALSE(plain.empty()) << m_output;
    const std::string drawn = Play("own-shader", own, 3,
                                   {{"shaders/flat-green-uber.fx", ReadData("shaders/flat-green-uber.fx")}});
    ASSERT_FALSE(drawn.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const Coverage box = Measure(plain, background, orange, 1);
    const Coverage flat = Measure(drawn, background, green, 1);
    ASSERT_GT(box.count, 4);
    // The same pixels covered, all in the shader's green.
    EXPECT_EQ(flat.count, box.count);
    EXPECT_EQ(flat.foreign, 0);
    EXPECT_EQ(flat.minX, box.minX);
    EXPECT_EQ(flat.maxY, box.maxY);
}

// A box turned towards the camera under a sun (shape-lit-box.script): each
// face is flat, so it shades as one colour from edge to edge, and the
// faces the sun meets at different angles differ. Drawn with the points'
// diagonal normals, the same box shades round: no pixel inside it matched
// its four neighbours.
TEST_F(PlayerShapePeerGpuTest, ALitTurnedBoxShowsEachFaceAsOneFlatShade)
{
    const std::string png = Play("lit-box", ReadData("shape-lit-box.script"), 3);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    auto covered = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return false;
        const Rgb c = frame.At(x, y);
        return std::max({c.r, c.g, c.b}) > 8;
    };
    // Pixels wholly inside the box (all eight neighbours on it), and those
    // of them that match their four edge neighbours within 2 levels.
    int inside = 0, flat = 0;
    std::map<int, int> shades;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            bool whole = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) whole = whole && covered(x + dx, y + dy);
            if (!whole) continue;
            ++inside;
            const Rgb c = frame.At(x, y);
            bool same = true;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                same = same && RgbNear(frame.At(x + dx, y + dy), c, 2);
            if (!same) continue;
            ++flat;
            ++shades[c.r / 8];
        }
    ASSERT_GT(inside, 60) << "the box covers the middle of the frame";
    // Only the pixels along the edges between faces differ from a neighbour.
    EXPECT_GT(flat, inside * 6 / 10) << flat << " of " << inside << " inside pixels are flat";
    EXPECT_GE(shades.size(), 2u) << "the faces take different shades";
}

} // namespace
