// A "Point Cache" document played by the program: a red box under a lamp,
// its surfaces captured at "Point Density" 10 (beyond the capture's range:
// reported, clamped, played on) inside a capture box four times its size,
// lit, and handed to a "Sky Light". With "Show Debug" the point view draws
// each lit point over the box brightened by 0.3 on every channel; without
// it the box shows as it is.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerPointCacheGpuTest, TheLitPointsOfTheBoxShowInThePointView)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("raytrace/point-cache.script");
    ASSERT_FALSE(document.empty());
    Rgb box[2];
    for (int debug = 0; debug < 2; ++debug) {
        std::string output;
        const std::string played = ReplaceAll(ReplaceAll(ReplaceAll(document, "@SHOWDEBUG@", debug ? "1" : "0"),
                                                         "@CHILDREN@", ""),
                                              "@NODES@", "");
        const std::string png = PlayToFrame(folder, debug ? "point-cache-debug" : "point-cache", played, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_NE(output.find("Point Density 10"), std::string::npos) << output;
        ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 2, "background");
        box[debug] = PixelRgb(png, 32, 18);
    }
    // The box is red; the points over it add 0.3 (77) to every channel.
    EXPECT_GT(box[0].r, 60);
    EXPECT_LT(box[0].g, 40);
    EXPECT_GT(box[1].g, 70);
    EXPECT_GT(box[1].b, 70);
    EXPECT_GT(box[1].r, box[0].r);
}

} // namespace
