// A "Motive Rigid Body" played by the program with the project's
// MotiveSettings aimed at the Python NatNet server of tests/tools: the
// player connects on its worker while the loading screen runs, and the box
// under the node stands where the server streams the rigid body "Box".
#include "PlayerTestSupport.h"

#include "support/NatNetServer.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerMotivePeerGpuTest, ARigidBodyCarriesItsBoxToTheStreamedPosition)
{
    NoDisplay noDisplay;
    TempFolder folder;
    // The box ("Size X" 2: two units either side of its centre) is streamed
    // two units right of the origin, where the view looks: it spans x 0 to
    // 4, its left edge on the view's centre line (untracked it stands
    // centred on it).
    NatNetServer server("--rate 60 --position 2,0,0");
    ASSERT_TRUE(server.Started());
    const std::string document =
        ReplaceAll(ReadPlayerData("input/motive-rigid-body.script"), "@DATAPORT@", std::to_string(server.DataPort()));
    ASSERT_NE(document.find("port=\"" + std::to_string(server.DataPort()) + "\""), std::string::npos);

    std::string output;
    const std::string frame =
        PlayFilesToFrame(folder, "motive", {{"Tessarine.script", document}}, 30, output,
                         " +natnetcommandport " + std::to_string(server.CommandPort()));
    ASSERT_FALSE(frame.empty()) << output;
    EXPECT_NE(output.find("NatNet connected."), std::string::npos) << output;
    EXPECT_NE(output.find("NatNet: mocap frame rate: 120"), std::string::npos) << output;
    const FrameBounds box = TrimBounds(frame);
    ASSERT_GT(box.width, 2) << "no box in the frame";
    EXPECT_NEAR(box.x, 32, 1) << "the box's left edge is not on the centre line";
    EXPECT_GT(box.width, 20);
    EXPECT_NE(PngPixel(frame, box.x + box.width / 2, box.y + box.height / 2), PngPixel(frame, 0, 0));
}

} // namespace
