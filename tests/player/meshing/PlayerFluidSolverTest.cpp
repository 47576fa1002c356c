// The procedural "Fluid Affector" simulating its own flow (solver mode 0)
// with a field "Velocity Affector" among its children, played from
// meshing/fluid-solver-affector.script: an orange slab (a box primitive)
// bent by the fluid, and the affector at x = -0.5 pushing along y within a
// radius of 0.3. Frame 1 shows the slab as it is (the flow restarts at
// the node's start); later the slab has moved where the affector pushes
// and nowhere else.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

bool FluidSlabPixel(const Rgb& c) { return c.r > 60 && c.b < 60; }

TEST(PlayerFluidSolverGpuTest, AVelocityAffectorChildMovesTheFlowInItsRegionOnly)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayFilesToFrame(folder, "fluid",
                                             {{"Tessarine.script", ReadPlayerData("meshing/fluid-solver-affector.script")}},
                                             40, output, " +automatedtestingalso 1");
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const PlayedFrame before = ReadPlayedFrame(png.substr(0, png.size() - 4) + "-1.png");
    const PlayedFrame after = ReadPlayedFrame(png);
    ASSERT_GT(before.width, 0);
    ASSERT_EQ(after.width, before.width);
    // Pixels a unit at the slab's depth (camera 4 away, zoom 3.2 on the
    // frame's height): the affector's region spans x = -0.8 to -0.2, the
    // columns beyond x = 0 lie outside it.
    const double unit = 0.5 * 3.2 / 4.0 * before.height, cx = 0.5 * before.width;
    const int regionFirst = int(cx - 0.8 * unit), regionLast = int(cx - 0.2 * unit);
    int slab = 0, changedInside = 0, changedOutside = 0;
    for (int x = 0; x < before.width; ++x)
        for (int y = 0; y < before.height; ++y) {
            const bool was = FluidSlabPixel(before.At(x, y)), is = FluidSlabPixel(after.At(x, y));
            slab += was ? 1 : 0;
            if (was == is) continue;
            if (x >= regionFirst && x <= regionLast) ++changedInside;
            if (x > cx) ++changedOutside;
        }
    EXPECT_GT(slab, 100) << "the slab at the start";
    EXPECT_GT(changedInside, 10) << "the flow moves the slab where the affector pushes";
    EXPECT_LE(changedOutside, 2) << "and nowhere else";
}

} // namespace
