// A "Camera Match Move" whose "Planar Region" is a "Region 2D" marking the
// image of the ground square (-1..1 in x and z) as a camera tilted 50
// degrees and 6 units away sees it, with no tracked features: the solved
// view puts a flat box over that square so that its corners land on the
// marked points, as the CPU projects them.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace TessTest;

namespace {

struct MatchMovePoint {
    float x, y;
};

class PlayerMatchMoveGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerMatchMoveGpuTest, TheGroundSquareLandsOnTheMarkedRegion)
{
    const std::string png =
        PlayToFrame(m_folder, "match-move", ReadPlayerData("cameras/match-move-region.script"), 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(ShellOutput("identify -format '%w %h' " + ShellQuote(png)).c_str(), "%d %d", &width, &height),
              2);

    // The marked points: the square's corners (x, y) = (-1, 1), (-1, -1),
    // (1, -1), (1, 1) of the plane seen with rotation rows (1, 0, 0),
    // (0, cos a, sin a), translation (0.2, -0.3, 6) and the lens of zoom 3.2
    // at the frame's aspect.
    const float a = 50.0f * 3.14159265f / 180.0f, fy = 3.2f, fx = fy * float(height) / float(width);
    const float canonical[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    MatchMovePoint corners[4];
    MatchMovePoint centre{0, 0};
    for (int i = 0; i < 4; ++i) {
        const float x = canonical[i][0], y = canonical[i][1];
        const float cx = x + 0.2f, cy = y * std::cos(a) - 0.3f, cz = y * std::sin(a) + 6.0f;
        // Normalised device coordinates to pixels (y down).
        corners[i] = {(fx * cx / cz + 1.0f) * 0.5f * float(width), (1.0f - fy * cy / cz) * 0.5f * float(height)};
        centre.x += corners[i].x * 0.25f;
        centre.y += corners[i].y * 0.25f;
    }
    // Two pixels inside each corner, towards the centre, are the box's; two
    // pixels beyond it, away from the centre, the background's.
    auto pixel = [&](const MatchMovePoint& p) { return PngPixel(png, int(std::floor(p.x)), int(std::floor(p.y))); };
    EXPECT_NE(pixel(centre), "51,102,204");
    for (int i = 0; i < 4; ++i) {
        const float dx = centre.x - corners[i].x, dy = centre.y - corners[i].y;
        const float length = std::sqrt(dx * dx + dy * dy);
        const MatchMovePoint inside{corners[i].x + 2.0f * dx / length, corners[i].y + 2.0f * dy / length};
        const MatchMovePoint outside{corners[i].x - 2.0f * dx / length, corners[i].y - 2.0f * dy / length};
        EXPECT_NE(pixel(inside), "51,102,204") << "corner " << i << " at " << corners[i].x << "," << corners[i].y;
        EXPECT_EQ(pixel(outside), "51,102,204") << "corner " << i << " at " << corners[i].x << "," << corners[i].y;
    }
}

} // namespace
