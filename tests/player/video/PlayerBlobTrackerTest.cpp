// "Blob Tracker" in played documents: a picture loaded from disk through
// the tracker to the output, which shows each tracked blob as a rectangle.
// The 64 x 36 frame shows the 64 x 64 picture squeezed vertically: its
// spots at (13, 13) and (47, 43) appear at (13, 7) and (47, 24).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerBlobTrackerGpuTest, TwoWhiteSpotsAreDrawnAsTrackedRectanglesAndBlackGivesNone)
{
    NoDisplay noDisplay;
    TempFolder folder;
    struct Case {
        const char* name;
        const char* picture; // ImageMagick drawing on 64 x 64 black
        const char* settings;
        bool spots;
    } cases[] = {
            {"spots", "-fill white -draw 'rectangle 10,10 15,15' -draw 'rectangle 44,40 49,45'", "", true},
            // Nothing bright: no blob, an empty image.
            {"black", "", "", false},
            // Spots below the threshold are not bright regions.
            {"dim", "-fill gray20 -draw 'rectangle 10,10 15,15' -draw 'rectangle 44,40 49,45'",
             "<PRP name=\"Threshold\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/>", false},
    };
    for (const Case& c : cases) {
        const std::string picture = folder.Disk(std::string(c.name) + ".png");
        ASSERT_EQ(RunCommand(std::string("convert -size 64x64 xc:black ") + c.picture + " PNG32:" + ShellQuote(picture)),
                  0);
        std::string document = ReplaceAll(ReadPlayerData("video/blob-tracker-spots.script"), "PICTURE_PATH", picture);
        document = Replace(document, "BLOB_SETTINGS", c.settings);
        std::string output;
        const std::string png = PlayToFrame(folder, c.name, document, 4, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        for (const auto& [x, y] : {std::pair{12, 7}, std::pair{46, 24}}) {
            const Rgb at = PixelRgb(png, x, y);
            if (c.spots)
                EXPECT_GE(at.r + at.g + at.b, 150) << c.name << " at " << x << "," << y;
            else
                ExpectRgbNear(at, {0, 0, 0}, 1, std::string(c.name) + " spot");
        }
        ExpectRgbNear(PixelRgb(png, 30, 30), {0, 0, 0}, 1, std::string(c.name) + " away from the spots");
    }
}

} // namespace
