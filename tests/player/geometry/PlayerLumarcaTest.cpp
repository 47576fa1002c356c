// Lumarca strips in a played document (geometry/lumarca.script), one run:
// "Strips" (Sx 4, Sy 2, P 12, thickness 0.5, depths "0," newline "0") moved
// to (-2, -2) gives two unlit red strips 1 wide and 4 high, centred at
// x = -1 and x = 1, under the root's camera 10 units back (zoom 3.2); the
// strips face +Z, away from the camera, so the material is double sided. Two
// more nodes with bad values (a depth list of separators only, and the
// projector at the structure's depth) load and draw nothing. The frame,
// read by ImageMagick, is red inside the CPU projections of the two strips
// and the background everywhere off them; the log holds no error.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr float kLumZoom = 3.2f, kLumDistance = 10.0f;

// Where a point of the z = 0 plane lands in a frame of w x h pixels.
std::array<float, 2> LumProject(float x, float y, int w, int h)
{
    const float aspect = float(w) / float(h);
    return {(x * kLumZoom / (kLumDistance * aspect) + 1.0f) * 0.5f * float(w),
            (1.0f - y * kLumZoom / kLumDistance) * 0.5f * float(h)};
}

class PlayerLumarcaPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerLumarcaPeerGpuTest, TwoStripsLandWhereTheyProjectAndBadValuesDrawNothing)
{
    std::string output;
    const std::string png = PlayToFrame(m_folder, "lumarca", ReadPlayerData("geometry/lumarca.script"), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;

    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    const int w = frame.width, h = frame.height;
    // The strips: x from -1.5 to -0.5 and 0.5 to 1.5, y from -2 to 2.
    struct Rect {
        float x0, y0, x1, y1;
    };
    std::vector<Rect> strips;
    for (float left : {-1.5f, 0.5f}) {
        const auto a = LumProject(left, 2.0f, w, h), b = LumProject(left + 1.0f, -2.0f, w, h);
        strips.push_back({a[0], a[1], b[0], b[1]});
    }
    const Rgb red{255, 0, 0}, background{255, 0, 255};
    int inside = 0;
    for (const FramePixel& p : frame.pixels) {
        const float x = float(p.x) + 0.5f, y = float(p.y) + 0.5f;
        bool deepInside = false, near = false;
        for (const Rect& r : strips) {
            deepInside |= x > r.x0 + 1 && x < r.x1 - 1 && y > r.y0 + 1 && y < r.y1 - 1;
            near |= x > r.x0 - 1 && x < r.x1 + 1 && y > r.y0 - 1 && y < r.y1 + 1;
        }
        if (deepInside) {
            ++inside;
            EXPECT_TRUE(RgbNear(p.colour, red, 8)) << "pixel (" << p.x << ", " << p.y << ") " << p.colour;
        } else if (!near) {
            EXPECT_TRUE(RgbNear(p.colour, background, 8)) << "pixel (" << p.x << ", " << p.y << ") " << p.colour;
        }
    }
    // Each strip is about 5.8 by 23 pixels.
    EXPECT_GE(inside, 2 * 3 * 20);
}

} // namespace
