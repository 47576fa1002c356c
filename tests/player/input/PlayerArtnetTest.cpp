// A project with Art-Net enabled, played by the program while a controller
// (tests/tools/artnet_sender.py) keeps sending universe 0 with channel 1 at
// full: the box whose "Position X" reads that channel (0 to 2) stands at
// x = 2, its left side on the frame's middle.
#include "PlayerTestSupport.h"
#include "support/TestPaths.h"
#include "support/UdpPortWatch.h"

#include "core/system/Socket.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

using namespace TessTest;

namespace {


TEST(PlayerArtnetPeerGpuTest, ADmxChannelPlacesTheBox)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("input/artnet-box.script");
    ASSERT_NE(document.find("artnetLocation=\"0\""), std::string::npos);
    auto watch = std::make_unique<UdpPortWatch>();
    ASSERT_TRUE(watch->Open());
    const int port = watch->socket.GetLocalPort();

    // The controller sends every 20 ms for at most a minute; it is ended
    // by its process id once the frame is written.
    const std::string pidFile = folder.Disk("sender.pid");
    const std::string start =
            "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/artnet_sender.py dmx " + std::to_string(port)
            + " 0 ff00 --repeat 3000 --interval 0.02 >/dev/null 2>&1 & echo $! > " + ShellQuote(pidFile);
    ASSERT_EQ(std::system(start.c_str()), 0);
    const int sender = std::atoi(ReadFile(pidFile).c_str());
    ASSERT_GT(sender, 0);
    const bool sending = watch->SeesDatagrams();
    watch.reset(); // the port is the player's now
    if (!sending) ::kill(sender, SIGTERM);
    ASSERT_TRUE(sending) << "the controller sent nothing";
    std::string output;
    const std::string frame = PlayFilesToFrame(folder, "artnet", {{"Tessarine.script", document}}, 45, output,
                                               " +artnetport " + std::to_string(port));
    ::kill(sender, SIGTERM);
    ASSERT_FALSE(frame.empty()) << output;
    EXPECT_NE(output.find("Art-Net receiving on UDP port " + std::to_string(port)), std::string::npos) << output;

    // The box is four units wide (Size X 2 each side) and the camera looks
    // at the origin: at x = 2 its left side lies on the frame's middle and
    // its centre half its width to the right.
    const FrameBounds box = TrimBounds(frame);
    ASSERT_GT(box.width, 4) << "no box in the frame";
    EXPECT_NEAR(box.x, 32, 2);
    EXPECT_NEAR(box.CentreTwice() - 63, box.width, 3);
}

} // namespace
