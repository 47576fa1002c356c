// "Point Based GI" played by the program: a white floor beside a red wall
// under a sun, both captured by a lit "Point Cache" that feeds the node,
// three frames (this frame's samples, the last frames' carried along). The
// wall's shaded face gains the floor's bounce; what lies beyond "Max Sample
// Distance" keeps its direct light; the background stays black. A "Debug
// Sample Node" 0.2 above the floor, 0.35 from the wall, looking along +z,
// shows its micro-buffer as an inset toward the upper right: the lit floor
// below, the wall's lit red to the left, green where its view meets
// nothing within the sample distance.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerPointBasedGIGpuTest, TheWallsShadedFaceGathersTheFloorsBounce)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png =
            PlayToFrame(folder, "point-based-gi", ReadPlayerData("raytrace/point-based-gi-room.script"), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    // The wall's flat shaded face, (52, 5, 5) without the node, gains the
    // lit white floor's bounce as the floor sends it: as much in green and
    // blue as in red, not tinted by the wall's own colour.
    const Rgb foot = PixelRgb(png, 24, 24);
    EXPECT_GT(foot.r, 52 + 20) << foot;
    EXPECT_NEAR(foot.g - 5, foot.r - 52, 4) << foot;
    EXPECT_EQ(foot.g, foot.b) << foot;
    // The wall's top and the floor far from the wall see little within the
    // sample distance: their direct light, as without the node.
    ExpectRgbNear(PixelRgb(png, 18, 24), {166, 16, 16}, 4, "the wall");
    ExpectRgbNear(PixelRgb(png, 50, 32), {190, 190, 190}, 2, "the far floor");
    ExpectRgbNear(PixelRgb(png, 60, 4), {0, 0, 0}, 0, "the background");
    // The debug sample's micro-buffer (the inset spans x 26-57, y 4-21).
    ExpectRgbNear(PixelRgb(png, 50, 7), {0, 255, 0}, 0, "nothing seen");
    const Rgb floor = PixelRgb(png, 50, 18);
    ExpectRgbNear(floor, {floor.r, floor.r, floor.r}, 2, "the floor seen");
    EXPECT_GT(floor.r, 120) << floor;
    // The red wall's texels (its face turned from the sun, dim): red,
    // whatever the level of detail they were gathered from.
    const Rgb wall = PixelRgb(png, 40, 5);
    EXPECT_GT(wall.r, 5) << wall;
    EXPECT_GT(wall.r, 3 * wall.g + 5) << wall;
}

} // namespace
