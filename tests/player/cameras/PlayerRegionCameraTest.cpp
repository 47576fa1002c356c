// A "Region Camera" in a played document looks down the Y axis onto an
// 8 x 8 rectangle of the ground from 10 units above; a box of half size 1
// stands on the ground one unit to the right. The box's top face (1 unit
// above the ground) lands where the CPU projects it; the ground outside it
// shows the background. A rectangle of zero size renders (through the last
// projection, here the first) with one warning.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace TessTest;

namespace {

constexpr const char* kRegionBackground = "51,102,204";

// The column or row (of size pixels) of a point of the top face: the ground
// rectangle's half size 4 fills the frame at distance 10 whatever the
// frame's shape; a point one unit higher is seen from 9 units away.
int RegionPixel(float world, float height, int size)
{
    const float ndc = world / (4.0f * (10.0f - height) / 10.0f);
    return int(std::floor((ndc + 1.0f) * 0.5f * float(size)));
}

class PlayerRegionCameraGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerRegionCameraGpuTest, TheBoxLandsOnTheProjectedPixels)
{
    const std::string document = ReadPlayerData("cameras/region-camera.script");
    const std::string png = PlayToFrame(m_folder, "region", document, 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;

    // The frame has the project's shape, not a square.
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(ShellOutput("identify -format '%w %h' " + ShellQuote(png)).c_str(), "%d %d", &width, &height),
              2);
    // The top face spans x 0..2 and z -1..1; image right is +x, image up +z.
    const int left = RegionPixel(0.0f, 1.0f, width), right = RegionPixel(2.0f, 1.0f, width);
    const int top = height - 1 - RegionPixel(1.0f, 1.0f, height);
    const int bottom = height - 1 - RegionPixel(-1.0f, 1.0f, height);
    const int middle = height / 2;
    const struct {
        int x, y;
        bool box;
    } pixels[] = {
        {(left + right) / 2, middle, true},      {left + 1, top + 1, true},          {right - 1, bottom - 1, true},
        {left - 2, middle, false},               {right + 2, middle, false},         {(left + right) / 2, top - 2, false},
        {(left + right) / 2, bottom + 2, false}, {4, 4, false},
    };
    for (const auto& p : pixels) {
        const std::string colour = PngPixel(png, p.x, p.y);
        if (p.box)
            EXPECT_NE(colour, kRegionBackground) << p.x << "," << p.y;
        else
            EXPECT_EQ(colour, kRegionBackground) << p.x << "," << p.y;
    }

    // Nothing to frame: drawn all the same, with one warning.
    const std::string flat = ReplaceAll(document, "name=\"Bottom Right Y\" propertyType=\"1\" numChannels=\"1\" value=\"4\"",
                                        "name=\"Bottom Right Y\" propertyType=\"1\" numChannels=\"1\" value=\"-4\"");
    ASSERT_NE(flat, document);
    const std::string flatPng = PlayToFrame(m_folder, "flat", flat, 3, m_output);
    ASSERT_FALSE(flatPng.empty()) << m_output;
    EXPECT_NE(m_output.find("camera 'Overhead': degenerate projection"), std::string::npos) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
}

} // namespace
