// The "Stochastic Renderer" in a played document: a "Particle Root" with a
// grid "Primitive Emitter" and the renderer beside it, births from the
// system's particles. Its grid sizes are out of range (300, -5 and 66):
// the document loads, the clamped sizes are logged and the frames play.
// Without a source field no cell ever has room, so nothing is born; with
// "Volumetric Alpha" 0 no scattered light is added either, and the frame
// stays the background.
//
// A second document links a 3D "Field Root" with a sphere emitter to the
// renderer's "Source Field": the cloud is born in the sphere's cells and
// shows as a grey disc in the middle of the frame.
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
    EXPECT_NE(output.find("\"Grid Width\" 300 is outside 64..256; clamped to 256"), std::string::npos) << output;
    EXPECT_NE(output.find("\"Grid Height\" -5 is outside 64..256; clamped to 64"), std::string::npos) << output;
    EXPECT_EQ(output.find("\"Grid Depth\""), std::string::npos) << "66 is in range: " << output;
    EXPECT_EQ(CoveredPixels(png).size(), 0u) << "nothing is born without room";
}

TEST(PlayerStochasticRendererPeerGpuTest, ASourceFieldGrowsACloudWhereItIsDense)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayFilesToFrame(
            folder, "stochastic-field", {{"Tessarine.script", ReadPlayerData("particle-stochastic-field.script")}}, 4,
            output, " +width 64 +height 64");
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_EQ(frame.width, 64);
    // The grey cloud over the magenta background lifts green in the middle.
    const Rgb centre = frame.At(frame.width / 2, frame.height / 2);
    EXPECT_GT(centre.g, 40) << centre;
    const CoveredArea area = CoveredCentre(png);
    EXPECT_GT(area.count, 40);
    EXPECT_NEAR(area.x, 32.0f, 3.0f);
    EXPECT_NEAR(area.y, float(frame.height) / 2.0f, 3.0f);
    const int w = frame.width - 2, h = frame.height - 2;
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{w, 1}, std::pair{1, h}, std::pair{w, h}})
        EXPECT_TRUE(RgbNear(frame.At(x, y), Rgb{255, 0, 255}, 0)) << "nothing born outside the sphere: " << x << "," << y;
}

} // namespace
