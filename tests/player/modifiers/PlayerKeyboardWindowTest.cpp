// A "Keyboard Modifier" in a window on a private X server, the keys typed
// with xdotool: with the key "B" and "Toggle", a plain B leaves the box
// where it stands and Shift+B moves it 2 units (half its width) to the
// right, read from the window's pixels. The window is 64 x 36, the frame's
// own shape, so the picture has no bars above and below; the screen is
// smaller than the stand-in desktop of headless runs (1920 x 1080), so the
// window shows only when it is placed on the real one.
#include "PlayerTestSupport.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

using namespace TessTest;

namespace {

// The player started in the background on the current display with the
// project in a window; its exit code lands in a file when it ends.
class KeyWindowRun {
public:
    KeyWindowRun(const TempFolder& folder, const std::string& archive) : m_folder(folder)
    {
        const std::string command = "(timeout 60 " + TessTest::PlayerProgram()
                                    + " +nosetup 1 +windowed 1 +width 64 +height 36 +document " + ShellQuote(archive)
                                    + " +logfile " + ShellQuote(folder.Disk("key-log.txt")) + " >"
                                    + ShellQuote(folder.Disk("key-out.txt")) + " 2>&1; echo $? >"
                                    + ShellQuote(folder.Disk("key-rc.txt")) + ") &";
        std::system(command.c_str());
    }
    ~KeyWindowRun()
    {
        if (!m_folder.Exists("key-rc.txt")) ShellStatus("xdotool key Escape");
        for (int i = 0; i < 100 && !m_folder.Exists("key-rc.txt"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    // The id of the program's visible window (found by its class: the root
    // window matches any name), waiting for it; empty when none shows before
    // the program ends.
    std::string WaitForWindow() const
    {
        for (int i = 0; i < 300; ++i) {
            std::istringstream ids(ShellOutput("xdotool search --onlyvisible --class tessarine-player 2>/dev/null"));
            std::string id;
            if (ids >> id) return id;
            if (m_folder.Exists("key-rc.txt")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return std::string();
    }

    std::string Output() const
    {
        return (m_folder.Exists("key-out.txt") ? m_folder.Read("key-out.txt") : "") +
               (m_folder.Exists("key-log.txt") ? m_folder.Read("key-log.txt") : "");
    }

private:
    const TempFolder& m_folder;
};

// The window's picture after the program had time to draw a few frames.
std::string KeyWindowShot(const TempFolder& folder, const std::string& id, const std::string& name)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::string shot = folder.Disk(name + ".png");
    if (ShellStatus("import -window " + id + " " + ShellQuote(shot)) != 0) return "";
    return shot;
}

// The window's first picture that shows the box (the first frame comes once
// the document is loaded and its effects are made); empty when none does
// within a few seconds.
std::string KeyWindowFirstShot(const TempFolder& folder, const std::string& id, const std::string& name)
{
    const std::string shot = folder.Disk(name + ".png");
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (ShellStatus("import -window " + id + " " + ShellQuote(shot)) == 0 && TrimBounds(shot).width > 0)
            return shot;
    }
    return "";
}

// How far the box's centre stands right of the picture's, in box widths.
double KeyWindowShift(const std::string& shot)
{
    std::istringstream size(ShellOutput("identify -format '%w' " + ShellQuote(shot)));
    int width = 0;
    size >> width;
    const FrameBounds box = TrimBounds(shot);
    if (box.width <= 0 || width <= 0) return -100.0;
    return double(box.CentreTwice() - (width - 1)) / 2.0 / double(box.width);
}

TEST(PlayerKeyboardWindowPeerTest, ShiftBFiresAKeyOfCapitalBAndAPlainBDoesNot)
{
    XvfbDisplay display;
    ASSERT_TRUE(display.Start("320x240x24"));
    TempFolder folder;
    std::string document = ReadPlayerData("modifiers/keyboard-box.script");
    document = Replace(document, "numChannels=\"1\" value=\"b\"/>", "numChannels=\"1\" value=\"B\"/>");
    document = Replace(document, "<PRP name=\"Behaviour\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>",
                       "<PRP name=\"Behaviour\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
    // No fade from the loading screen: the box shows with the first frames.
    document = Replace(document, "<EndBehavior value=\"0\"/>", "<EndBehavior value=\"0\"/><FadeLoader value=\"0\"/>");
    ASSERT_NE(document.find("FadeLoader"), std::string::npos);
    const std::string archive = ZipPlayerProject(folder, "keys.zip", {{"Tessarine.script", document}});
    KeyWindowRun run(folder, archive);
    const std::string id = run.WaitForWindow();
    ASSERT_FALSE(id.empty()) << run.Output();
    ShellStatus("xdotool windowfocus --sync " + id);

    const std::string home = KeyWindowFirstShot(folder, id, "home");
    ASSERT_FALSE(home.empty()) << "the window shows no box\n" << run.Output();
    EXPECT_NEAR(KeyWindowShift(home), 0.0, 0.1) << run.Output();

    EXPECT_EQ(ShellStatus("xdotool key --delay 30 b"), 0);
    const std::string plain = KeyWindowShot(folder, id, "plain");
    EXPECT_NEAR(KeyWindowShift(plain), 0.0, 0.1) << "a plain B fired";

    EXPECT_EQ(ShellStatus("xdotool key --delay 30 shift+b"), 0);
    const std::string shifted = KeyWindowShot(folder, id, "shifted");
    EXPECT_NEAR(KeyWindowShift(shifted), 0.5, 0.1) << "Shift+B did not fire";
}

} // namespace
