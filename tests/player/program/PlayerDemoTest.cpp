// The built-in demo as `make run` plays it without a display: the packed
// program renders frame 60 (two seconds in) headless at 640 x 360, and
// ImageMagick reads back where each of the demo's elements must show: the
// title's 3D text, the image plane's picture, the box lit on one side and
// dark on the other, the sphere raised by its math modifier, and the
// background around them.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

using namespace TessTest;

namespace {

// How many pixels of the rectangle ImageMagick finds the test true for (an
// fx expression over r, g, b in 0..1).
int CountPixels(const std::string& png, int x, int y, int width, int height, const std::string& test)
{
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                             std::to_string(y);
    const std::string out = ShellOutput("convert " + ShellQuote(png) + " -crop " + crop + " +repage -fx " +
                                        ShellQuote("(" + test + ")?1:0") + " -format '%[fx:round(mean*w*h)]' info:");
    return std::atoi(out.c_str());
}

class PlayerDemoPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerDemoPeerGpuTest, TheDemosFrameShowsEachOfItsElements)
{
    const std::string demo =
            (std::filesystem::path(TessTest::PlayerProgram()).parent_path() / "tessarine-demo").string();
    m_output = ShellOutput(ShellQuote(demo) + " +automatedtesting 60 " + ShellQuote(m_folder.Disk("demo")) +
                           " 2>&1; echo \"exit=$?\"");
    ASSERT_NE(m_output.find("exit=0"), std::string::npos) << m_output;
    ASSERT_TRUE(m_folder.Exists("demo/tessarine-demo.png")) << m_output;
    const std::string png = m_folder.Disk("demo/tessarine-demo.png");
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    EXPECT_EQ(ShellOutput("identify -format '%w %h' " + ShellQuote(png)), "640 360");

    struct Place {
        const char* what;
        int x, y;
        Rgb colour;
        int tolerance;
    };
    const Place places[] = {
        // The root's background colour (0.1, 0.3, 0.55) in the corners.
        {"background, top left", 5, 5, {26, 77, 140}, 1},
        {"background, bottom right", 634, 354, {26, 77, 140}, 1},
        // The picture's two halves as they are (opaque, unlit).
        {"picture, magenta half", 120, 210, {230, 40, 160}, 3},
        {"picture, teal half", 175, 210, {20, 200, 180}, 3},
        // The orange material linked to the box: its flat front face, lit
        // by the lamps from the right, dimmer towards its left edge.
        {"box, front face, right", 375, 200, {214, 101, 0}, 12},
        {"box, front face, left", 250, 230, {170, 81, 0}, 12},
        // The green sphere, and above where it rests: the math modifier
        // holds it up at this time.
        {"sphere", 500, 190, {51, 191, 62}, 12},
        {"sphere, raised", 500, 155, {52, 191, 60}, 12},
        // Above the title and between the objects only the background.
        {"above the title", 320, 12, {26, 77, 140}, 1},
        {"between picture and box", 220, 300, {26, 77, 140}, 1},
    };
    for (const Place& p : places) {
        const Rgb c = PixelRgb(png, p.x, p.y);
        EXPECT_TRUE(RgbNear(c, p.colour, p.tolerance)) << p.what << " at " << p.x << "," << p.y << ": " << c;
    }

    // The title "TESSARINE" in its lit gold material spans the top middle,
    // and nothing of that colour is drawn left or right of it.
    const std::string gold = "r>0.78&&g>0.78&&b<0.47";
    EXPECT_GT(CountPixels(png, 180, 25, 300, 55, gold), 2500);
    EXPECT_EQ(CountPixels(png, 0, 0, 170, 100, gold), 0);
    EXPECT_EQ(CountPixels(png, 490, 0, 150, 100, gold), 0);
}

// `make install` as a user runs it: the tree under the prefix holds the
// programs without their debug information (beside them in .debug/, linked),
// the man page, and a demo that plays from there.
TEST_F(PlayerDemoPeerGpuTest, TheInstalledTreePlaysTheDemo)
{
    const std::filesystem::path build = std::filesystem::path(TessTest::PlayerProgram()).parent_path().parent_path();
    const std::string prefix = m_folder.Disk("prefix");
    m_output = ShellOutput("cmake --install " + ShellQuote(build.string()) + " --prefix " + ShellQuote(prefix) +
                           " 2>&1; echo \"exit=$?\"");
    ASSERT_NE(m_output.find("exit=0"), std::string::npos) << m_output;
    const std::string lib = prefix + "/lib/tessarine/";
    // The demo is the player with its archive appended: it links the player's debug file.
    const std::pair<const char*, const char*> programs[] = {{"tessarine-player", "tessarine-player"},
                                                            {"tessarine-demo", "tessarine-player"},
                                                            {"tessarine-encoder", "tessarine-encoder"},
                                                            {"libtessarine-libav.so", "libtessarine-libav.so"}};
    for (const auto& [program, debugged] : programs) {
        const std::string sections = ShellOutput("readelf -S -W " + ShellQuote(lib + program));
        EXPECT_EQ(sections.find(".debug_info"), std::string::npos) << program << " keeps its debug information";
        EXPECT_NE(ShellOutput("readelf -p .gnu_debuglink " + ShellQuote(lib + program)).find(debugged),
                  std::string::npos)
                << program << " does not link its debug file";
        EXPECT_TRUE(std::filesystem::exists(lib + ".debug/" + debugged + ".debug")) << program;
    }
    EXPECT_TRUE(std::filesystem::exists(prefix + "/share/man/man1/tessarine-player.1"));
    EXPECT_NE(ShellOutput("cat " + ShellQuote(prefix + "/share/doc/tessarine/options.txt")).find("+document"),
              std::string::npos);
    // The pages the README sends a show-maker to, where its links find them.
    for (const char* page : {"document-format.md", "node-types.md", "scripting.md", "families.md", "fbx.md"})
        EXPECT_TRUE(std::filesystem::exists(prefix + "/share/doc/tessarine/docs/" + page)) << page;
    // Run bare, the installed player says what to do, once and plainly.
    const std::string bare = ShellOutput("env -u TESSARINE_DEBUG_OUTPUT " + ShellQuote(prefix + "/bin/tessarine-player")
                                         + " 2>&1; echo \"exit=$?\"");
    EXPECT_NE(bare.find("exit=255"), std::string::npos) << bare;
    EXPECT_NE(bare.find("name one with +document PATH"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("ASSERT"), std::string::npos) << bare;

    m_output = ShellOutput(ShellQuote(prefix + "/bin/tessarine-demo") + " +automatedtesting 5 " +
                           ShellQuote(m_folder.Disk("installed")) + " +width 64 +height 64 2>&1; echo \"exit=$?\"");
    ASSERT_NE(m_output.find("exit=0"), std::string::npos) << m_output;
    ASSERT_TRUE(m_folder.Exists("installed/tessarine-demo.png")) << m_output;
    // The root's background colour in a corner: the project was found and played.
    EXPECT_TRUE(RgbNear(PixelRgb(m_folder.Disk("installed/tessarine-demo.png"), 1, 1), {26, 77, 140}, 1));
}

} // namespace
