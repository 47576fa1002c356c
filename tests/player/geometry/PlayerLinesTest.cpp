// Line geometry in a played document (geometry/lines.script), one run: a
// "Lines" node ("Subdivisions" -5) draws green lines from one null to two
// others under the root's perspective camera (10 units back, zoom 3.2),
// and a "Lines From Image" node (scaled 2) draws the contour of a white
// disc picture (made by ImageMagick) in red. The frame, read by
// ImageMagick, shows green along the CPU projections of both lines, red
// along the projected circle all round it, nothing else, and the log no
// error.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr float kPlZoom = 3.2f, kPlDistance = 10.0f;

// Where a point of the z = 0 plane lands in a frame of w x h pixels.
std::array<float, 2> PlProject(float x, float y, int w, int h)
{
    const float aspect = float(w) / float(h);
    return {(x * kPlZoom / (kPlDistance * aspect) + 1.0f) * 0.5f * float(w),
            (1.0f - y * kPlZoom / kPlDistance) * 0.5f * float(h)};
}

// Distance from (px, py) to the segment a-b.
float PlDistance(float px, float py, const std::array<float, 2>& a, const std::array<float, 2>& b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    const float t = std::clamp(((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - a[0] - t * dx, py - a[1] - t * dy);
}

class PlayerLinesPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerLinesPeerGpuTest, LinesBetweenNullsAndAroundAPictureLandWhereTheyProject)
{
    // The picture: a white disc of radius 20 about pixel (32, 32) on black.
    const std::string disc = m_folder.Disk("disc.png");
    ShellOutput("convert -size 64x64 xc:black -fill white -draw 'circle 32,32 52,32' " + ShellQuote(disc));
    const std::string picture = ReadFile(disc);
    ASSERT_FALSE(picture.empty());
    std::string output;
    const std::string png = PlayFilesToFrame(
        m_folder, "lines",
        {{"Tessarine.script", ReadPlayerData("geometry/lines.script")}, {"images/disc.png", picture}}, 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;

    // The player's frame keeps its 16:9 shape within the 64 pixels asked for.
    const std::vector<FramePixel> pixels = ReadFramePixels(png);
    ASSERT_FALSE(pixels.empty());
    const int w = pixels.back().x + 1, h = pixels.back().y + 1;
    // The lines: from (-2.5, 2.5) to (2.5, 2.5) and to (-2.5, -2.5).
    const auto from = PlProject(-2.5f, 2.5f, w, h), right = PlProject(2.5f, 2.5f, w, h),
               down = PlProject(-2.5f, -2.5f, w, h);
    // The circle: the picture spans -1..1, scaled 2; radius 20 of 32 pixels.
    const auto centre = PlProject(0.0f, 0.0f, w, h);
    const float radius = 20.0f / 32.0f * 2.0f * kPlZoom / kPlDistance * 0.5f * float(h);

    const Rgb background{255, 0, 255}, green{0, 255, 0}, red{255, 0, 0};
    int greenNear = 0, redNear = 0, stray = 0;
    std::array<int, 12> sectors{};
    for (const FramePixel& p : pixels) {
        const float x = float(p.x) + 0.5f, y = float(p.y) + 0.5f;
        const float toLines = std::min(PlDistance(x, y, from, right), PlDistance(x, y, from, down));
        const float toCircle = std::fabs(std::hypot(x - centre[0], y - centre[1]) - radius);
        if (RgbNear(p.colour, background, 8)) continue;
        if (RgbNear(p.colour, green, 40) && toLines <= 1.5f) {
            ++greenNear;
        } else if (RgbNear(p.colour, red, 40) && toCircle <= 2.0f) {
            ++redNear;
            const double turn = (std::atan2(y - centre[1], x - centre[0]) + 3.141592653589793) / (2 * 3.141592653589793);
            ++sectors[std::min<size_t>(size_t(turn * 12), 11)];
        } else {
            ++stray;
            ADD_FAILURE() << "pixel (" << p.x << ", " << p.y << ") " << p.colour << " off every line";
        }
    }
    // The lines are about 29 and 29 pixels long, the circle about 45 round.
    EXPECT_GE(greenNear, 50);
    EXPECT_GE(redNear, 30) << output;
    for (size_t i = 0; i < sectors.size(); ++i) EXPECT_GT(sectors[i], 0) << "circle sector " << i;
    EXPECT_EQ(stray, 0);
    // The line's ends: pixels at a quarter and three quarters of each.
    for (const auto& to : {right, down})
        for (float t : {0.25f, 0.75f}) {
            const float x = from[0] + (to[0] - from[0]) * t, y = from[1] + (to[1] - from[1]) * t;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = RgbNear(PixelRgb(png, int(x) + dx, int(y) + dy), green, 40);
            EXPECT_TRUE(found) << "no line at (" << x << ", " << y << ")";
        }
}

} // namespace
