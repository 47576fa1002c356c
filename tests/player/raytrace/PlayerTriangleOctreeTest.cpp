// "Triangle Octree" documents played by the program: a box linked to the
// node's "Object Nodes" is captured and built into the octree every frame,
// and the debug view traces a ray from the eye through each pixel, showing
// the hit triangle's normal where the box is and leaving the background as
// it is.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
    // normals of its two faces in view lie in the x-z plane (no green),
    // one flat colour a face, the one face's red the other's blue.
    const Rgb left = PixelRgb(png, 26, 18), right = PixelRgb(png, 38, 18);
    for (const Rgb& p : {left, right}) {
        EXPECT_LT(p.g, 30) << p;
        EXPECT_GT(std::max(p.r, p.b), 150) << p;
    }
    EXPECT_NEAR(left.r, right.b, 3) << left << " and " << right;
    EXPECT_NEAR(left.b, right.r, 3) << left << " and " << right;
    ExpectRgbNear(PixelRgb(png, 24, 12), left, 2, "the left face higher up");
    ExpectRgbNear(PixelRgb(png, 34, 24), right, 2, "the right face lower down");
}

// "Show Metrics" draws the octree's three metrics lines in white over the
// frame (the box is orange, the background blue: neither is near white).
TEST(PlayerTriangleOctreeGpuTest, ShowMetricsDrawsItsLines)
{
    NoDisplay noDisplay;
    const std::string voxels = "<PRP name=\"Show Voxels (Debug View)\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>";
    std::string document = ReadPlayerData("raytrace/triangle-octree-debug-view.script");
    ASSERT_NE(document.find(voxels), std::string::npos);
    document.replace(document.find(voxels), voxels.size(),
                     "<PRP name=\"Show Metrics\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
    TempFolder folder;
    std::string output;
    const std::string png = PlayToFrame(folder, "triangle-octree-metrics", document, 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    int width = 0, height = 0;
    const std::vector<int> greys = PngGreys(png, width, height);
    ASSERT_FALSE(greys.empty());
    // The lines start at x = -0.6 (a fifth of the width in): nothing white
    // left of that.
    const int start = width / 5 - 1;
    int white = 0, whiteLeft = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (greys[size_t(y) * size_t(width) + size_t(x)] > 230) (x < start ? whiteLeft : white)++;
    EXPECT_GT(white, 10);
    EXPECT_EQ(whiteLeft, 0);
}

} // namespace
