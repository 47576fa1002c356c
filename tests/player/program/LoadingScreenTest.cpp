// The loading screen in a headless frame: the built-in picture, centred and
// at most 1,024 pixels wide, the progress bar below the middle, the dip to
// black around 2.5 s and at most ten draws a second. A start of a valid
// project through the program logs no warning.
#include "PlayerTestSupport.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/renderer/BaseDrawContext.h"
#include "core/system/Ref.h"
#include "core/system/TimeSource.h"
#include "core/system/XmlDocument.h"
#include "d3d11/RenderDevice.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Scene.h"
#include "platform/window/WindowEvent.h"
#include "platform/window/WindowSystem.h"
#include "player/Client.h"
#include "player/LoadingScreen.h"
#include "support/LogCapture.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

class ManualTime : public Core::TimeSource {
public:
    // Each reading moves the clock on by the step.
    int64_t GetCounter() override
    {
        ++m_reads;
        m_milliseconds += m_step;
        return m_milliseconds;
    }
    int64_t GetFrequency() override { return 1000; }
    int64_t m_milliseconds = 1000;
    int64_t m_step = 0;
    int32_t m_reads = 0;
};

// A project's image resource over a texture of one colour.
class PlainImage : public FXBase::Image {
public:
    PlainImage(Core::BaseRenderDevice* device, uint8_t r, uint8_t g, uint8_t b) : FXBase::Image(nullptr)
    {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 16 * 16; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
        SetTexture(device->GetDrawContext()->CreateTexture(-1, "picture", pixels.data(), 16, 16, 32));
    }
    void OnTextureSet() override {}
};

// The player's client, counting the frames drawn while it hears that
// loading has finished, and the loading scene it was shown.
class FinishCountingClient : public Corvel::Client {
public:
    void OnEndFrame() override { ++m_frames; }
    void OnLoadingFinished() override
    {
        const int32_t before = m_frames;
        for (int32_t i = 0; i < FXBase::Document::GetNumDocuments(); ++i) {
            const FXBase::Document* document = FXBase::Document::GetDocument(i);
            if (document->GetResourceCallback() == this && document->GetLoadingScene())
                m_loadingScene = document->GetLoadingScene()->GetName();
        }
        Client::OnLoadingFinished();
        m_finishFrames.push_back(m_frames - before);
    }

    int32_t m_frames = 0;
    std::vector<int32_t> m_finishFrames;
    std::string m_loadingScene;
};

