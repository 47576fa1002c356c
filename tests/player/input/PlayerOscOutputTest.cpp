// A project with OSC enabled in its settings, played by the program: the
// player listens on the "+oscport" port and sends to the settings' address
// and port, where liblo's oscdump logs what an "OSC Output" node on
// "/tess/value" sends as its keyed "Value" climbs from 0 to 1 over the
// first second.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/OscPeers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The values of oscdump's "/tess/value f <value>" lines, in order.
std::vector<float> DumpedOscValues(const std::string& lines)
{
    std::vector<float> values;
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find("/tess/value f ");
        if (at != std::string::npos) values.push_back(std::strtof(line.c_str() + at + 14, nullptr));
    }
    return values;
}

TEST(PlayerOscPeerGpuTest, AnOscOutputNodeSendsItsValueToTheProjectsAddress)
{
    if (ShellStatus("command -v oscdump") != 0) GTEST_SKIP() << "oscdump (liblo-tools) is not installed";
    NoDisplay noDisplay;
    TempFolder folder;
    OscdumpProcess dump(folder.Disk("oscdump.txt"));
    ASSERT_TRUE(dump.WaitUntilListening());
    const int listenPort = FreeUdpPort();
    const std::string document =
        ReplaceAll(ReadPlayerData("input/osc-output.script"), "SEND_PORT", std::to_string(dump.Port()));

    std::string output;
    const std::string frame = PlayFilesToFrame(folder, "osc-output", {{"Tessarine.script", document}}, 45, output,
                                               " +oscport " + std::to_string(listenPort));
    ASSERT_FALSE(frame.empty()) << output;
    EXPECT_NE(output.find("Starting OSC Listener on port " + std::to_string(listenPort)), std::string::npos)
        << output;
    EXPECT_NE(output.find("Starting OSC Sender on address 127.0.0.1, port " + std::to_string(dump.Port())),
              std::string::npos)
        << output;

    // Two messages a frame (update and processing); the keyed value rises
    // from 0 to 1 over the first 30 frames and then holds.
    ASSERT_TRUE(dump.WaitFor("/tess/value f 1.000000")) << dump.Lines();
    const std::vector<float> values = DumpedOscValues(dump.Lines());
    ASSERT_GE(values.size(), 45u);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i], values[i - 1]) << i;
    EXPECT_LT(values.front(), 0.1f);
    EXPECT_FLOAT_EQ(values.back(), 1.0f);
}

} // namespace
