// A project whose settings ask for depth cameras and a video-in device,
// played by the program on a machine without camera or capture runtimes:
// each device kind the settings ask for warns once that it is not available
// (the manager and its handler do not both say it; network streams and
// camera tracking, which nobody asks for, say nothing), the
// capture handler is released at the end, and the frame plays as it would
// without them.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

TEST(PlayerCaptureDevicesPeerGpuTest, CamerasAndCaptureAreCleanlyNotAvailable)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("background-colour.script");
    const std::string settings = "<EndBehavior value=\"0\"/>";
    ASSERT_NE(document.find(settings), std::string::npos);
    struct Case {
        const char* name;
        int captureMethod;
        const char* capture;
        const char* released;
    } cases[] = {
        {"media-foundation", 1, "WARNING: MediaFoundation: not available on Linux (no video capture runtime)",
         "Releasing MediaFoundation"},
        {"direct-show", 0, "WARNING: DirectShow: not available on Linux (no video capture runtime)",
         "Releasing DirectShow"},
    };
    for (const Case& c : cases) {
        const std::string asking = Replace(
            document, settings,
            settings + "<KinectEnabled value=\"1\"/><Kinect2Enabled value=\"1\"/><RealsenseEnabled value=\"1\"/>"
                       "<VideoInDevice captureMethod=\"" + std::to_string(c.captureMethod) +
                "\" name=\"USB Camera\" width=\"640\" height=\"480\" fps=\"30\"/>");
        std::string output;
        const std::string png = PlayToFrame(folder, c.name, asking, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        // Each device kind the settings ask for says once, at warning level,
        // that it is not available; nothing else warns, and no library's
        // file name is said.
        for (const char* line : {"Kinect: not available on Linux (no Kinect runtime)",
                                 "Kinect 2: not available on Linux (no Kinect 2 runtime)",
                                 "RealSense: not available on Linux (no RealSense runtime)", c.capture, c.released,
                                 "System\\KinectManager(", "System\\Kinect2Manager(", "System\\RealsenseManager("})
            EXPECT_EQ(Occurrences(output, line), 1u) << c.name << ": " << line << "\n" << output;
        // Neither the document nor its settings ask for network streams or
        // camera tracking: nothing is said of them.
        for (const char* line : {"RealSense network streams: not available", "Hardware Tracking Camera: not available",
                                 "Failed to load", "Kinect disabled"})
            EXPECT_EQ(Occurrences(output, line), 0u) << c.name << ": " << line << "\n" << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << c.name << "\n" << output;
        EXPECT_EQ(Occurrences(output, ": WARNING: "), 4u) << c.name << "\n" << output;
        EXPECT_EQ(PngPixel(png, 32, 32), "51,102,204") << c.name;
    }
}

TEST(PlayerCaptureDevicesPeerGpuTest, NodesOptionsAndSenderOfMissingDevicesSaySoOnce)
{
    // One node of each type whose device is missing here, under the roots
    // of two layers (the tracking camera in a layer of its own), the NDI
    // sender enabled in the settings, and both hardware options given,
    // played for a few frames: on the terminal (standard error, as a user
    // runs the player) each says once, as a warning, that it is not
    // available, and the frame is written.
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string archive =
            ZipPlayerProject(folder, "missing.zip", {{"Tessarine.script", ReadPlayerData("not-available-nodes.script")}});
    folder.MakeFolder("out");
    const std::string terminal = ShellOutput(
            "env -u DISPLAY -u WAYLAND_DISPLAY -u TESSARINE_DEBUG_OUTPUT " + PlayerProgram() + " +nosetup 1 +document "
            + ShellQuote(archive) + " +automatedtesting 5 " + ShellQuote(folder.Disk("out"))
            + " +width 64 +height 64 +ncamserver 127.0.0.1 +directshowdevice 1 2>&1 >/dev/null; echo \"exit=$?\"");
    EXPECT_NE(terminal.find("exit=0"), std::string::npos) << terminal;
    EXPECT_TRUE(folder.Exists("out/missing.png")) << terminal;
    for (const char* line :
         {"VR Headset Camera: not available on Linux (no headset runtime)",
          "Video In Source: not available on Linux (no video capture runtime)",
          "Video NDI Source: not available on Linux (no NDI runtime)",
          "Kinect1 Skeleton: not available on Linux (no Kinect runtime)",
          "Kinect2 Skeleton: not available on Linux (no Kinect 2 runtime)",
          "Hardware Tracking Camera: not available on Linux (no camera-tracking runtime)",
          "NDI Sender: not available on Linux (no NDI runtime); the frames are not sent",
          "+ncamserver: not available on Linux (no camera-tracking runtime); the option is ignored",
          "+directshowdevice: not available on Linux (no video capture runtime); the option is ignored"})
        EXPECT_EQ(Occurrences(terminal, std::string(": WARNING: ") + line), 1u) << line << "\n" << terminal;
    EXPECT_EQ(Occurrences(terminal, ": WARNING: "), 9u) << terminal;
    EXPECT_EQ(terminal.find("Failed to load"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("ERROR"), std::string::npos) << terminal;
}

} // namespace
