// A grey box played with "+remotecontrol 0": the player reports the port
// the system gave its remote-control server, a peer written apart from the
// engine (tests/tools/comms_client.py) sets the box's material colour to
// red over loopback, and a later frame shows the box red.
#include "PlayerTestSupport.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace TessTest;

namespace {

TEST(PlayerRemoteControlGpuTest, APeerTurnsTheBoxRed)
{
    TempFolder folder;
    const std::string document = ReadPlayerData("network/remote-box.script");
    ASSERT_NE(document.find("0.5,0.5,0.5,1"), std::string::npos);
    const std::string archive = ZipPlayerProject(folder, "remote.zip", {{"Tessarine.script", document}});
    const std::string log = folder.Disk("player.log");
    // Frames of a played test take a tenth of a millisecond, and nothing ties
    // them to the peer: the frame is taken late enough (about three seconds
    // of frames; the document lasts longer) for the peer to start, connect
    // and set its value first.
    constexpr int kFrame = 30000;

    PlayerProcess player;
    ASSERT_TRUE(player.Start({"+document", archive, "+automatedtesting", std::to_string(kFrame), folder.Disk("out"),
                              "+width", "64", "+height", "36", "+remotecontrol", "0"},
                             log));
    const std::string portLine = "Comms Manager: Using port: ";
    ASSERT_TRUE(player.WaitForText(log, portLine, 30)) << ReadFile(log);
    std::string text = ReadFile(log);
    const int port = std::atoi(text.c_str() + text.find(portLine) + portLine.size());
    ASSERT_GT(port, 0) << text;

    // The peer returns once the engine answered a request sent after the
    // value, so the value is applied by then.
    const std::string peer = ShellOutput("/usr/bin/python3 " + TessTest::SourceDir()
                                         + "/tests/tools/comms_client.py set " + std::to_string(port)
                                         + " 5b3f7d21-9c04-4e1a-b2d3-6e7f8091a2b0"
                                           " 5b3f7d21-9c04-4e1a-b2d3-6e7f8091a2b2 Material Colour 1 0 0 1");
    ASSERT_TRUE(player.WaitForEnd(60));
    text = ReadFile(log);
    ASSERT_EQ(player.ExitCode(), 0) << text;
    EXPECT_NE(peer.find("set ok"), std::string::npos) << peer << text;

    const std::string frame = folder.Disk("out/remote.png");
    ASSERT_TRUE(folder.Exists("out/remote.png")) << text;
    // The box covers the frame's centre: red there, blue background at the corner.
    const Rgb centre = PixelRgb(frame, 32, 18);
    EXPECT_GT(centre.r, 60) << centre << " " << peer;
    EXPECT_LT(centre.g * 3, centre.r) << centre << " " << peer;
    EXPECT_LT(centre.b * 3, centre.r) << centre << " " << peer;
    const Rgb corner = PixelRgb(frame, 1, 1);
    EXPECT_GT(corner.b, corner.r) << corner;
}

} // namespace
