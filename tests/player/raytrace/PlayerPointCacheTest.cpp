// A "Point Cache" document played by the program: a red box under a lamp,
// its surfaces captured at "Point Density" 10 (beyond the capture's range:
// reported, clamped, played on) inside a capture box four times its size,
// and handed to a "Sky Light". The box shows as it is; the background is
// untouched.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerPointCacheGpuTest, ADensityBeyondTheCapturesRangeIsReportedAndPlaysOn)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = ReadPlayerData("raytrace/point-cache.script");
    ASSERT_FALSE(document.empty());
    for (const char* token : {"@CHILDREN@", "@NODES@"}) document = ReplaceAll(document, token, "");
    document = ReplaceAll(ReplaceAll(document, "@SHOWDEBUG@", "0"), "@LIGHTING@", "0");
    std::string output;
    const std::string png = PlayToFrame(folder, "point-cache", document, 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_NE(output.find("Point Density 10"), std::string::npos) << output;
    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 2, "background");
    // The lit red box in the middle.
    const Rgb box = PixelRgb(png, 32, 18);
    EXPECT_GT(box.r, 60);
    EXPECT_LT(box.g, 40);
}

} // namespace
