// "Voxel Cone Raytracer" played by the program: a grey room (floor, back
// wall, left wall) lit only by the tracer's ambient occlusion under its
// white sky, traced on a 64-voxel grid. The open back wall takes most of
// the sky, the open floor less (the walls block its low cones), and the
// corner where the three meet least. Values out of range are logged and
// the document plays on. A black mirror floor shows the red wall standing on
// it by the glossy cones; the debug view draws the occlusion tree's cubes;
// a point cache stands in for the voxelisation of a red box, whose bounce
// reddens the white floor about it, the more in the second frame, when the
// cache's lit points carry the bounce of the first frame's trees. Of two
// white spheres baked into vertex colours beside a red wall, the one baked
// every frame takes the tracer's bounce into its bake from the trees of the
// frame before.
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
    // The flat floor and the wall's top, each open to about half of the
    // sky, take like light; the corner, walled on two sides, far less.
    EXPECT_LT(corner.r + 30, floor.r) << "corner " << corner << " floor " << floor;
    EXPECT_NEAR(floor.r, wall.r, 30) << "floor " << floor << " wall " << wall;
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

TEST_F(PlayerVoxelConeRaytracerGpuTest, AMirrorFloorReflectsTheWallStandingOnIt)
{
    std::string output;
    const std::string png = Play("voxel-cone-mirror", ReadPlayerData("raytrace/voxel-cone-mirror.script"), output);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    // In front of the wall the floor shows its red; where nothing stands
    // behind it, black (no environment map).
    const Rgb mirrored = PixelRgb(png, 30, 22), open = PixelRgb(png, 50, 22);
    EXPECT_GT(mirrored.r, 100) << mirrored;
    EXPECT_GT(mirrored.r, mirrored.g + 80) << mirrored;
    EXPECT_LE(open.r, 8) << open;
}

TEST_F(PlayerVoxelConeRaytracerGpuTest, TheDebugViewDrawsTheOcclusionTreesCubes)
{
    std::string output;
    const std::string png = Play("voxel-cone-debug-cubes", ReadPlayerData("raytrace/voxel-cone-debug-cubes.script"), output);
    ASSERT_FALSE(png.empty());
    // Level 3 of the room's occlusion tree, 8 voxels a side, over the
    // traced room: the left wall's cubes block along x (red), the floor's
    // along y (green), and the open back wall's grey is covered.
    const Rgb leftWall = PixelRgb(png, 5, 10), floor = PixelRgb(png, 45, 31), wall = PixelRgb(png, 36, 8);
    EXPECT_GT(leftWall.r, leftWall.g + 25) << leftWall;
    EXPECT_GT(floor.g, floor.r + 25) << floor;
    EXPECT_LT(wall.r, 60) << wall;
}

TEST_F(PlayerVoxelConeRaytracerGpuTest, APointCacheGivesTheTreesOfTheDiffuseBounce)
{
    std::string output;
    const std::string png = PlayFilesToFrame(m_folder, "voxel-cone-point-cache",
                                             {{"Tessarine.script", ReadPlayerData("raytrace/voxel-cone-point-cache.script")}},
                                             1, output, " +automatedtestingalso 0");
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    // No light but the bounce: the floor before the red box takes its red,
    // the box's own face (its points face the camera, not the floor) stays
    // dark, and the floor far from it black.
    const Rgb floor = PixelRgb(png, 44, 32), face = PixelRgb(png, 32, 20), far = PixelRgb(png, 5, 20);
    EXPECT_GT(floor.r, 120) << floor;
    EXPECT_GT(floor.r, floor.g + 90) << floor;
    EXPECT_LT(face.r, 40) << face;
    EXPECT_LE(far.r, 8) << far;
    // The cache lights its points (no light but the tracer's): the first
    // frame's points find no trees yet; the second's take the bounce of the
    // first frame's trees into their lit colours, so the trees built from
    // them, and the floor, grow redder. The floor before the box is red in
    // full in both, so the frame's red is summed.
    auto redOf = [](const std::string& frame) {
        const PlayedFrame played = ReadPlayedFrame(frame);
        long red = 0;
        for (int y = 0; y < played.height; ++y)
            for (int x = 0; x < played.width; ++x) red += played.At(x, y).r;
        return red;
    };
    const long first = redOf(m_folder.Disk("out-voxel-cone-point-cache/voxel-cone-point-cache-0.png"));
    const long second = redOf(png);
    EXPECT_GT(second, first + first / 25) << "first " << first << " second " << second;
}

TEST_F(PlayerVoxelConeRaytracerGpuTest, ASphereBakedEveryFrameTakesTheBounceOfTheTreesBuiltBefore)
{
    std::string output;
    const std::string png = Play("voxel-cone-baked", ReadPlayerData("raytrace/voxel-cone-baked-sphere.script"), output);
    ASSERT_FALSE(png.empty());
    // Both white spheres face the red wall between them; their live light
    // gives way to their bakes. The one baked every frame lights its
    // samples with the trees the frame before built, the wall's red among
    // them; the one baked once was baked before any tree was built.
    const Rgb everyFrame = PixelRgb(png, 26, 18), once = PixelRgb(png, 38, 18), onceFar = PixelRgb(png, 46, 18);
    EXPECT_GT(everyFrame.r, everyFrame.g + 60) << everyFrame;
    EXPECT_NEAR(once.r, once.g, 4) << once;
    EXPECT_NEAR(once.g, once.b, 4) << once;
    EXPECT_GT(onceFar.g, 60) << onceFar;
}

} // namespace
