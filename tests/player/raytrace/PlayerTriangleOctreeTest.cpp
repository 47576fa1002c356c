// "Triangle Octree" documents played by the program: a box linked to the
// node's "Object Nodes" is captured and built into the octree every frame,
// and the debug view traces a ray from the eye through each pixel, showing
// the hit triangle's normal where the box is and leaving the background as
// it is.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerTriangleOctreeGpuTest, DebugViewTracesTheLinkedBox)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string document = ReadPlayerData("raytrace/triangle-octree-debug-view.script");
    ASSERT_FALSE(document.empty());
    const std::string png = PlayToFrame(folder, "triangle-octree-debug-view", document, 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 1, "background");
    // Where the box is, its orange (255, 128, 0) gives way to the traced
    // normal's absolute value: the box is turned 45 degrees about y, so the
    // normals lie in the x-z plane (no green, much blue).
    for (const int x : {26, 32, 38}) {
        const Rgb p = PixelRgb(png, x, 18);
        EXPECT_LT(p.g, 30) << "box at " << x;
        EXPECT_GT(p.b, 150) << "box at " << x;
    }
}

} // namespace
