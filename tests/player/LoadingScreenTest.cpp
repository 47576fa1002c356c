// The loading screen in a headless frame: the built-in picture, centred and
// at most 1,024 pixels wide, the progress bar below the middle, the dip to
// black around 2.5 s and at most ten draws a second. A start of a valid
// project through the program logs no warning.
#include "PlayerTestSupport.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/TimeSource.h"
#include "player/Client.h"
#include "player/LoadingScreen.h"
#include "support/LogCapture.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine;
using namespace TessTest;

namespace {

class ManualTime : public Core::TimeSource {
public:
    int64_t GetCounter() override { return m_milliseconds; }
    int64_t GetFrequency() override { return 1000; }
    int64_t m_milliseconds = 1000;
};

class LoadingScreenGpuTest : public ::testing::Test {
protected:
    // A player with a device of the size, its project an empty document.
    std::unique_ptr<Corvel::Client> Start(int width, int height)
    {
        const std::string archive = ZipPlayerProject(m_folder, "empty.zip", {{"Tessarine.script", MakeDocument("")}});
        auto client = std::make_unique<Corvel::Client>();
        const std::vector<std::string> args = {"tessarine-player", "+document", archive, "+nosetup", "1",
                                               "+width", std::to_string(width), "+height", std::to_string(height),
                                               "+automatedtesting", "100000", m_folder.Disk("out")};
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        const bool started = client->Init(FXApplication::ArgumentVector(int(argv.size()), argv.data())) &&
                             client->OpenProjectFile() && client->CreateRenderDevice();
        EXPECT_TRUE(started);
        return started ? std::move(client) : nullptr;
    }

    // Draws inside an open frame and saves it as a PNG; the file's path.
    std::string Shot(Core::BaseRenderDevice* device, FXApplication::LoadingScreen& screen, float progress,
                     const std::string& name)
    {
        EXPECT_TRUE(device->BeginFrame());
        EXPECT_TRUE(screen.Draw(device, progress, nullptr, nullptr));
        EXPECT_TRUE(device->IsInFrame());   // the frame stays its owner's
        uint32_t x = 0, y = 0, width = 0, height = 0;
        device->GetViewportRect(x, y, width, height);
        device->CreateReadback(width, height);
        EXPECT_TRUE(device->ReadbackFrame());
        const std::string path = m_folder.Disk(name);
        EXPECT_TRUE(device->SaveScreenshot(path.c_str()));
        device->ReleaseReadback();
        device->EndFrame();
        device->Present();
        return path;
    }

    TempFolder m_folder;
    NoDisplay m_noDisplay;
};

} // namespace

TEST(LoadingScreenTest, BrightnessDipsToBlackAroundTwoAndAHalfSeconds)
{
    struct Case {
        double seconds;
        float brightness;
    } cases[] = {{0.0, 1.0f}, {2.0, 1.0f}, {2.5, 0.0f}, {2.4, 0.32f}, {2.6, 0.32f}, {3.0, 1.0f}, {10.0, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(FXApplication::LoadingScreen::Brightness(c.seconds), c.brightness, 1e-5) << c.seconds;
}

TEST_F(LoadingScreenGpuTest, ThePictureAndTheBarInAHeadlessFrame)
{
    LogCapture log;
    auto client = Start(800, 600);
    ASSERT_NE(client, nullptr);
    Core::BaseRenderDevice* device = client->GetRenderDevice();
    ManualTime time;
    FXApplication::LoadingScreen screen(&time);

    const std::string half = Shot(device, screen, 0.5f, "half.png");
    // The picture fills 800 x 800 centred on the 800 x 600 frame: its middle
    // (the built-in picture's disc) at the frame's middle, its background at
    // the corners; the bar from x 200 to 600 at y 450 to 470, lit up to 400.
    const std::string middle = PngPixel(half, 400, 300);
    EXPECT_EQ(middle, "200,208,224") << middle;
    EXPECT_EQ(PngPixel(half, 5, 5), "16,21,34");
    EXPECT_EQ(PngPixel(half, 250, 460), "51,51,51");   // filled part of the bar
    EXPECT_EQ(PngPixel(half, 550, 460), "26,26,26");   // the rest: 0.1 of 255, rounded

    // Twice within a tenth of a second draws once.
    time.m_milliseconds += 50;
    ASSERT_TRUE(device->BeginFrame());
    EXPECT_FALSE(screen.Draw(device, 0.6f, nullptr, nullptr));
    device->EndFrame();

    // At 2.5 s the picture is black; the bar, full now, stays.
    time.m_milliseconds = 1000 + 2500;
    const std::string dark = Shot(device, screen, 1.0f, "dark.png");
    EXPECT_EQ(PngPixel(dark, 400, 300), "0,0,0");
    EXPECT_EQ(PngPixel(dark, 550, 460), "51,51,51");

    client->Shutdown();
    for (const LogRecord& record : log.Records()) EXPECT_LT(record.level, 1) << record.message;
}

TEST_F(LoadingScreenGpuTest, AStartOfAValidProjectLogsNoWarning)
{
    const std::string archive = ZipPlayerProject(m_folder, "clean.zip", {{"Tessarine.script", MakeDocument("")}});
    m_folder.MakeFolder("out");
    const std::string log = m_folder.Disk("log.txt");
    const std::string output = ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " TESS_PLAYER_PROGRAM " +document '" +
                                           archive + "' +automatedtesting 3 '" + m_folder.Disk("out") +
                                           "' +width 64 +height 64 +logfile '" + log + "' 2>&1; echo \"exit=$?\"");
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
    const std::string printed = output + m_folder.Read("log.txt");
    for (const char* fault : {"WARNING", "ASSERT", "Already began frame", "Not began frame"})
        EXPECT_EQ(printed.find(fault), std::string::npos) << fault << "\n" << printed;
}
