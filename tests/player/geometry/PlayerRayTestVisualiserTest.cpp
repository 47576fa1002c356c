// Ray-test lines in a played document (geometry/ray-test.script), one run:
// a "Ray Test Visualiser" with roughness 0 and "Num Samples" 5000 (pushed
// as 4096) under the root's camera 10 units back (zoom 3.2) draws every ray
// straight up one unit from the origin: the frame, read by ImageMagick, is
// lit along that short vertical line and black everywhere else; the log
// holds no error.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

class PlayerRayTestPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerRayTestPeerGpuTest, SmoothSurfaceRaysAllRiseFromTheOrigin)
{
    std::string output;
    const std::string png = PlayToFrame(m_folder, "rays", ReadPlayerData("geometry/ray-test.script"), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;

    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    const float w = float(frame.width), h = float(frame.height);
    // The origin and the point one unit up, projected.
    const float x = 0.5f * w, y0 = 0.5f * h, y1 = (1.0f - 3.2f / 10.0f) * 0.5f * h;
    int onLine = 0;
    for (const FramePixel& p : frame.pixels) {
        const bool lit = p.colour.r > 60 && p.colour.g > 60 && p.colour.b > 60;
        const float px = float(p.x) + 0.5f, py = float(p.y) + 0.5f;
        const bool near = std::fabs(px - x) <= 1.5f && py >= y1 - 1.5f && py <= y0 + 1.5f;
        if (lit && near) ++onLine;
        if (lit && !near) ADD_FAILURE() << "pixel (" << p.x << ", " << p.y << ") " << p.colour << " off the rays";
    }
    // The line is about 6 pixels long.
    EXPECT_GE(onLine, 4) << output;
}

} // namespace
