// A project with Art-Net enabled, played by the program while a controller
// (tests/tools/artnet_sender.py) keeps sending a universe with its first
// channel at full: the box whose "Position X" reads that channel (0 to 2)
// stands at x = 2, its left side on the frame's middle.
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
#include <vector>

using namespace TessTest;

namespace {


// The controller sends the universe while the program plays the document
// to frame 45 with the options; the frame's path ("" when none) and the
// program's output.
std::string PlayWhileSending(const TempFolder& folder, const std::string& document, int universe,
                             const std::string& options, std::string& output)
{
    auto watch = std::make_unique<UdpPortWatch>();
    EXPECT_TRUE(watch->Open());
    const int port = watch->socket.GetLocalPort();

    // The controller sends every 20 ms for at most a minute; it is ended
    // by its process id once the frame is written.
    const std::string pidFile = folder.Disk("sender.pid");
    const std::string start = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/artnet_sender.py dmx " +
                              std::to_string(port) + " " + std::to_string(universe) +
                              " ff00 --repeat 3000 --interval 0.02 >/dev/null 2>&1 & echo $! > " +
                              ShellQuote(pidFile);
    EXPECT_EQ(std::system(start.c_str()), 0);
    const int sender = std::atoi(ReadFile(pidFile).c_str());
    EXPECT_GT(sender, 0);
    const bool sending = watch->SeesDatagrams();
    watch.reset(); // the port is the player's now
    if (!sending) {
        ::kill(sender, SIGTERM);
        ADD_FAILURE() << "the controller sent nothing";
        return "";
    }
    const std::string frame = PlayFilesToFrame(folder, "artnet", {{"Tessarine.script", document}}, 45, output,
                                               " +artnetport " + std::to_string(port) + options);
    ::kill(sender, SIGTERM);
    EXPECT_NE(output.find("Art-Net receiving on UDP port " + std::to_string(port)), std::string::npos) << output;
    return frame;
}

// Universe 0 with the project's offset 0; universe 2 with "+artnetoffset 2"
// in place of the project's offset 20 (which would not receive it), the
// box reading the universe's first channel. The two options without a
// receiver to act on are refused aloud.
TEST(PlayerArtnetPeerGpuTest, ADmxChannelPlacesTheBox)
{
    NoDisplay noDisplay;
    const std::string base = ReadPlayerData("input/artnet-box.script");
    ASSERT_NE(base.find("artnetLocation=\"0\""), std::string::npos);
    ASSERT_NE(base.find("globalOffset=\"0\""), std::string::npos);
    struct Case {
        const char* what;
        int universe;
        const char* globalOffset;
        const char* location;
        const char* options;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
            {"the project's offset", 0, "0", "0", "", {"universes from 0"}},
            {"+artnetoffset over the project's",
             2,
             "20",
             "1024",
             " +artnetoffset 2 +artnetchangeoffset 5 +artnetoffsetlist 1 2",
             {"universes from 2", "+artnetchangeoffset is not supported and is ignored",
              "+artnetoffsetlist is not supported and is ignored"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::string document = Replace(base, "globalOffset=\"0\"", std::string("globalOffset=\"") + c.globalOffset + "\"");
        document = Replace(document, "artnetLocation=\"0\"", std::string("artnetLocation=\"") + c.location + "\"");
        std::string output;
        const std::string frame = PlayWhileSending(folder, document, c.universe, c.options, output);
        ASSERT_FALSE(frame.empty()) << output;
        for (const std::string& line : c.logged) EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;

        // The box is four units wide (Size X 2 each side) and the camera
        // looks at the origin: at x = 2 its left side lies on the frame's
        // middle and its centre half its width to the right.
        const FrameBounds box = TrimBounds(frame);
        ASSERT_GT(box.width, 4) << "no box in the frame";
        EXPECT_NEAR(box.x, 32, 2);
        EXPECT_NEAR(box.CentreTwice() - 63, box.width, 3);
    }
}

} // namespace
