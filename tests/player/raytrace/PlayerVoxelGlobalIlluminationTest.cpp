// "Voxel Global Illumination" played by the program: a white floor beside
// a red wall, both in a "Triangle Octree" with a light cache, under a sun
// that lights the floor and the wall's inner face, three frames. Without
// the node the frame shows direct light only (the known plain values are
// noted beside each pixel); with it, surfaces near other lit surfaces gain
// their bounce times their own albedo, while a floor far from the wall
// keeps its direct light exactly and the background stays black. The
// document's "Resolution" 10 is logged and the node plays on at 64.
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
    const std::string png = PlayToFrame(m_folder, "voxel-gi", ReadPlayerData("raytrace/voxel-gi-room.script"), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
    EXPECT_NE(output.find("\"Resolution\" 10 is not a supported resolution; clamped to 64"), std::string::npos) << output;
    // The red wall's inner face: plain (158, 16, 16); the white floor's
    // bounce reaches it as red only.
    const Rgb wall = PixelRgb(png, 24, 3);
    ExpectRgbNear(wall, {168, 16, 16}, 6, "the wall's lit face");
    EXPECT_GT(wall.r, 158 + 4);
    // The floor beside the wall: plain (143, 143, 143) and (102, 10, 10)
    // where the wall's foot shows.
    ExpectRgbNear(PixelRgb(png, 30, 30), {170, 170, 170}, 6, "the floor beside the wall");
    ExpectRgbNear(PixelRgb(png, 20, 33), {132, 11, 11}, 6, "the wall's foot");
    // The far end of the floor sees no other surface: its direct light,
    // as plain.
    ExpectRgbNear(PixelRgb(png, 54, 33), {210, 210, 210}, 3, "the far floor");
    ExpectRgbNear(PixelRgb(png, 6, 6), {0, 0, 0}, 0, "the background");
}

} // namespace
