// The "Stochastic Renderer" in a played document: a "Particle Root" with a
// grid "Primitive Emitter" and the renderer beside it, births from the
// system's particles. Its grid sizes are out of range (300, -5 and 66):
// the document loads, the clamped sizes are logged and the frames play.
// Without a source field no cell ever has room, so nothing is born; with
// "Volumetric Alpha" 0 no scattered light is added either, and the frame
// stays the background.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerStochasticRendererPeerGpuTest, OutOfRangeGridLoadsLogsAndPlays)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayFilesToFrame(folder, "stochastic",
                                             {{"Tessarine.script", ReadPlayerData("particle-stochastic.script")}}, 4,
                                             output, " +width 64 +height 64");
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_NE(output.find("\"Grid Width\" 300 is outside 64..256: 256 is used"), std::string::npos) << output;
    EXPECT_NE(output.find("\"Grid Height\" -5 is outside 64..256: 64 is used"), std::string::npos) << output;
    EXPECT_EQ(output.find("\"Grid Depth\""), std::string::npos) << "66 is in range: " << output;
    EXPECT_EQ(CoveredPixels(png).size(), 0u) << "nothing is born without room";
}

} // namespace