class LoadingScreenGpuTest : public ::testing::Test {
protected:
    // A player with a device of the size, its project an empty document
    // unless files are given.
    template <class ClientType = Corvel::Client>
    std::unique_ptr<ClientType> Start(int width, int height,
                                          std::vector<std::pair<std::string, std::string>> files = {})
    {
        if (files.empty()) files = {{"Tessarine.script", MakeDocument("")}};
        const std::string archive = ZipPlayerProject(m_folder, "project.zip", files);
        auto client = std::make_unique<ClientType>();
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
                     const std::string& name, FXBase::Resource* first = nullptr, FXBase::Resource* second = nullptr)
    {
        EXPECT_TRUE(device->BeginFrame());
        EXPECT_TRUE(screen.Draw(device, progress, first, second));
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

    static void ExpectNoWarning(const LogCapture& log)
    {
        for (const LogRecord& record : log.Records()) EXPECT_LT(record.level, 1) << record.message;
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
    ExpectNoWarning(log);
}

TEST_F(LoadingScreenGpuTest, ThePictureDecodedAheadShowsTheSameFrame)
{
    LogCapture log;
    auto client = Start(96, 64);
    ASSERT_NE(client, nullptr);
    Core::BaseRenderDevice* device = client->GetRenderDevice();
    ManualTime time;
    FXApplication::LoadingScreen decodedAtDraw(&time), ahead(&time);
    ahead.PrepareBuiltInPicture();
    ahead.PrepareBuiltInPicture(); // a second call starts nothing more
    Shot(device, decodedAtDraw, 0.5f, "inline.png");
    Shot(device, ahead, 0.5f, "ahead.png");
    const std::string expected = m_folder.Read("inline.png");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(m_folder.Read("ahead.png"), expected);
    EXPECT_EQ(PngPixel(m_folder.Disk("ahead.png"), 48, 32), "200,208,224"); // the disc's middle

    // A decode never drawn is let go with its screen, finished or not.
    FXApplication::LoadingScreen unused(&time);
    unused.PrepareBuiltInPicture();
    unused.Release();
    unused.PrepareBuiltInPicture();

    client->Shutdown();
    ExpectNoWarning(log);
}

TEST_F(LoadingScreenGpuTest, TheProjectsOwnPicturesFillTheFrame)
{
    LogCapture log;
    auto client = Start(320, 200);
    ASSERT_NE(client, nullptr);
    Core::BaseRenderDevice* device = client->GetRenderDevice();
    ManualTime time;
    FXApplication::LoadingScreen screen(&time);
    Core::Ref<PlainImage> red(new PlainImage(device, 255, 0, 0)), blue(new PlainImage(device, 0, 0, 255));

    // The first picture up to progress 0.6, the second after it; neither
    // the built-in picture nor the bar.
    struct Case {
        float progress;
        bool second;
        const char* colour;
    } cases[] = {{0.0f, true, "255,0,0"}, {0.6f, true, "255,0,0"}, {0.61f, true, "0,0,255"}, {1.0f, false, "255,0,0"}};
    for (const Case& c : cases) {
        time.m_milliseconds += 200;
        const std::string shot = Shot(device, screen, c.progress, "own.png", red.Get(), c.second ? blue.Get() : nullptr);
        for (const auto& [x, y] : {std::pair{1, 1}, {318, 198}, {160, 100}, {100, 160}})
            EXPECT_EQ(PngPixel(shot, x, y), c.colour) << c.progress << " at " << x << "," << y;
    }

    // The last frames after loading: the fade's progress rises 0.6 a second
    // (0.06 a frame here) and one frame follows the one that reached 1.
    time.m_step = 100;
    time.m_reads = 0;
    screen.Finish(device, true, nullptr, red.Get());
    EXPECT_EQ(time.m_reads - 1, 18);   // a start and one reading a frame
    EXPECT_FALSE(device->IsInFrame());
    time.m_reads = 0;
    screen.Finish(device, false, nullptr, red.Get());   // no fade, no loading scene: nothing
    EXPECT_EQ(time.m_reads, 0);

    red.Reset();
    blue.Reset();
    client->Shutdown();
    ExpectNoWarning(log);
}

TEST_F(LoadingScreenGpuTest, TheLoadingSceneEndsLoadingInFramesOfItsOwn)
{
    // A document read as a tree tells the application when it has loaded,
    // while it still holds its loading scene: the application draws that
    // scene at its end, four frames without the fade and for about 1.7 s
    // with it, each frame begun and ended on its own.
    LogCapture log;
    auto client = Start(64, 64);
    ASSERT_NE(client, nullptr);
    std::string text = MakeDocument("", 1000, 2);
    text.replace(text.rfind("progress=\"0\""), 12, "progress=\"1\"");
    for (const bool fade : {false, true}) {
        client->GetProjectSettings().m_fadeLoader = fade;
        auto* xml = new Core::XmlDocument();
        ASSERT_TRUE(xml->Parse(text.c_str(), 0));
        FXBase::LoadContext context(xml);
        FXBase::Document document;
        document.Initialise();
        document.SetResourceCallback(client.get());
        ASSERT_TRUE(document.LoadXml(&context));
        EXPECT_EQ(document.GetLoadingScene(), nullptr);   // dropped once finished
        EXPECT_FALSE(client->GetRenderDevice()->IsInFrame());
    }
    EXPECT_TRUE(log.Contains("found progress scene"));
    client->Shutdown();
    ExpectNoWarning(log);
}

TEST_F(LoadingScreenGpuTest, ThePlayersDocumentLoadEndsWithItsLoadingScene)
{
    // The player reads its document with the streaming reader, which ends
    // loading as the tree reader does: four frames of the project's loading
    // scene without the fade, frames of it for the fade's length with it
    // (an automated run counts 1/30 s a frame), and nothing without a
    // loading scene or fade. Without a loading scene or picture the fade's
    // frames would be empty, and a headless device shows them to nobody:
    // none are drawn there.
    struct Case {
        bool progressScene, fade;
        const char* scene;
    } cases[] = {{true, false, "S1"}, {false, false, ""}, {true, true, "S1"}, {false, true, ""}};
    for (const Case& c : cases) {
        LogCapture log;
        std::string text = MakeDocument(std::string("<FadeLoader value=\"") + (c.fade ? "1" : "0") + "\"/>\n", 1000, 2);
        if (c.progressScene) text.replace(text.rfind("progress=\"0\""), 12, "progress=\"1\"");
        auto client = Start<FinishCountingClient>(64, 64, {{"Tessarine.script", text}});
        ASSERT_NE(client, nullptr);
        ASSERT_NE(client->LoadDocument(), 0);
        ASSERT_EQ(client->m_finishFrames.size(), 1u) << c.fade;
        EXPECT_EQ(client->m_loadingScene, c.scene);
        const bool windowed =
            static_cast<D3D11::RenderDevice*>(client->GetRenderDevice())->GetSwapChainDesc().OutputWindow != nullptr;
        if (c.fade && (c.progressScene || windowed))
            EXPECT_EQ(client->m_finishFrames[0], 51);   // automated: 1/30 s a frame, one after reaching 1
        else if (c.fade)
            EXPECT_EQ(client->m_finishFrames[0], 0);
        else
            EXPECT_EQ(client->m_finishFrames[0], c.progressScene ? 4 : 0);
        EXPECT_FALSE(client->GetRenderDevice()->IsInFrame());
        client->Shutdown();
        ExpectNoWarning(log);
    }
}

TEST_F(LoadingScreenGpuTest, AProjectsOwnPictureInItsArchiveIsItsLoadingScreen)
{
    // The project names an image of its archive (a PNG made by ImageMagick)
    // as its loading screen: the document hands the loaded image to the
    // player while it loads, and the loading screen draws it over the frame.
    LogCapture log;
    const std::string made = m_folder.Disk("green.png");
    ShellOutput("convert -size 16x16 'xc:rgb(0,255,0)' " + ShellQuote(made));
    const std::string picture = m_folder.Read("green.png");
    ASSERT_FALSE(picture.empty());
    std::string document = MakeDocument("<LoadingScreenResource value=\"4\"/>\n<FadeLoader value=\"0\"/>\n");
    document.insert(document.find("<Scene "),
                    "<ResourceManager numResources=\"1\">\n"
                    "<Resource id=\"4\" classId=\"8EF34C74-3114-42db-B535-9D071B2EC65E\">\n"
                    "<PropertyManager><GRP name=\"\" expand=\"0\">\n"
                    "<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"pictures\\loading.png\"/>\n"
                    "</GRP></PropertyManager>\n</Resource>\n</ResourceManager>\n");
    auto client = Start(96, 64, {{"Tessarine.script", document}, {"pictures/loading.png", picture}});
    ASSERT_NE(client, nullptr);
    ASSERT_NE(client->LoadDocument(), 0);
    FXBase::Resource* own = client->GetLoadingScreenResource(0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetId(), 4);
    EXPECT_EQ(client->GetLoadingScreenResource(1), nullptr);

    ManualTime time;
    FXApplication::LoadingScreen screen(&time);
    const std::string shot = Shot(client->GetRenderDevice(), screen, 0.3f, "own-from-archive.png", own);
    for (const auto& [x, y] : {std::pair{1, 1}, {94, 62}, {48, 32}})
        EXPECT_EQ(PngPixel(shot, x, y), "0,255,0") << x << "," << y;
    client->Shutdown();
    ExpectNoWarning(log);
}

TEST_F(LoadingScreenGpuTest, AHeadlessStartDrawsNoLoadingFrames)
{
    // Without a window nobody sees a loading frame: neither the start's
    // first one nor those of a load's progress are drawn, and the warm-up's
    // open frame stays its own.
    auto client = Start<FinishCountingClient>(64, 64);
    ASSERT_NE(client, nullptr);
    ASSERT_FALSE(FXApplication::LoadingScreen::PresentsToAWindow(client->GetRenderDevice()));
    EXPECT_EQ(client->m_frames, 0);
    client->OnLoadingProgress(nullptr, 0.5f);
    EXPECT_EQ(client->m_frames, 0);
    Core::BaseRenderDevice* device = client->GetRenderDevice();
    ASSERT_TRUE(device->BeginFrame());
    client->OnLoadingProgress(nullptr, 1.0f);
    EXPECT_TRUE(device->IsInFrame());
    device->EndFrame();
    EXPECT_EQ(client->m_frames, 1);
    client->Shutdown();
}

TEST_F(LoadingScreenGpuTest, TheLoaderHidesTheCursorAndTakesOneMessage)
{
    // The end of the device's start-up hides the cursor (the player never
    // shows it) and lets one message through; a quit request taken there
    // stays queued for the main loop.
    Platform::SetCursorVisible(true);
    auto client = Start(32, 32);
    ASSERT_NE(client, nullptr);
    EXPECT_FALSE(Platform::IsCursorVisible());

    Platform::WindowEvent event;
    while (Platform::PollWindowEvent(event)) {}
    Platform::WindowEvent key;
    key.kind = Platform::WindowEventKind::KeyDown;
    Platform::PostWindowEvent(key);
    Platform::PostWindowEvent(key);
    EXPECT_TRUE(client->InitLoader());
    ASSERT_TRUE(Platform::PollWindowEvent(event));   // one of the two was taken
    EXPECT_EQ(event.kind, Platform::WindowEventKind::KeyDown);
    EXPECT_FALSE(Platform::PollWindowEvent(event));

    Platform::PostQuitMessage(7);
    EXPECT_TRUE(client->InitLoader());
    ASSERT_TRUE(Platform::PollWindowEvent(event));
    EXPECT_EQ(event.kind, Platform::WindowEventKind::Quit);
    EXPECT_EQ(event.value, 7);
    client->Shutdown();
    Platform::SetCursorVisible(true);
}

TEST_F(LoadingScreenGpuTest, AStartOfAValidProjectLogsNoWarning)
{
    const std::string archive = ZipPlayerProject(m_folder, "clean.zip", {{"Tessarine.script", MakeDocument("")}});
    m_folder.MakeFolder("out");
    const std::string log = m_folder.Disk("log.txt");
    const std::string output = ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram()
                                           + " +document '" + archive + "' +automatedtesting 3 '" + m_folder.Disk("out")
                                           + "' +width 64 +height 64 +logfile '" + log + "' 2>&1; echo \"exit=$?\"");
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
    const std::string printed = output + m_folder.Read("log.txt");
    for (const char* fault : {"WARNING", "ASSERT", "Already began frame", "Not began frame"})
        EXPECT_EQ(printed.find(fault), std::string::npos) << fault << "\n" << printed;
}
