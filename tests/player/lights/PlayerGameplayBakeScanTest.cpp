// A "Gameplay Light Baker" beside a lit quad, played for 20 frames: the
// visibility scan takes four positions a frame, ends within them, and finds
// both of the quad's triangles active and claimed by one bake-set view.
#include "PlayerTestSupport.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerGameplayBakeScanGpuTest, TheScanEndsWithinTheRunAndClaimsTheQuad)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string quad = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 4 3 2 1\n";
    std::string output;
    const std::string png = PlayFilesToFrame(
            folder, "scanned",
            {{"Tessarine.script", ReadPlayerData("lights/gameplay-baker-scan.script")}, {"floor.obj", quad}}, 20,
            output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_NE(output.find("Visibility scan done: 64 positions, 2 of 2 triangles active, bake sets used: 1"),
              std::string::npos)
            << output;
    ExpectRgbNear(PixelRgb(png, 1, 1), {255, 0, 255}, 3, "background");
}

} // namespace
