// The start-up dialog on a private X server: the built-in demo asks for it,
// keys are typed into it with xdotool, and what the player does next is read
// from its window, its exit code and its log.
#include "player/Application.h"
#include "support/ScopedEnv.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "support/XvfbDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

using namespace TessTest;

namespace {

constexpr const char* kCaption = "'^Tessarine Demo$'"; // the demo's title, for xdotool

// The demo program, built beside the player.
std::string DemoProgram()
{
    return (std::filesystem::path(TessTest::PlayerProgram()).parent_path() / "tessarine-demo").string();
}

// The demo started in the background on the current display; its exit code
// lands in a file when it ends. A demo still running when the test ends is
// asked to quit, then killed, so that it neither outlives the test's display
// nor holds the test's output open.
class DemoRun {
public:
    explicit DemoRun(const TempFolder& folder) : m_folder(folder)
    {
        // The process id kept is that of `timeout`, the demo's parent.
        const std::string command = "(timeout -k 10 240 " + ShellQuote(DemoProgram()) + " +logfile " +
                                    ShellQuote(folder.Disk("log.txt")) + " >" + ShellQuote(folder.Disk("out.txt")) +
                                    " 2>&1 & echo $! >" + ShellQuote(folder.Disk("pid.txt")) + "; wait $!; echo $? >" +
                                    ShellQuote(folder.Disk("rc.txt")) + ") >/dev/null 2>&1 &";
        std::system(command.c_str());
    }

    ~DemoRun()
    {
        if (m_folder.Exists("rc.txt")) return;
        Signal("TERM");
        if (WaitForExit() == -1) Signal("KILL");
    }

    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;

    // Sends the demo a signal by name ("TERM"). It goes to the demo itself:
    // `timeout` would hand it on twice, to the demo and to its group.
    void Signal(const std::string& name) const
    {
        const std::string pid = Pid();
        if (!pid.empty()) ShellStatus("pkill -" + name + " -P " + pid + " 2>/dev/null");
    }

