// The showcase project: played headless, one frame of each of its three
// parts matches its golden picture; packed by the build and played in a
// window on a private X server, its frames change and nothing is logged at
// warning level.
#include "PlayerTestSupport.h"

#include "d3d11/ShaderCache.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"
#include "support/XvfbDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

std::string ShowcaseProgram()
{
    return (std::filesystem::path(TessTest::PlayerProgram()).parent_path() / "tessarine-showcase").string();
}

} // namespace

// The showcase's document (examples/showcase, as the build packs it) with
// each of its three ten-second parts squeezed to one second, so that one
// run of 89 frames reaches them all: 160 x 90 frames near the end of each
// second, the particle swarm under the title, the cloned boxes and the
// metaballs in the spot light, and the plasma box through the post chain.
// The tolerance: 12 levels a channel and 2% of the pixels, for the
// rasteriser's rounding on other vector widths; a part missing or drawn
// elsewhere changes far more.
TEST(ShowcasePeerGpuTest, OneFrameOfEachPartMatchesItsGoldenPicture)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = ReadFile(TessTest::SourceDir() + "/examples/showcase/Tessarine.script");
    ASSERT_FALSE(document.empty());
    for (const auto& [from, to] : {std::pair{"start=\"0\" end=\"1000\"", "start=\"0\" end=\"100\""},
                                   std::pair{"start=\"1000\" end=\"2000\"", "start=\"100\" end=\"200\""},
                                   std::pair{"start=\"2000\" end=\"3000\"", "start=\"200\" end=\"300\""},
                                   std::pair{"start=\"0\" end=\"3000\"", "start=\"0\" end=\"300\""}})
        document = ReplaceAll(document, from, to);
    std::string output;
    const std::string last = PlayFilesToFrame(
            folder, "showcase",
            {{"Tessarine.script", document},
             {"DejaVuSans-Bold.ttf", ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")}},
            88, output, " +automatedtestingalso 28 +automatedtestingalso 58 +width 160 +height 90");
    ASSERT_FALSE(last.empty()) << output;
    for (const char* level : {"WARNING", "ASSERT", "ERROR"})
        EXPECT_EQ(WithoutDriverNotes(output).find(level), std::string::npos) << output;
    const GoldenOptions options{.tolerance = 12, .allowedPixels = 288};
    EXPECT_TRUE(PngMatchesGolden("golden/showcase-swarm", folder.Disk("out-showcase/showcase-28.png"), options));
    EXPECT_TRUE(PngMatchesGolden("golden/showcase-clones", folder.Disk("out-showcase/showcase-58.png"), options));
    EXPECT_TRUE(PngMatchesGolden("golden/showcase-generated", last, options));
}

// The build records the showcase's start at a small frame (cmake/
// TessShipEffects.cmake) and ships what each of its first dispatches and
// draws bound, so that a first start makes their code ahead: those lines
// must be a real window's, whose frame-sized textures have no side a power
// of two. A start at 1280 x 720 from the build's effects records the same
// lines, in the same order.
TEST(ShowcasePeerGpuTest, TheBuildsRecordedFirstDispatchesAreThoseOfAStartAt1280By720)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string version = Tessarine::D3D11::ShaderCache::VersionFolderName();
    const std::string name = "first-dispatches-tessarine-showcase.txt";
    const std::filesystem::path effects = std::filesystem::path(ShowcaseProgram()).parent_path() / "effects";
    const std::string built = ReadFile((effects / version / name).string());
    ASSERT_FALSE(built.empty()) << "the build's translation: " << (effects / version / name);
    const std::string output = ShellOutput(
            "env -u DISPLAY -u WAYLAND_DISPLAY TESSARINE_SHIPPED_EFFECTS=" + ShellQuote(effects.string())
            + " TESSARINE_SHADER_CACHE_COPY=" + ShellQuote(folder.Disk("copy")) + " " + ShellQuote(ShowcaseProgram())
            + " +nosetup 1 +automatedtesting 1 " + ShellQuote(folder.Disk("out")) + " +width 1280 +height 720"
            + " +shadercache " + ShellQuote(folder.Disk("cache")) + " 2>&1; echo \"exit=$?\"");
    ASSERT_NE(output.find("exit=0"), std::string::npos) << output;
    const std::string window = folder.Read("copy/" + version + "/" + name);
    EXPECT_NE(window.find(" t"), std::string::npos) << "a program that reads textures: " << window;
    // The texts a start made and never bound ("<hash> n") follow the uses.
    // A build whose shader cache was empty makes fewer of its shaders
    // ahead, so it lists fewer of them: every one it lists is one the
    // window's start never bound, which is what leaving its link to a
    // first bind needs.
    const auto split = [](const std::string& text, std::vector<std::string>& uses, std::set<std::string>& unbound) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 2 && line.compare(line.size() - 2, 2, " n") == 0)
                unbound.insert(line);
            else
                uses.push_back(line);
    };
    std::vector<std::string> builtUses, windowUses;
    std::set<std::string> builtUnbound, windowUnbound;
    split(built, builtUses, builtUnbound);
    split(window, windowUses, windowUnbound);
    // The first line that differs, of both, rather than the whole files.
    for (size_t line = 0; line < std::max(builtUses.size(), windowUses.size()); ++line)
        ASSERT_EQ(line < builtUses.size() ? builtUses[line] : "", line < windowUses.size() ? windowUses[line] : "")
                << "line " << line + 1;
    EXPECT_FALSE(builtUnbound.empty()) << built;
    for (const std::string& line : builtUnbound) EXPECT_EQ(windowUnbound.count(line), 1u) << line;
}

