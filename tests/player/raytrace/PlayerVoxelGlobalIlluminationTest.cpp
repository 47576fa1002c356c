// "Voxel Global Illumination" played by the program: a white floor beside
// a red wall, both in a "Triangle Octree" with a light cache, under a sun
// that lights the floor and the wall's inner face, three frames. Without
// the node the frame shows direct light only (the known plain values are
// noted beside each pixel); with it, surfaces near other lit surfaces gain
// their bounce times their own albedo, while a floor far from the wall
// keeps its direct light exactly and the background stays black. The
// document's "Resolution" 10 is logged and the node plays on at 64. With
// "Iterative" the propagation advances one step a frame: the third frame
// shows more bounce than the first where surfaces face each other, and
// nowhere less.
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
    EXPECT_NE(output.find("Resolution 10 is not supported; using 64"), std::string::npos) << output;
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

TEST_F(PlayerVoxelGlobalIlluminationGpuTest, IterativePropagationAdvancesOverFrames)
{
    const std::string document = ReplaceAll(
            ReadPlayerData("raytrace/voxel-gi-room.script"),
            R"(<PRP name="Resolution" propertyType="1" numChannels="1" value="10"/>)",
            R"(<PRP name="Resolution" propertyType="1" numChannels="1" value="10"/>)"
            R"(<PRP name="Iterative" propertyType="1" numChannels="1" value="1"/>)");
    PlayedFrame frames[2];
    const int numbers[2] = {1, 3};
    for (int i = 0; i < 2; ++i) {
        std::string output;
        const std::string png =
                PlayToFrame(m_folder, "voxel-gi-iterative-" + std::to_string(numbers[i]), document, numbers[i], output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
        frames[i] = ReadPlayedFrame(png);
    }
    ASSERT_EQ(frames[0].width, frames[1].width);
    ASSERT_EQ(frames[0].height, frames[1].height);
    int gained = 0, lost = 0;
    for (int y = 0; y < frames[0].height; ++y)
        for (int x = 0; x < frames[0].width; ++x) {
            const Rgb a = frames[0].At(x, y), b = frames[1].At(x, y);
            gained += b.r + b.g + b.b > a.r + a.g + a.b + 2;
            lost += b.r + 1 < a.r || b.g + 1 < a.g || b.b + 1 < a.b;
        }
    EXPECT_GT(gained, 50);
    EXPECT_EQ(lost, 0);
    // The floor beside the wall has gained; the far floor has nothing to gain.
    EXPECT_GT(frames[1].At(30, 30).g, frames[0].At(30, 30).g);
    ExpectRgbNear(frames[1].At(54, 33), frames[0].At(54, 33), 0, "the far floor");
}

} // namespace
