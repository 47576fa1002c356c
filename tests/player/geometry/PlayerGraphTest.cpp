// A "Graph Geometry" fed by a "CSV Graph Source" holding the value 1, its
// "Amplitude Scale" keyframed from 0.25 to 0.75 over the first second,
// played by the program: the area under the curve (the material's green)
// and the curve (the line colour, red) grow from the left edge to the
// right as the samples come, x = frac(T / D) x 2 - 1 for the newest sample
// at T seconds, the height the amplitude times the graph's scale. Pixels
// are compared with where those points project, the projection measured
// on the full graph's own width. A "Visible Duration" of 0 loads and
// renders without an error, showing nothing. The document's "Facial
// Tracking Geometry" has no tracker to feed it and shows nothing (no
// yellow pixels).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

using namespace TessTest;

namespace {

// The graph's pixels in one frame: their extent, and those that are
// neither the background, the area's green nor the curve's red.
struct GraphPixels {
    int count = 0, foreign = 0, red = 0;
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    int width = 0, height = 0;
};

GraphPixels PgMeasure(const std::string& png)
{
    GraphPixels g;
    for (const FramePixel& p : ReadFramePixels(png)) {
        g.width = std::max(g.width, p.x + 1);
        g.height = std::max(g.height, p.y + 1);
        if (RgbNear(p.colour, {0, 0, 0}, 2)) continue;
        ++g.count;
        const bool green = RgbNear(p.colour, {0, 255, 0}, 2), red = RgbNear(p.colour, {255, 0, 0}, 2);
        g.red += red;
        g.foreign += !green && !red;
        g.minX = std::min(g.minX, p.x), g.maxX = std::max(g.maxX, p.x);
        g.minY = std::min(g.minY, p.y), g.maxY = std::max(g.maxY, p.y);
    }
    return g;
}

TEST(PlayerGraphPeerGpuTest, TheGraphGrowsWithItsSamplesWhereTheyProject)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("geometry/graph-keyframed.script");
    ASSERT_FALSE(document.empty());
    std::string output;
    // One run: frames 15, 30 and 45 on the way to 80 (1/30 s a frame).
    const std::string last = PlayFilesToFrame(folder, "graph", {{"Tessarine.script", document}}, 80, output,
                                              " +automatedtestingalso 15 +automatedtestingalso 30"
                                              " +automatedtestingalso 45");
    ASSERT_FALSE(last.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    std::map<int, GraphPixels> seen;
    for (int frame : {15, 30, 45, 80}) {
        const std::string png = frame == 80 ? last : folder.Disk("out-graph/graph-" + std::to_string(frame) + ".png");
        seen[frame] = PgMeasure(png);
        EXPECT_EQ(seen[frame].foreign, 0) << "frame " << frame;
        EXPECT_GT(seen[frame].red, 0) << "frame " << frame << ": the curve shows";
    }
    // The full graph (wrapped after 2 s) spans x from -1 to 1, centred:
    // its half-width in pixels is the projection's scale at the graph.
    const GraphPixels& full = seen[80];
    const double centreX = (full.width - 1) * 0.5, centreY = (full.height - 1) * 0.5;
    ASSERT_GT(full.maxX - full.minX, 20);
    EXPECT_NEAR(full.minX + full.maxX, full.width - 1, 1.5);
    const double halfWidth = (full.maxX - full.minX + 1) * 0.5;
    // The area stands on y = 0: the frame's middle row.
    EXPECT_NEAR(full.maxY + 0.5, centreY + 0.5, 1.0);
    // After the keyframes the curve is 0.75 (the value 1 of 0..1 times the
    // amplitude) above it.
    EXPECT_NEAR(centreY + 0.5 - full.minY, 0.75 * halfWidth, 1.5);

    // The newest sample's x: at 1 s (frame 30, duration 2 s) the middle, at
    // 1.5 s three quarters of the way; every graph starts at the left edge.
    for (auto [frame, x] : {std::pair{30, 0.0}, {45, 0.5}}) {
        const GraphPixels& g = seen[frame];
        EXPECT_NEAR(g.minX, full.minX, 1) << "frame " << frame;
        EXPECT_NEAR(g.maxX + 0.5, centreX + 0.5 + x * halfWidth, 1.5) << "frame " << frame;
    }
    EXPECT_LT(seen[15].maxX, seen[30].maxX);
    // Half a second in the amplitude is still below its keyframed end.
    EXPECT_LT(centreY + 0.5 - seen[15].minY, 0.75 * halfWidth - 1.0);
    EXPECT_GE(centreY + 0.5 - seen[15].minY, 0.25 * halfWidth - 1.5);
}

TEST(PlayerGraphPeerGpuTest, ADurationOfZeroLoadsAndRendersNothing)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("geometry/graph-keyframed.script");
    const std::string zero =
        Replace(document, "<PRP name=\"Visible Duration\" propertyType=\"1\" numChannels=\"1\" value=\"2\"/>",
                "<PRP name=\"Visible Duration\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>");
    ASSERT_NE(zero, document);
    std::string output;
    const std::string png = PlayToFrame(folder, "zero", zero, 30, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    // At least 0.01 s of history shows, less than a frame: no segment.
    EXPECT_EQ(PgMeasure(png).count, 0);
}

} // namespace