// Five seconds in a 160 x 90 window, from the end of loading: a picture of
// the screen once the swarm shows and a later one differ (the swarm grows
// and moves), the program still plays at the end, and its log holds
// no warning or error. The window test's display has no sound device and
// no swap control: the run asks for neither ("+vsync 0", SDL's dummy audio).
TEST(ShowcaseWindowTest, ItPlaysInAWindowWithoutWarnings)
{
    XvfbDisplay display;
    ASSERT_TRUE(display.Start("320x240x24"));
    TempFolder folder;
    const std::string log = folder.Disk("out.txt");
    const std::string pid =
        ShellOutput("cd " + ShellQuote(folder.Disk("")) + " && { SDL_AUDIODRIVER=dummy " + ShellQuote(ShowcaseProgram()) +
                    " +nosetup 1 +windowed 1 +vsync 0 +width 160 +height 90 > " + ShellQuote(log) +
                    " 2>&1 & echo $!; }");
    ASSERT_GT(std::atoi(pid.c_str()), 0);
    bool loaded = false;
    for (int i = 0; i < 1200 && !loaded; ++i) {
        loaded = ReadFile(log).find("Loading document completed.") != std::string::npos;
        if (!loaded) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The first picture once the swarm shows (more than the background and
    // the screen's black), then pictures until one differs; a loaded machine
    // draws slowly, so either may take longer than the five seconds.
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(5), giveUp = start + std::chrono::seconds(25);
    const std::string first = folder.Disk("first.png"), later = folder.Disk("later.png");
    auto shoot = [&](const std::string& path) {
        return ShellStatus("import -display " + display.Name() + " -window root " + ShellQuote(path)) == 0;
    };
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        shown = shoot(first) && std::atoi(ShellOutput("identify -format '%k' " + ShellQuote(first)).c_str()) > 8;
    }
    EXPECT_TRUE(shown) << "the window stays blank";
    int differing = 0;
    while (shown && differing <= 200 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(shoot(later));
        differing = std::atoi(
                ShellOutput("compare -metric AE " + ShellQuote(first) + " " + ShellQuote(later) + " null: 2>&1 | cat").c_str());
    }
    std::this_thread::sleep_until(end);
    // Still playing after five seconds: ended only by the test.
    EXPECT_EQ(ShellStatus("kill " + pid), 0) << ReadFile(log);
    ShellStatus("for i in $(seq 100); do kill -0 " + pid + " 2>/dev/null || exit 0; sleep 0.05; done");
    ASSERT_TRUE(loaded) << ReadFile(log);

    EXPECT_GT(differing, 200) << "the frames hardly differ";
    const std::string output = WithoutDriverNotes(ReadFile(log));
    for (const char* level : {"WARNING", "ASSERT", "ERROR"}) EXPECT_EQ(output.find(level), std::string::npos) << output;
}
