// Captured pressure-floor data played by the program: a ".fr" of 8 x 8
// cells (tests/tools/pressure_floor_writer.py) in which cell (5, 2) is
// pressed from recording frame 10 (1/6 s) on, under a "Water 2D
// Heightfield" (left, a plain grey image) and a "Fluid 2D" tinted green by
// its one-colour ramp (right), over a dark blue background. A second
// resource names a ".fr" shorter than its header says: it is refused with
// a message and the document plays on with the first.
//
// At frame 2 (1/10 s, recording frame 6) nothing presses: the water is
// flat, one calm colour, and the fluid is empty (black). At frame 12
// (0.43 s, recording frame 26) the water is disturbed around the pressed cell only and the
// fluid shows green dye there.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

TEST(PlayerPressureFloorGpuTest, APressedCellRipplesTheWaterAndDyesTheFluid)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string late = PlayFilesToFrame(
            folder, "floor",
            {{"Tessarine.script", ReadPlayerData("fields/pressure-floor.script")},
             {"images/water.png", MagickPicture(folder, "grey", "-size 2x2 xc:'rgb(102,102,102)'")},
             {"data/hot-cell.fr", ReadPlayerData("fields/hot-cell.fr")},
             {"data/hot-cell-short.fr", ReadPlayerData("fields/hot-cell-short.fr")}},
            12, output, " +automatedtestingalso 2");
    ASSERT_FALSE(late.empty()) << output;
    EXPECT_NE(output.find("pressure floor data of 8 x 8 x 60 does not fit the file"), std::string::npos) << output;
    EXPECT_NE(output.find("unable to load pressure floor data: data\\hot-cell-short.fr"), std::string::npos)
            << output;
    const PlayedFrame& early = ReadFrameOnce(late.substr(0, late.size() - 4) + "-2.png");
    const PlayedFrame& after = ReadFrameOnce(late);
    ASSERT_EQ(early.width, 64);
    ASSERT_EQ(after.width, 64);
    ASSERT_EQ(after.height, early.height);

    // The water: its calm colour is the grey image lit (102 x 2 x 1.014).
    const Rgb calm{207, 207, 207};
    const double cellX = 25.0, cellY = 20.5; // where cell (5, 2) shows
    int waterPixels = 0, disturbed = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < 32; ++x) {
            const Rgb before = early.At(x, y), now = after.At(x, y);
            if (before.b > before.r) continue; // the background
            ++waterPixels;
            EXPECT_TRUE(RgbNear(before, calm, 2)) << "flat before the press at " << x << "," << y << ": " << before;
            if (RgbNear(now, calm, 2)) continue;
            ++disturbed;
            EXPECT_LT(std::hypot(x - cellX, y - cellY), 4.5) << "disturbed away from the cell at " << x << "," << y;
        }
    EXPECT_GT(waterPixels, 300);
    EXPECT_GE(disturbed, 6);

    // The fluid: empty before the press, green dye round the cell after.
    int dyed = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 33; x < 64; ++x) {
            const Rgb before = early.At(x, y), now = after.At(x, y);
            if (before.b > 100) continue; // the background
            EXPECT_TRUE(RgbNear(before, {0, 0, 0}, 2)) << "empty before the press at " << x << "," << y;
            if (now.g < 40) continue;
            ++dyed;
            EXPECT_LE(now.r, 2) << x << "," << y;
            EXPECT_LE(now.b, 2) << x << "," << y;
            EXPECT_LT(std::hypot(x - 46.0, y - 14.0), 4.0) << "dye away from the cell at " << x << "," << y;
        }
    EXPECT_GE(dyed, 6);
    EXPECT_GT(after.At(46, 14).g, 150) << "the ramp's green at the cell";
}

} // namespace
