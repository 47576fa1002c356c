// The procedural "Fluid Affector" simulating its own flow (solver mode 0)
// with field children that drive it, played from
// meshing/fluid-solver-affector.script: an orange slab (a box primitive)
// bent by the fluid; a "Velocity Affector" at x = -0.5 pushing along y
// within a radius of 0.3; and a "Field Emitter" whose source, a 3D "Flow
// Field Root" beside the fluid, holds the same push at x = +0.5, which the
// emitter adds to the fluid's velocity every frame. Frame 1 shows the slab
// as it is (the flow restarts at the node's start); later the slab has
// moved where each child pushes, and between them it keeps its edges.
// From meshing/fluid-solver-push.script: the same push at x = +0.5 given
// once as the affector child and once through the emitter (its source's
// push scaled by the frame's step) moves the slab alike.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

bool FluidSlabPixel(const Rgb& c) { return c.r > 60 && c.b < 60; }

TEST(PlayerFluidSolverGpuTest, AffectorAndFieldEmitterChildrenMoveTheFlowInTheirRegionsOnly)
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
    // emitter's source pushes from x = 0.2 to 0.8, and the columns within
    // 0.1 of the middle lie in neither.
    const double unit = 0.5 * 3.2 / 4.0 * before.height, cx = 0.5 * before.width;
    int slab = 0, changed[3] = {0, 0, 0}, middleColumns = 0;
    for (int x = 0; x < before.width; ++x) {
        const double wx = (x + 0.5 - cx) / unit;
        const int region = wx >= -0.8 && wx <= -0.2 ? 0 : wx >= 0.2 && wx <= 0.8 ? 1 : std::fabs(wx) <= 0.1 ? 2 : -1;
        middleColumns += region == 2 ? 1 : 0;
        for (int y = 0; y < before.height; ++y) {
            const bool was = FluidSlabPixel(before.At(x, y)), is = FluidSlabPixel(after.At(x, y));
            slab += was ? 1 : 0;
            if (was != is && region >= 0) ++changed[region];
        }
    }
    EXPECT_GT(slab, 100) << "the slab at the start";
    EXPECT_GT(changed[0], 10) << "the flow moves the slab where the affector pushes";
    EXPECT_GT(changed[1], 10) << "and where the emitter's source pushes";
    ASSERT_GT(middleColumns, 0);
    // Both sides rising draw the middle by a pixel at most.
    EXPECT_LE(changed[2], middleColumns) << "and nowhere else";
}

// The slab's pixels that changed between frames 1 and 40 of a played
// document, left and right of the middle, and the mean x (in units at the
// slab's depth) of those on the right.
struct FluidSlabChange {
    int left = 0, right = 0;
    double rightMeanX = 0.0;
};

FluidSlabChange PlayFluidSlab(const TempFolder& folder, const std::string& name, const std::string& document)
{
    std::string output;
    const std::string png = PlayFilesToFrame(folder, name, {{"Tessarine.script", document}}, 40, output,
                                             " +automatedtestingalso 1");
    FluidSlabChange change;
    EXPECT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    if (png.empty()) return change;
    const PlayedFrame before = ReadPlayedFrame(png.substr(0, png.size() - 4) + "-1.png");
    const PlayedFrame after = ReadPlayedFrame(png);
    EXPECT_EQ(after.width, before.width);
    const double unit = 0.5 * 3.2 / 4.0 * before.height, cx = 0.5 * before.width;
    double sum = 0.0;
    for (int x = 0; x < before.width && x < after.width; ++x) {
        const double wx = (x + 0.5 - cx) / unit;
        for (int y = 0; y < before.height; ++y) {
            if (FluidSlabPixel(before.At(x, y)) == FluidSlabPixel(after.At(x, y))) continue;
            if (wx < 0.0) {
                ++change.left;
            } else {
                ++change.right;
                sum += wx;
            }
        }
    }
    change.rightMeanX = change.right ? sum / change.right : 0.0;
    return change;
}

TEST(PlayerFluidSolverGpuTest, AFieldEmitterChildPushesTheFlowAsTheSamePushActingOnItDoes)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("meshing/fluid-solver-push.script");
    // The affector adds its push times the frame's step (1/30 s); the flow
    // field holds a whole second's, which the emitter scales by the step.
    const FluidSlabChange direct = PlayFluidSlab(
            folder, "direct", Replace(Replace(document, "AFFECTOR_AMOUNT", "3"), "EMITTER_SCALE", "0"));
    const FluidSlabChange emitted = PlayFluidSlab(
            folder, "emitted", Replace(Replace(document, "AFFECTOR_AMOUNT", "0"), "EMITTER_SCALE", "0.033333333"));
    ASSERT_GT(direct.right, 40) << "the push moves the slab";
    EXPECT_NEAR(emitted.right, direct.right, 0.1 * direct.right) << "the emitted push moves as much of the slab";
    EXPECT_NEAR(emitted.rightMeanX, direct.rightMeanX, 0.03) << "in the same place";
    EXPECT_LE(emitted.left, 5) << "and nothing on the other side";
    EXPECT_LE(direct.left, 5);
}

} // namespace
