// A document holding a "Desktop Window Grabber" drawn by a stand-in relief
// effect (each box in its colour, the desktop's pixels filling the frame),
// played by the program. On a private X server whose 320 x 240 screen is
// tiled by three plain windows (a yellow strip along the top, blue and green
// halves below it) the frame shows each window's panel where its window
// stands, and the log holds no error. Without a display the same document
// plays to a frame of the background alone, "not available" said once.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace TessTest;

namespace {

// The document's files: the stand-in effect is the one the grabber's own
// tests draw with.
std::vector<std::pair<std::string, std::string>> GrabberPlayFiles()
{
    return {{"Tessarine.script", ReadPlayerData("geometry/desktop-grabber.script")},
            {"shaders/desktop-boxes.fx", ReadFile(TessTest::TestDataDir() + "/fwd/desktop-extruded.fx")}};
}

const std::string kGrabberNoDisplay = "desktop capture not available";

struct GrabberTile {
    const char* name;
    int left, top, right, bottom;
    unsigned long colour; // 0xRRGGBB, its two low bits of each channel clear
    Rgb rgb;
};

// Tiles the whole screen, so no part of the root's pattern shows.
const std::vector<GrabberTile>& GrabberTiles()
{
    static const std::vector<GrabberTile> tiles = {
        {"the yellow strip", 0, 0, 320, 60, 0xF0E020, {240, 224, 32}},
        {"the blue half", 0, 60, 160, 240, 0x2040C0, {32, 64, 192}},
        {"the green half", 160, 60, 320, 240, 0x30A050, {48, 160, 80}},
    };
    return tiles;
}

TEST(PlayerDesktopGrabberWindowTest, EachCapturedWindowShowsItsColourWhereItStands)
{
    XvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.Start("320x240x24")) << "Xvfb did not start";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    std::vector<Window> windows;
    for (const GrabberTile& t : GrabberTiles()) {
        XSetWindowAttributes attributes;
        attributes.background_pixel = t.colour;
        attributes.override_redirect = True;
        const Window w = XCreateWindow(display, DefaultRootWindow(display), t.left, t.top, unsigned(t.right - t.left),
                                       unsigned(t.bottom - t.top), 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWBackPixel | CWOverrideRedirect, &attributes);
        XMapWindow(display, w);
        windows.push_back(w);
    }
    XSync(display, False);
    for (const Window w : windows) {
        XWindowAttributes a;
        for (int tries = 0; tries < 200; ++tries) {
            XGetWindowAttributes(display, w, &a);
            if (a.map_state == IsViewable) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    XSync(display, False);

    // The program on this display, headless: it opens no window of its own.
    TempFolder folder;
    const std::string archive = ZipPlayerProject(folder, "desktop.zip", GrabberPlayFiles());
    const std::string output =
            ShellOutput("env -u WAYLAND_DISPLAY " + TessTest::PlayerProgram() + " +nosetup 1 +document "
                        + ShellQuote(archive) + " +automatedtesting 3 " + ShellQuote(folder.Disk("out"))
                        + " +width 64 +height 64 2>&1; echo \"exit=$?\"");
    XCloseDisplay(display);
    ASSERT_NE(output.find("exit=0"), std::string::npos) << output;
    ASSERT_TRUE(folder.Exists("out/desktop.png")) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find(kGrabberNoDisplay), std::string::npos) << output;

    // The 320 x 240 screen fills the frame: each tile's middle in its colour,
    // the screen's top at the frame's top.
    const std::vector<FramePixel> pixels = ReadFramePixels(folder.Disk("out/desktop.png"));
    ASSERT_FALSE(pixels.empty());
    const int width = pixels.back().x + 1, height = pixels.back().y + 1;
    for (const GrabberTile& t : GrabberTiles()) {
        const int x = (t.left + t.right) * width / 2 / 320, y = (t.top + t.bottom) * height / 2 / 240;
        ExpectRgbNear(pixels.at(size_t(y * width + x)).colour, t.rgb, 2,
                      std::string(t.name) + " at " + std::to_string(x) + "," + std::to_string(y));
    }
}

TEST(PlayerDesktopGrabberPeerGpuTest, WithoutADisplayTheDocumentPlaysAndNotAvailableIsSaidOnce)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string frame = PlayFilesToFrame(folder, "headless", GrabberPlayFiles(), 3, output);
    ASSERT_FALSE(frame.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const size_t first = output.find(kGrabberNoDisplay);
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(kGrabberNoDisplay, first + 1), std::string::npos) << output;
    // Nothing built, nothing drawn: the background alone.
    const std::vector<FramePixel> pixels = ReadFramePixels(frame);
    ASSERT_FALSE(pixels.empty());
    for (const FramePixel& p : pixels)
        if (!RgbNear(p.colour, Rgb{255, 0, 255}, 0)) {
            ADD_FAILURE() << "drawn at " << p.x << "," << p.y << ": " << p.colour;
            break;
        }
}

} // namespace

// The X headers' macros end here: the files compiled after this one in its
// batch do not expect them.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef Always
