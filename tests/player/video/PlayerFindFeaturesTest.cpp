// "Find Features" in a played document: a 64 x 36 checkerboard of 12-pixel
// cells, loaded from disk, through the node to the output, which shows the
// found points as blue dots on black. Corners sit at the cell crossings;
// the "Edges" mode finds points on the cell borders; a flat picture
// gives none.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

// The bluest pixel of the 3 x 3 block around (x, y), as blue minus red.
int FindFeaturesBlueNear(const std::string& png, int x, int y)
{
    int best = -255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Rgb at = PixelRgb(png, x + dx, y + dy);
            best = std::max(best, at.b - at.r);
        }
    return best;
}

TEST(PlayerFindFeaturesGpuTest, CornersEdgesAndAFlatPictureAreDrawnAsPoints)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string board = "-fill white -draw 'rectangle 12,0 23,11' -draw 'rectangle 36,0 47,11' "
                              "-draw 'rectangle 60,0 63,11' -draw 'rectangle 0,12 11,23' "
                              "-draw 'rectangle 24,12 35,23' -draw 'rectangle 48,12 59,23' "
                              "-draw 'rectangle 12,24 23,35' -draw 'rectangle 36,24 47,35' "
                              "-draw 'rectangle 60,24 63,35'";
    const std::string edgeMode = "<PRP name=\"Mode\" propertyType=\"1\" numChannels=\"1\" value=\"2\"/>"
                                 "<PRP name=\"Feature Threshold\" propertyType=\"1\" numChannels=\"1\" value=\"0.1\"/>";
    using Points = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        std::string picture;
        std::string settings;
        Points blue;
        Points dark;
    } cases[] = {
            {"corners", board, "", {{12, 12}, {24, 12}, {36, 24}, {48, 24}}, {{18, 18}, {6, 6}, {18, 12}}},
            {"edges", board, edgeMode, {}, {{18, 18}, {6, 6}}},
            {"flat", "", "", {}, {{12, 12}, {24, 12}, {36, 24}, {18, 18}}},
    };
    for (const Case& c : cases) {
        const std::string picture = folder.Disk(std::string(c.name) + ".png");
        ASSERT_EQ(RunCommand("convert -size 64x36 xc:black " + c.picture + " PNG32:" + ShellQuote(picture)), 0);
        std::string document =
                ReplaceAll(ReadPlayerData("video/find-features-board.script"), "PICTURE_PATH", picture);
        document = Replace(document, "FEATURE_SETTINGS", c.settings);
        std::string output;
        const std::string png = PlayToFrame(folder, c.name, document, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        for (const auto& [x, y] : c.blue) EXPECT_GE(FindFeaturesBlueNear(png, x, y), 150) << c.name << " " << x << "," << y;
        // Anything drawn at all: the frame's brightest blue.
        const int maxBlue = std::atoi(ShellOutput("convert " + ShellQuote(png)
                                                  + " -channel B -separate -format '%[fx:int(255*maxima)]' info:")
                                              .c_str());
        EXPECT_EQ(maxBlue >= 150, std::string(c.name) != "flat") << c.name << " " << maxBlue;
        for (const auto& [x, y] : c.dark) EXPECT_LE(FindFeaturesBlueNear(png, x, y), 10) << c.name << " " << x << "," << y;
    }
}

} // namespace
