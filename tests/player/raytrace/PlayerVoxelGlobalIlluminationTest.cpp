// "Voxel Global Illumination" played by the program: a white floor beside
// a red wall, both in a "Triangle Octree" with a light cache, under a sun
// that lights the floor and not the wall's inner face, three frames. Without
// the node the frame shows direct light only (the known plain values are
// noted beside each pixel); with it, surfaces near other lit surfaces gain
// their bounce times their own albedo, while a floor far from the wall
// keeps its direct light exactly and the background stays black, at the
// third frame (the octree still built every frame) and at the eighth (its
// light cache long kept: the octree is static and settles after a tenth of
// a second). The document's "Resolution" 10 is logged and the node plays
// on at 64.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerVoxelGlobalIlluminationGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerVoxelGlobalIlluminationGpuTest, ARoomGainsItsBounceAndKeepsItsDirectLight)
{
    std::string output;
    const std::string last = PlayFilesToFrame(m_folder, "voxel-gi",
                                              {{"Tessarine.script", ReadPlayerData("raytrace/voxel-gi-room.script")}},
                                              8, output, " +automatedtestingalso 3");
    ASSERT_FALSE(last.empty()) << output;
    EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
    EXPECT_NE(output.find("\"Resolution\" 10 is not a supported resolution; clamped to 64"), std::string::npos) << output;
    const std::string third = m_folder.Disk("out-voxel-gi/voxel-gi-3.png");
    ASSERT_TRUE(m_folder.Exists("out-voxel-gi/voxel-gi-3.png")) << output;
    for (const std::string& png : {third, last}) {
        SCOPED_TRACE(png);
        // The red wall's inner face, flat and turned from the sun: plain
        // (52, 5, 5). Near its foot the white floor's bounce reaches it as red
        // only; its top, far above the floor, keeps its plain light.
        const Rgb foot = PixelRgb(png, 20, 33);
        EXPECT_GT(foot.r, 52 + 6) << foot;
        EXPECT_NEAR(foot.g, 5, 2) << foot;
        EXPECT_NEAR(foot.b, 5, 2) << foot;
        ExpectRgbNear(PixelRgb(png, 24, 3), {52, 5, 5}, 3, "the wall's top");
        // The floor beside the wall: plain (190, 190, 190); the dim wall gives
        // it little.
        ExpectRgbNear(PixelRgb(png, 30, 30), {192, 192, 192}, 4, "the floor beside the wall");
        // The far end of the floor sees no other surface: its direct light,
        // as plain.
        ExpectRgbNear(PixelRgb(png, 54, 33), {190, 190, 190}, 3, "the far floor");
        ExpectRgbNear(PixelRgb(png, 6, 6), {0, 0, 0}, 0, "the background");
    }
}

} // namespace
