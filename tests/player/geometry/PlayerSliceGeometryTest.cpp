// A "Slice Geometry" of a square "3D Object", sliced across a frame turned
// so that its bands run across the picture, played by the program: with
// the cuts closed it covers the square; with "Cuts Visible" the gaps open,
// leaving two solid bands, about half the square, in the material colour.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

using namespace TessTest;

namespace {

// Wound clockwise as the camera (at -z) sees it: its front faces the camera.
const char* const kSliceQuad = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 4 3 2\n";

struct SliceCoverage {
    int orange = 0, foreign = 0;
    // Runs of the material colour down the middle column.
    int runs = 0;
};

SliceCoverage SliceMeasure(const std::string& png)
{
    SliceCoverage c;
    const PlayedFrame frame = ReadPlayedFrame(png);
    for (const FramePixel& p : frame.pixels) {
        if (RgbNear(p.colour, {255, 0, 255}, 1)) continue;
        if (RgbNear(p.colour, {255, 128, 0}, 1)) ++c.orange;
        else ++c.foreign;
    }
    bool inside = false;
    for (int y = 0; y < frame.height; ++y) {
        const bool now = RgbNear(frame.At(frame.width / 2, y), {255, 128, 0}, 1);
        c.runs += now && !inside;
        inside = now;
    }
    return c;
}

class PlayerSliceGeometryPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerSliceGeometryPeerGpuTest, OpenCutsLeaveTwoBandsOfHalfTheSquare)
{
    const std::string document = ReadPlayerData("geometry/slice-quad.script");
    SliceCoverage seen[2];
    for (int cuts = 0; cuts < 2; ++cuts) {
        const std::string name = "slice" + std::to_string(cuts);
        const std::string text = ReplaceAll(document, "@CUTS@", std::to_string(cuts));
        const std::string png =
            PlayFilesToFrame(m_folder, name, {{"Tessarine.script", text}, {"quad.obj", kSliceQuad}}, 3, m_output);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        seen[cuts] = SliceMeasure(png);
        EXPECT_EQ(seen[cuts].foreign, 0) << name;
    }
    ASSERT_GT(seen[0].orange, 100);
    EXPECT_EQ(seen[0].runs, 1);
    EXPECT_EQ(seen[1].runs, 2);
    EXPECT_NEAR(double(seen[1].orange), 0.5 * seen[0].orange, 0.1 * seen[0].orange);
}

} // namespace
