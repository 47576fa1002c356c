// Combined geometry in a played document (geometry/combine.script): two
// object nodes of the assimp box model (rotated, at x = -1.5 and, scaled
// 0.6, at x = 1.5), hidden themselves, feed a "Combine Geometry" node whose
// unlit red material draws the merged copy. The frame, read by
// ImageMagick, holds two red shapes centred on the CPU projections of the
// boxes, the right one about 0.6 squared the size of the left, and no red
// anywhere else; with the combine node's "Visible" at 0 no red is left,
// and with its "Lines Visible" up the blue edges of both boxes show
// without the surface.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

class PlayerCombineGeometryPeerGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const char* combineVisible, const char* linesVisible = "0")
    {
        std::string document = ReadPlayerData("geometry/combine.script");
        document = ReplaceAll(document, "SOURCE_VISIBLE", "0");
        document = ReplaceAll(document, "COMBINE_VISIBLE", combineVisible);
        document = ReplaceAll(document, "LINES_VISIBLE", linesVisible);
        std::string output;
        const std::string png = PlayFilesToFrame(
            m_folder, name,
            {{"Tessarine.script", document}, {"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}}, 3,
            output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        return ReadPlayedFrame(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerCombineGeometryPeerGpuTest, BothSourcesAreDrawnWhereTheyStandAndVisibleHidesThem)
{
    const PlayedFrame frame = Play("combine", "1");
    ASSERT_GT(frame.width, 0);
    const float w = float(frame.width), h = float(frame.height);
    const float aspect = w / h;
    auto projectX = [&](float x) { return (x * 3.2f / (10.0f * aspect) + 1.0f) * 0.5f * w; };
    const float centres[2] = {projectX(-1.5f), projectX(1.5f)};
    const float centreY = 0.5f * h;
    const Rgb red{255, 0, 0};
    int count[2] = {0, 0};
    float sumX[2] = {0, 0}, sumY[2] = {0, 0};
    for (const FramePixel& p : frame.pixels) {
        if (!RgbNear(p.colour, red, 40)) continue;
        const float x = float(p.x) + 0.5f, y = float(p.y) + 0.5f;
        const int side = std::fabs(x - centres[0]) < std::fabs(x - centres[1]) ? 0 : 1;
        ++count[side];
        sumX[side] += x;
        sumY[side] += y;
        EXPECT_LE(std::hypot(x - centres[side], y - centreY), 7.0f) << "red pixel (" << p.x << ", " << p.y << ")";
    }
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        ASSERT_GT(count[side], 0);
        EXPECT_NEAR(sumX[side] / float(count[side]), centres[side], 1.0f);
        EXPECT_NEAR(sumY[side] / float(count[side]), centreY, 1.0f);
    }
    const float ratio = float(count[1]) / float(count[0]);
    EXPECT_GT(ratio, 0.2f);
    EXPECT_LT(ratio, 0.55f);

    const PlayedFrame hidden = Play("combine-hidden", "0");
    ASSERT_GT(hidden.width, 0);
    for (const FramePixel& p : hidden.pixels)
        EXPECT_FALSE(RgbNear(p.colour, red, 40)) << "pixel (" << p.x << ", " << p.y << ")";

    // The edges alone, around both boxes.
    const PlayedFrame edges = Play("combine-edges", "0", "1");
    ASSERT_GT(edges.width, 0);
    const Rgb blue{0, 0, 255};
    int lines[2] = {0, 0};
    for (const FramePixel& p : edges.pixels) {
        EXPECT_FALSE(RgbNear(p.colour, red, 40)) << "pixel (" << p.x << ", " << p.y << ")";
        if (!RgbNear(p.colour, blue, 40)) continue;
        const float x = float(p.x) + 0.5f, y = float(p.y) + 0.5f;
        const int side = std::fabs(x - centres[0]) < std::fabs(x - centres[1]) ? 0 : 1;
        ++lines[side];
        EXPECT_LE(std::hypot(x - centres[side], y - centreY), 7.0f) << "blue pixel (" << p.x << ", " << p.y << ")";
    }
    EXPECT_GT(lines[0], 4);
    EXPECT_GT(lines[1], 4);
}

} // namespace
