// A project with its web control page on: headless Chromium
// (tests/tools/webgui_browser.py) opens the page while the player plays,
// finds one control per exposed property and drags the "Box Size" slider
// near its end; a late frame shows the box far larger than an early one.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

TEST(PlayerWebGuiPeerTest, ABrowserEnlargesTheBox)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string archive =
            ZipPlayerProject(folder, "webgui.zip", {{"Tessarine.script", ReadPlayerData("network/webgui-box.script")}});
    const std::string out = folder.Disk("out");
    const std::string output = ShellOutput(
            "/usr/bin/python3 " TESS_SOURCE_DIR "/tests/tools/webgui_browser.py box-size 0.9 -- " TESS_PLAYER_PROGRAM
            " +nosetup 1 +document " +
            ShellQuote(archive) + " +automatedtesting 600 " + ShellQuote(out) +
            " +automatedtestingalso 2 +width 64 +height 36 +webguiport 0 2>&1");
    ASSERT_NE(output.find("PLAYER_EXIT 0"), std::string::npos) << output;
    // Loopback by default, on the port the system chose.
    EXPECT_NE(output.find("Web GUI: listening on 127.0.0.1:"), std::string::npos) << output;
    // The page moved itself from "localhost" to the loopback address.
    EXPECT_NE(output.find("URL http://127.0.0.1:"), std::string::npos) << output;
    // One control per exposed property (the three sizes share one id).
    EXPECT_NE(output.find("CONTROL box-size Float\n"), std::string::npos) << output;
    EXPECT_NE(output.find("CONTROL box-subdivisions Int\n"), std::string::npos) << output;
    EXPECT_NE(output.find("CONTROL box-colour "), std::string::npos) << output;
    size_t controls = 0;
    for (size_t at = output.find("CONTROL "); at != std::string::npos; at = output.find("CONTROL ", at + 1)) ++controls;
    EXPECT_EQ(controls, 3u) << output;
    // 0.9 of the way over [0, 4].
    EXPECT_NE(output.find("MOVED 3.6"), std::string::npos) << output;

    const Rgb background{51, 102, 204};
    const size_t before = CoveredPixels(folder.Disk("out/webgui-2.png"), background, 8).size();
    const size_t after = CoveredPixels(folder.Disk("out/webgui.png"), background, 8).size();
    EXPECT_GT(before, 0u) << "no box in the early frame";
    EXPECT_GT(after, before * 4) << "early " << before << " pixels, late " << after;
}
