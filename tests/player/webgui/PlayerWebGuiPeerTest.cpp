// A project with its web control page on. The program itself: the page
// listens where "+webguiaddress" and "+webguiport" say, and the log names
// the port. In this process, frames played on demand: headless Chromium
// (tests/tools/webgui_browser.py) opens the page, finds one control per
// exposed property and drags the "Box Size" slider near its end; the value
// is in the document at the next frame and a later frame shows the box far
// larger than an earlier one.
#include "PlayerTestSupport.h"

#include "fxbase/application/WebGui.h"
#include "player/DocumentPlayer.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace TessTest;
using namespace Tessarine;

namespace {

const Rgb kWebGuiBackground{51, 102, 204};

std::string WebGuiArchive(const TempFolder& folder)
{
    return ZipPlayerProject(folder, "webgui.zip", {{"Tessarine.script", ReadPlayerData("network/webgui-box.script")}});
}

size_t BoxPixels(const std::string& png)
{
    return CoveredPixels(png, kWebGuiBackground, 8).size();
}

} // namespace

TEST(PlayerWebGuiPeerTest, TheProgramListensWhereItIsTold)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string archive = WebGuiArchive(folder);
    const std::string output = ShellOutput(
            "( " + TessTest::PlayerProgram() + " +nosetup 1 +document " + ShellQuote(archive) + " +automatedtesting 2 "
            + ShellQuote(folder.Disk("out")) + " +width 64 +height 36 +webguiaddress 127.0.0.2 +webguiport 0 2>&1 )");
    EXPECT_NE(output.find("Web GUI: listening on 127.0.0.2:"), std::string::npos) << output;
    EXPECT_EQ(output.find("Web GUI: listening on 127.0.0.2:0"), std::string::npos) << "the chosen port is logged";
    EXPECT_GT(BoxPixels(folder.Disk("out/webgui.png")), 0u) << output;
}

TEST(PlayerWebGuiPeerTest, ABrowserEnlargesTheBox)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string archive = WebGuiArchive(folder);
    // Frames 2 (before the browser) and 4 (after it) are written; frames count from 0.
    const std::vector<std::string> args = {"tessarine-player", "+document", archive, "+nosetup", "1",
                                           "+width", "64", "+height", "36", "+automatedtesting", "4",
                                           folder.Disk("out"), "+automatedtestingalso", "2", "+webguiport", "0"};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    Corvel::Client client;
    ASSERT_TRUE(client.Init(FXApplication::ArgumentVector(int(argv.size()), argv.data())) &&
                client.OpenProjectFile() && client.CreateRenderDevice() && client.LoadDocument() == 1);
    FXApplication::DocumentPlayer* player = client.FindPlayer(1);
    player->WarmUp();
    auto frame = [&] {
        if (FXBase::WebGui* gui = client.GetWebGui()) gui->ApplyQueuedValues();
        player->AdvanceClock();
        player->UpdateAndRender();
    };
    FXBase::Document* document = player->m_document;
    const int32_t index = document->FindExposedPropertyIndex("box-size");
    ASSERT_GE(index, 0);
    char text[1024] = {};
    document->GetExposedPropertyValueText(index, text);
    EXPECT_EQ(std::atof(text), 0.5) << text;
    for (int i = 0; i < 3; ++i) frame(); // frames 0, 1 and 2
    client.StartWebGui();
    FXBase::WebGui* gui = client.GetWebGui();
    ASSERT_NE(gui, nullptr);
    ASSERT_GT(gui->GetPort(), 0);

    // The browser works while the main thread describes the controls
    // between (unplayed) frames; once the change is queued it waits for the
    // next frame.
    std::string output;
    std::atomic<bool> done{false};
    std::thread browser([&] {
        output = ShellOutput("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/webgui_browser.py "
                             + std::to_string(gui->GetPort()) + " box-size 0.9 2>&1");
        done = true;
    });
    while (!done && !gui->HasQueuedValues()) {
        gui->ApplyQueuedValues();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    browser.join();
    ASSERT_NE(output.find("SENT "), std::string::npos) << output;
    // The page moved itself from "localhost" to the loopback address.
    EXPECT_NE(output.find("URL http://127.0.0.1:"), std::string::npos) << output;
    // One control per exposed entry: the layer selection first, then the
    // properties (the three sizes share one id).
    EXPECT_NE(output.find("CONTROL layerlayerlayer Enum\nCONTROL box-size Float\n"), std::string::npos) << output;
    EXPECT_NE(output.find("CONTROL box-subdivisions Int\n"), std::string::npos) << output;
    EXPECT_NE(output.find("CONTROL box-colour "), std::string::npos) << output;
    size_t controls = 0;
    for (size_t at = output.find("CONTROL "); at != std::string::npos; at = output.find("CONTROL ", at + 1)) ++controls;
    EXPECT_EQ(controls, 4u) << output;
    // 0.9 of the way over [0, 4], within a pixel of the slider.
    const size_t moved = output.find("MOVED ");
    ASSERT_NE(moved, std::string::npos) << output;
    const double chosen = std::atof(output.c_str() + moved + 6);
    EXPECT_NEAR(chosen, 3.6, 0.1) << output;

    // The value is in the document at the next frame.
    frame();
    EXPECT_FALSE(gui->HasQueuedValues());
    document->GetExposedPropertyValueText(index, text);
    EXPECT_NEAR(std::atof(text), chosen, 1e-4) << text;
    frame();
    client.Shutdown();

    const size_t early = BoxPixels(folder.Disk("out/webgui-2.png"));
    const size_t late = BoxPixels(folder.Disk("out/webgui.png"));
    EXPECT_GT(early, 0u) << "no box in the early frame";
    EXPECT_GT(late, early * 4) << "early " << early << " pixels, late " << late;
}
