// A "Graph Geometry" fed by an "Ebay Graph Source" while a booth station
// (tests/tools/booth_sender.py) keeps sending booth 0 with a full smile
// over loopback UDP: the booth's value is 1, so the whole visible history
// of the curve (red) stands the graph's amplitude above its base row (the
// frame's middle), where without a feed it would lie flat.
#include "PlayerTestSupport.h"
#include "support/TestPaths.h"
#include "support/UdpPortWatch.h"

#include "core/system/Socket.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

using namespace TessTest;

namespace {


TEST(PlayerBoothGraphGpuTest, ALiveBoothFeedRaisesTheCurve)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("network/booth-graph.script");
    ASSERT_NE(document.find("9CCAD0EF-6C15-40A0-8752-43B4B071E2AB"), std::string::npos);
    auto watch = std::make_unique<UdpPortWatch>();
    ASSERT_TRUE(watch->Open());
    const int port = watch->socket.GetLocalPort();

    // Records every 10 ms for at most a minute; the station is ended by its
    // process id once the frame is written.
    const std::string pidFile = folder.Disk("station.pid");
    const std::string start = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/booth_sender.py stream "
                              + std::to_string(port) + " 100 6000 0.01 >/dev/null 2>&1 & echo $! > "
                              + ShellQuote(pidFile);
    ASSERT_EQ(std::system(start.c_str()), 0);
    const int station = std::atoi(ReadFile(pidFile).c_str());
    ASSERT_GT(station, 0);
    const bool sending = watch->SeesDatagrams();
    watch.reset(); // the port is the player's now
    if (!sending) ::kill(station, SIGTERM);
    ASSERT_TRUE(sending) << "the station sent nothing";
    std::string output;
    const std::string frame = PlayFilesToFrame(folder, "booth", {{"Tessarine.script", document}}, 90, output,
                                               " +boothfeed " + std::to_string(port) + " +boothpage 0");
    ::kill(station, SIGTERM);
    ASSERT_FALSE(frame.empty()) << output;
    EXPECT_NE(output.find("booth feed: receiving on UDP port " + std::to_string(port)), std::string::npos) << output;
    // The first node started the results pages where the player was told.
    EXPECT_NE(output.find("Starting Web GUI."), std::string::npos) << output;
    EXPECT_NE(output.find("Booth pages: listening on 127.0.0.1:"), std::string::npos) << output;

    // The curve's rows: all of them high above the middle row.
    int width = 0, height = 0, redCount = 0, minY = 1 << 20, maxY = -1, minX = 1 << 20, maxX = -1;
    for (const FramePixel& p : ReadFramePixels(frame)) {
        width = std::max(width, p.x + 1);
        height = std::max(height, p.y + 1);
        if (RgbNear(p.colour, {0, 0, 0}, 2)) continue;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        if (!RgbNear(p.colour, {255, 0, 0}, 2)) continue;
        ++redCount;
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    ASSERT_GT(redCount, 10) << output;
    const double middle = (height - 1) * 0.5;
    const double halfWidth = (maxX - minX + 1) * 0.5;
    // Amplitude 0.5 times the value 1, in the graph's own scale.
    EXPECT_NEAR(middle - minY, 0.5 * halfWidth, 2.0);
    EXPECT_LE(maxY - minY, 2) << "the curve is flat at the booth's value";
}

} // namespace
