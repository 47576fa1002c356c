// "Match Move" played: a moving camera and a "Region 2D" of five points
// linked to it draw the recovered plane's grey outline and the camera's
// orange path (one segment per 0.1 s) over a black frame; a region of four
// points draws nothing.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerVideoMatchMoveGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerVideoMatchMoveGpuTest, FivePointsDrawTheOutlineAndPathAndFourNothing)
{
    struct Case {
        const char* points;
        bool drawn;
    };
    for (const Case& c : {Case{"5", true}, Case{"4", false}}) {
        const std::string document =
                Replace(ReadPlayerData("video/match-move-plane.script"), "POINT_COUNT", c.points);
        std::string output;
        const std::string png = PlayToFrame(m_folder, std::string("match-move-") + c.points, document, 10, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        // Grey (0.5 at 0.8 over black) and orange (1, 0.5, 0.3).
        int grey = 0, orange = 0, other = 0;
        for (const FramePixel& p : ReadFramePixels(png)) {
            if (RgbNear(p.colour, Rgb{0, 0, 0}, 0)) continue;
            if (RgbNear(p.colour, Rgb{102, 102, 102}, 2)) ++grey;
            else if (RgbNear(p.colour, Rgb{255, 128, 76}, 2)) ++orange;
            else ++other;
        }
        if (c.drawn) {
            EXPECT_GT(grey, 0) << output;
            EXPECT_GT(orange, 0) << output;
        } else {
            EXPECT_EQ(grey + orange + other, 0);
        }
    }
}

} // namespace
