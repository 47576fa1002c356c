// "Voxel Cone Raytracer" played by the program: a grey room (floor, back
// wall, left wall) lit only by the tracer's ambient occlusion under its
// white sky, traced on a 64-voxel grid. The open back wall takes most of
// the sky, the open floor less (the walls block its low cones), and the
// corner where the three meet least. Values out of range are logged and
// the document plays on.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerVoxelConeRaytracerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document, std::string& output)
    {
        const std::string png = PlayToFrame(m_folder, name, document, 1, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerVoxelConeRaytracerGpuTest, TheRoomIsDarkInItsCornerAndOpenOnItsFloor)
{
    const std::string document = ReadPlayerData("raytrace/voxel-cone-room.script");
    std::string output;
    const std::string png = Play("voxel-cone-room", document, output);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    const Rgb floor = PixelRgb(png, 45, 31), corner = PixelRgb(png, 18, 25), wall = PixelRgb(png, 36, 8);
    // Grey surfaces under the sky less what the room blocks.
    EXPECT_GT(wall.r, 170) << wall;
    EXPECT_GT(floor.r, 90) << floor;
    EXPECT_LT(corner.r + 30, floor.r) << "corner " << corner << " floor " << floor;
    EXPECT_LT(floor.r + 40, wall.r) << "floor " << floor << " wall " << wall;
    for (const Rgb& c : {floor, corner, wall}) {
        EXPECT_NEAR(c.r, c.g, 2) << c;
        EXPECT_NEAR(c.r, c.b, 2) << c;
    }
}

TEST_F(PlayerVoxelConeRaytracerGpuTest, ValuesOutOfRangeAreLoggedAndPlayOn)
{
    std::string document = ReadPlayerData("raytrace/voxel-cone-room.script");
    const std::string radius = "name=\"Cone Radius\" propertyType=\"1\" numChannels=\"1\" value=\"0.4\"";
    const std::string mode = "name=\"Mode\" propertyType=\"1\" numChannels=\"1\" value=\"0\"";
    ASSERT_NE(document.find(radius), std::string::npos);
    document = Replace(document, radius, Replace(radius, "0.4", "50"));
    document = Replace(document, mode, Replace(mode, "\"0\"", "\"9\""));
    std::string output;
    const std::string png = Play("voxel-cone-bad-values", document, output);
    ASSERT_FALSE(png.empty());
    EXPECT_NE(output.find("Cone Radius 50 is outside 0.05..1"), std::string::npos) << output;
    EXPECT_NE(output.find("mode 9 is unknown"), std::string::npos) << output;
    // Still traced: the open floor is lit.
    EXPECT_GT(PixelRgb(png, 36, 8).r, 60);
}

} // namespace
