// The program with a display: the window is an SDL window on a private X
// server placed on the screen, and an automated run shows no dialog or
// message box.
#include "PlayerTestSupport.h"

#include "core/system/ZipUtils.h"
#include "player/ArchivePassword.h"
#include "support/Shell.h"
#include "support/TestPaths.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

// An encrypted project written with the engine's own archive writer.
std::string WriteProject(const TempFolder& folder, const std::string& name, const std::string& document)
{
    const std::string path = folder.Disk(name);
    Core::ZipUtils::ZipFile* archive = nullptr;
    if (!Core::ZipUtils::OpenForWriting(path, &archive, false)) return "";
    archive->password = FXApplication::ArchivePassword::GetDefault();
    Core::ZipUtils::AddData(archive, document.data(), document.size(), "Tessarine.script");
    delete archive;
    return path;
}

bool WindowPngSize(const std::string& path, uint32_t& width, uint32_t& height)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof(header)) || std::memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    width = uint32_t(header[16]) << 24 | uint32_t(header[17]) << 16 | uint32_t(header[18]) << 8 | header[19];
    height = uint32_t(header[20]) << 24 | uint32_t(header[21]) << 16 | uint32_t(header[22]) << 8 | header[23];
    return true;
}

} // namespace

TEST(PlayerWindowTest, AutomatedRunOnADisplayShowsNoDialog)
{
    XvfbDisplay display;
    ASSERT_TRUE(display.Start("320x240x24"));
    TempFolder folder;
    // The project asks for the dialog; an automated run chooses without it.
    const std::string archive =
        WriteProject(folder, "windowed.zip", MakeDocument("<ShowSetup value=\"1\"/><WidescreenMode value=\"1\"/>"));
    ASSERT_FALSE(archive.empty());
    folder.MakeFolder("out");
    const int status = ShellStatus("timeout 120 " + TessTest::PlayerProgram() + " +document '" + archive
                                   + "' +automatedtesting 2 '" + folder.Disk("out") + "' +width 160 +height 120");
    EXPECT_EQ(status, 0);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(WindowPngSize(folder.Disk("out/windowed.png"), width, height));
    EXPECT_EQ(width, 160u);
    EXPECT_EQ(height, 90u);
}

namespace {

// A start without the dialog on a 1280 x 800 screen and where its window
// must stand.
struct PlacementCase {
    const char* name;
    std::vector<std::string> options;
    ScreenRect expected;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class PlayerWindowPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The id of the player's visible window, waiting for it while the program
// runs; empty when none shows.
std::string PlayerWindowId(PlayerProcess& player, const std::string& output)
{
    // The window shows before the document loads; by the end of loading
    // it has taken its place (full screen included).
    if (!player.WaitForText(output, "Loading document completed.", 60.0)) return "";
    std::istringstream ids(ShellOutput("xdotool search --onlyvisible --class tessarine-player"));
    std::string id;
    ids >> id;
    return id;
}

} // namespace

// Windowed, the window is centred on the display: x = left + (display width
// - window width) / 2, likewise y, so that one of the screen's size covers
// it exactly; one larger than the display starts at its top left corner, not
// before it; full screen covers the display whatever the size asked for.
TEST_P(PlayerWindowPlacementTest, TheWindowStandsOnTheDisplay)
{
    const PlacementCase& c = GetParam();
    XvfbDisplay display;
    ASSERT_TRUE(display.Start("1280x800x24"));
    TempFolder folder;
    const std::string archive = WriteProject(folder, "placed.zip", MakeDocument(""));
    ASSERT_FALSE(archive.empty());
    std::vector<std::string> options = {"+document", archive};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const std::string output = folder.Disk("output.txt");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(options, output, true));
    const std::string id = PlayerWindowId(player, output);
    ASSERT_FALSE(id.empty()) << ReadFile(output);

    const ScreenRect rect = display.WaitForWindowRect(id, c.expected);
    EXPECT_EQ(rect, c.expected);
    EXPECT_GE(rect.x, 0);
    EXPECT_GE(rect.y, 0);
    // On the screen where it fits; one larger starts at the screen's edge.
    EXPECT_LE(rect.x + rect.width, std::max(1280, rect.width));
    EXPECT_LE(rect.y + rect.height, std::max(800, rect.height));

    EXPECT_TRUE(player.Signal(SIGTERM));
    EXPECT_TRUE(player.WaitForEnd(30.0));
    EXPECT_EQ(player.ExitCode(), 0) << ReadFile(output);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, PlayerWindowPlacementTest,
    ::testing::Values(
        PlacementCase{"Windowed640x480", {"+windowed", "1", "+width", "640", "+height", "480"}, {320, 160, 640, 480}},
        PlacementCase{"WindowedScreenSize", {"+windowed", "1", "+width", "1280", "+height", "800"}, {0, 0, 1280, 800}},
        PlacementCase{"WindowedLargerThanTheScreen",
                      {"+windowed", "1", "+width", "1600", "+height", "1000"},
                      {0, 0, 1600, 1000}},
        PlacementCase{"FullScreen640x480", {"+windowed", "0", "+width", "640", "+height", "480"}, {0, 0, 1280, 800}}),
    [](const ::testing::TestParamInfo<PlacementCase>& param) { return std::string(param.param.name); });
