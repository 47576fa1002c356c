// "Voxel Geometry" in a played document: a white quad linked to two voxel
// geometry nodes. The first ("Grid Width" 64, "Grid Height" 1024, "Grid
// Depth" 32) voxelises the quad's mesh in slices of 64 x 64 cells (the
// width serves both; the height reaches nothing) and 32 slice roots, as the
// player's record of the render-target cache shows. The second, 10000
// cells wide, is refused with a record and the document plays on. Neither
// draws: the quad shows as it is.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

const char* const kVoxelQuad = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 2 3 4\n";

TEST(PlayerVoxelGeometryGpuTest, TheGridReachesTheVoxeliserAndATooWideOneIsRefused)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png =
            PlayFilesToFrame(folder, "voxel-geometry",
                             {{"Tessarine.script", ReadPlayerData("geometry/voxel-geometry.script")}, {"quad.obj", kVoxelQuad}},
                             3, output, " +height 36");
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_NE(output.find("Creating new texture array in cache, width = 64, height = 64"), std::string::npos) << output;
    EXPECT_EQ(output.find("height = 1024"), std::string::npos) << output;
    EXPECT_NE(output.find("num elements = 32, element size = 16"), std::string::npos) << output;
    EXPECT_NE(output.find("a grid of 10000 x 10000 x 128 cells is more than the device can hold"), std::string::npos)
        << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_EQ(frame.width, 64);
    ExpectRgbNear(frame.At(32, 18), {255, 255, 255}, 8, "the quad");
    ExpectRgbNear(frame.At(1, 1), {255, 0, 255}, 0, "the background");
}

} // namespace