    // The id of the visible window with the demo's caption, waiting for one
    // to appear; empty when none does.
    // xdotool's search gives up with an X error when a window it is
    // looking at closes under it (the dialog closing as the render window
    // opens), so it is asked again until a window shows or the demo ends.
    std::string WaitForWindow() const
    {
        for (int i = 0; i < 600; ++i) {
            std::istringstream ids(ShellOutput(std::string("xdotool search --onlyvisible --name ") + kCaption + " 2>/dev/null"));
            std::string id;
            if (ids >> id) return id;
            if (m_folder.Exists("rc.txt")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return std::string();
    }

    // Waits until the log holds the text or the program has ended.
    bool WaitForLog(const std::string& text) const
    {
        for (int i = 0; i < 1200; ++i) {
            if (Log().find(text) != std::string::npos) return true;
            if (m_folder.Exists("rc.txt")) return Log().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The exit code, waiting for the end; -1 when it does not come.
    int WaitForExit() const
    {
        for (int i = 0; i < 1200 && !m_folder.Exists("rc.txt"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::istringstream in(m_folder.Read("rc.txt"));
        int code = -1;
        in >> code;
        return code;
    }

    std::string Log() const { return m_folder.Exists("log.txt") ? m_folder.Read("log.txt") : ""; }
    std::string Output() const { return m_folder.Exists("out.txt") ? m_folder.Read("out.txt") : ""; }

private:
    std::string Pid() const
    {
        for (int i = 0; i < 50 && !m_folder.Exists("pid.txt"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::istringstream in(m_folder.Exists("pid.txt") ? m_folder.Read("pid.txt") : "");
        std::string pid;
        in >> pid;
        return pid;
    }

    const TempFolder& m_folder;
};

// Typed into the focused window; every press and release is taken in order.
void Type(const std::string& keys)
{
    EXPECT_EQ(ShellStatus("xdotool key --delay 30 " + keys), 0) << keys;
}

// A private screen with the demo started on it and its dialog shown. A demo
// that cannot reach the new server says so and ends at once ("unable to
// open the display"): that fault is the machine's, not the program's, and
// the server and the demo are started once more.
class DemoOnScreen {
public:
    // Run on each new server before the demo starts.
    using Prepare = void (*)();

    // False, with the reason in Why(), when no dialog shows.
    bool Start(const std::string& geometry, Prepare prepare = nullptr)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            m_demo.reset();
            m_folder.reset();
            m_display.reset();
            m_display = std::make_unique<XvfbDisplay>();
            if (!m_display->Start(geometry)) {
                m_why = "Xvfb did not start";
                return false;
            }
            if (prepare) prepare();
            m_folder = std::make_unique<TempFolder>();
            m_demo = std::make_unique<DemoRun>(*m_folder);
            m_dialog = m_demo->WaitForWindow();
            if (!m_dialog.empty()) return true;
            m_why = (m_display->Running() ? "" : "the X server has ended\n") + m_demo->Output();
            if (m_demo->Output().find("unable to open the display") == std::string::npos) return false;
        }
        return false;
    }

    XvfbDisplay& Display() { return *m_display; }
    DemoRun& Demo() { return *m_demo; }
    const std::string& Dialog() const { return m_dialog; }
    const std::string& Why() const { return m_why; }

private:
    // Destroyed in reverse: the demo ends before its folder and its server go.
    std::unique_ptr<XvfbDisplay> m_display;
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<DemoRun> m_demo;
    std::string m_dialog, m_why;
};

} // namespace

// The dialog on a 1280 x 800 screen lists that screen with its size and the
// sound outputs SDL reports (its dummy driver's one output, so that the
// picture is the same on every machine), showing the one "Autodetect" opens.
// Run then plays at the chosen size, centred on that screen, with that
// output.
//
// The picture's tolerance: 24 levels a channel for anti-aliasing, and 150
// pixels, the most that the adapter's name changes with the software
// renderer's vector width ("128 bits" for "256 bits" changes about 80, "512
// bits" about 100); the display's entry for the headless stand-in changes
// about 650.
TEST(SetupDialogWindowTest, TheDialogShowsItsChoices)
{
    ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    DemoOnScreen screen;
    // The pointer starts in the middle of the screen, over the dialog.
    ASSERT_TRUE(screen.Start("1280x800x24", [] { EXPECT_EQ(ShellStatus("xdotool mousemove 0 0"), 0); }))
        << screen.Why();
    XvfbDisplay& display = screen.Display();
    DemoRun& demo = screen.Demo();
    const std::string& dialog = screen.Dialog();

    // The picture is kept beside the test's other output for a person to
    // look at; it must hold a dialog's worth of text and frames, and match
    // the golden picture but for a few pixels of anti-aliased text.
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the frames after showing
    const std::string shot = (std::filesystem::current_path() / "setup-dialog.png").string();
    ASSERT_EQ(ShellStatus("import -display " + display.Name() + " -window " + dialog + " " + ShellQuote(shot)), 0);
    std::istringstream info(ShellOutput("identify -format '%w %h %k' " + ShellQuote(shot)));
    int width = 0, height = 0, colours = 0;
    info >> width >> height >> colours;
    EXPECT_GE(width, 400);
    EXPECT_GE(height, 250);
    EXPECT_GE(colours, 16) << "a blank or nearly blank dialog";
    EXPECT_TRUE(PngMatchesGolden("golden/setup-dialog", shot, {.tolerance = 24, .allowedPixels = 150}));
    // Nothing is started behind it until it is answered.
    EXPECT_EQ(demo.Log().find("Creating window"), std::string::npos);

    // "640x480" is four entries above the preselected "1280x800".
    Type("Down space Up Up Up Up Return Return");
    ASSERT_TRUE(demo.WaitForLog("Loading document completed.")) << demo.Log();
    const std::string window = demo.WaitForWindow();
    ASSERT_FALSE(window.empty());
    const ScreenRect centred{320, 160, 640, 480};
    EXPECT_EQ(display.WaitForWindowRect(window, centred), centred);
    EXPECT_NE(demo.Log().find("Creating window, width: 640 height: 480"), std::string::npos) << demo.Log();
    EXPECT_NE(demo.Log().find("Using sound device: System audio output device"), std::string::npos) << demo.Log();
    Type("Escape");
    EXPECT_EQ(demo.WaitForExit(), 0) << demo.Output();
}

namespace {

struct DialogKeysCase {
    const char* name;
    const char* keys;
    bool runs;         // false: the program ends
    ScreenRect window; // where the render window stands when it runs
};

void PrintTo(const DialogKeysCase& c, std::ostream* out) { *out << c.keys; }

class SetupDialogWindowKeysTest : public ::testing::TestWithParam<DialogKeysCase> {};

} // namespace

TEST_P(SetupDialogWindowKeysTest, RunPlaysTheDemoWithTheChoicesAndExitEndsWithoutAMessage)
{
    const DialogKeysCase& c = GetParam();
    DemoOnScreen screen;
    ASSERT_TRUE(screen.Start("1024x768x24")) << screen.Why();
    XvfbDisplay& display = screen.Display();
    DemoRun& demo = screen.Demo();
    // The window can be shown a moment before it takes keys: keys typed
    // into that moment are dropped and the dialog waits for ever.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Type(c.keys);
    if (c.runs) {
        ASSERT_TRUE(demo.WaitForLog("Loading document completed.")) << demo.Log();
        const std::string window = demo.WaitForWindow();
        ASSERT_FALSE(window.empty());
        EXPECT_EQ(display.WaitForWindowRect(window, c.window), c.window);
        // The demo's main loop is running: Escape in its window ends it.
        Type("Escape");
        EXPECT_EQ(demo.WaitForExit(), 0) << demo.Output();
    } else {
        // Exit ends start-up with -1, without a message and before any
        // render window exists.
        EXPECT_EQ(demo.WaitForExit(), 255);
        EXPECT_EQ(demo.Output().find(Tessarine::FXApplication::Application::kMessageBoxTitle), std::string::npos)
            << demo.Output();
        EXPECT_EQ(demo.Log().find("Creating window"), std::string::npos);
    }
}

// The screen is 1024 x 768, so "1024x768" is preselected; the second entry
// above it in the list is "800x600". A window of the screen's size covers
// it, a smaller one stands centred, and full screen covers the screen
// whatever size was chosen.
constexpr ScreenRect kWholeScreen{0, 0, 1024, 768};
INSTANTIATE_TEST_SUITE_P(
    Keys, SetupDialogWindowKeysTest,
    ::testing::Values(DialogKeysCase{"Return", "Return", true, kWholeScreen},
                      DialogKeysCase{"AltR", "alt+r", true, kWholeScreen},
                      // Return in an open list picks, then runs.
                      DialogKeysCase{"ReturnPicksInAList", "Down space Up Return Return", true, {112, 84, 800, 600}},
                      // Escape in an open list only closes it.
                      DialogKeysCase{"EscapeClosesAList", "Down space Escape Return", true, kWholeScreen},
                      // "Fullscreen" stands right of the resolution list.
                      DialogKeysCase{"FullscreenTicked", "Down space Up Return Right space Return", true, kWholeScreen},
                      DialogKeysCase{"Escape", "Escape", false, {}}, DialogKeysCase{"AltX", "alt+x", false, {}}),
    [](const ::testing::TestParamInfo<DialogKeysCase>& param) { return std::string(param.param.name); });

// SIGTERM while the dialog waits for an answer ends the program through its
// ordinary quit path, as at any other point of start-up: no render window,
// no message.
TEST(SetupDialogWindowTest, TermWhileTheDialogWaitsQuits)
{
    DemoOnScreen screen;
    ASSERT_TRUE(screen.Start("1024x768x24")) << screen.Why();
    DemoRun& demo = screen.Demo();
    demo.Signal("TERM");
    EXPECT_EQ(demo.WaitForExit(), 0) << demo.Output();
    EXPECT_NE(demo.Output().find("Quit requested by SIGTERM."), std::string::npos) << demo.Output();
    EXPECT_EQ(demo.Output().find(Tessarine::FXApplication::Application::kMessageBoxTitle), std::string::npos)
        << demo.Output();
    EXPECT_EQ(demo.Log().find("Creating window"), std::string::npos);
}
