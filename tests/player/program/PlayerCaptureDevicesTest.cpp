// A project whose settings ask for depth cameras and a video-in device,
// played by the program on a machine without camera or capture runtimes:
// each camera's manager is started and warns once that it finds no runtime,
// each handler asked for says once that its device is not available (and
// those nobody asks for, network streams and camera tracking, say nothing), the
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
        {"media-foundation", 1, "MediaFoundation : not available", "Releasing MediaFoundation"},
        {"direct-show", 0, "DirectShow : not available", "Releasing DirectShow"},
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
        for (const char* line : {"Kinect: not available", "Kinect 2: not available", "RealSense 2: not available",
                                 c.capture, c.released, "Failed to load Realsense2.dll",
                                 "System\\KinectManager(", "System\\Kinect2Manager(", "System\\RealsenseManager("})
            EXPECT_EQ(Occurrences(output, line), 1u) << c.name << ": " << line << "\n" << output;
        // Neither the document nor its settings ask for network streams or
        // camera tracking: nothing is said of them.
        for (const char* line : {"RealSense network streams: not available", "NCAM camera tracking: not available"})
            EXPECT_EQ(Occurrences(output, line), 0u) << c.name << ": " << line << "\n" << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << c.name << "\n" << output;
        // The started managers' warnings are the only ones: both Kinects
        // are disabled, and RealSense 1 stands in for the missing RealSense
        // 2 library without finding one either.
        EXPECT_EQ(Occurrences(output, "WARNING: Kinect disabled in this version."), 2u) << c.name << "\n" << output;
        EXPECT_EQ(Occurrences(output, "WARNING: Realsense: not available"), 1u) << c.name << "\n" << output;
        EXPECT_EQ(Occurrences(output, "WARNING"), 3u) << c.name << "\n" << output;
        EXPECT_EQ(PngPixel(png, 32, 32), "51,102,204") << c.name;
    }
}

TEST(PlayerCaptureDevicesPeerGpuTest, NodesOfMissingDevicesSaySoOnce)
{
    // One node of each type whose device is missing here, under the root,
    // played for a few frames: each type says once that it is not available.
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png =
            PlayFilesToFrame(folder, "missing", {{"Tessarine.script", ReadPlayerData("not-available-nodes.script")}}, 5,
                             output, " +logfile " + ShellQuote(folder.Disk("missing.log")));
    ASSERT_FALSE(png.empty()) << output;
    const std::string log = ReadFile(folder.Disk("missing.log"));
    for (const char* line : {"VR Headset Camera: not available on Linux", "Video In Source: not available on Linux",
                             "Video NDI Source: not available on Linux", "Kinect1 Skeleton: not available on Linux",
                             "Kinect2 Skeleton: not available on Linux"})
        EXPECT_EQ(Occurrences(log, line), 1u) << line << "\n" << log;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
}

} // namespace
