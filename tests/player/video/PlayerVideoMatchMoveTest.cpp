// "Match Move" played: a camera and a "Region 2D" of five points linked to
// it draw the recovered plane's grey outline over a black frame; a region of
// four points draws nothing.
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

TEST_F(PlayerVideoMatchMoveGpuTest, FivePointsDrawTheOutlineAndFourNothing)
{
    struct Case {
        const char* points;
        bool drawn;
    };
    for (const Case& c : {Case{"5", true}, Case{"4", false}}) {
        const std::string document =
                Replace(ReadPlayerData("video/match-move-plane.script"), "POINT_COUNT", c.points);
        std::string output;
        const std::string png = PlayToFrame(m_folder, std::string("match-move-") + c.points, document, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        int grey = 0, other = 0;
        for (const FramePixel& p : ReadFramePixels(png)) {
            if (RgbNear(p.colour, Rgb{0, 0, 0}, 0)) continue;
            (p.colour.r == p.colour.g && p.colour.g == p.colour.b ? grey : other) += 1;
        }
        if (c.drawn) {
            EXPECT_GT(grey, 0) << output;
        } else {
            EXPECT_EQ(grey + other, 0);
        }
    }
}

} // namespace
