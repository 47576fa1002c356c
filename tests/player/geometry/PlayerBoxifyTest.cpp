// Boxified geometry in a played document (geometry/boxify.script): an
// object node of the assimp box model feeds a "Convert Geometry To Boxes"
// node whose unlit green material draws the cubes. Seen from the -Z side
// (the default), the cubes on the box's near face fill the rectangle the
// box itself fills, in green only; bad values (a side outside the list, a
// negative block size) load and play without an error.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace TessTest;

namespace {

struct BoxifyCoverage {
    int count = 0, foreign = 0;
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
};

class PlayerBoxifyPeerGpuTest : public ::testing::Test {
protected:
    BoxifyCoverage Play(const std::string& name, const char* sourceVisible, const char* boxesVisible,
                        const char* axis, const char* blockSize)
    {
        std::string document = ReadPlayerData("geometry/boxify.script");
        document = ReplaceAll(document, "SOURCE_VISIBLE", sourceVisible);
        document = ReplaceAll(document, "BOXES_VISIBLE", boxesVisible);
        document = ReplaceAll(document, "AXIS", axis);
        document = ReplaceAll(document, "BLOCK_SIZE", blockSize);
        std::string output;
        const std::string png = PlayFilesToFrame(
            m_folder, name,
            {{"Tessarine.script", document}, {"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}}, 3,
            output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const Rgb background{255, 0, 255}, green{0, 255, 0};
        BoxifyCoverage c;
        for (const FramePixel& p : ReadFramePixels(png)) {
            if (RgbNear(p.colour, background, 2)) continue;
            ++c.count;
            if (!RgbNear(p.colour, green, 40)) ++c.foreign;
            c.minX = std::min(c.minX, p.x), c.maxX = std::max(c.maxX, p.x);
            c.minY = std::min(c.minY, p.y), c.maxY = std::max(c.maxY, p.y);
        }
        return c;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerBoxifyPeerGpuTest, CubesFillTheBoxsRectangleInGreen)
{
    const BoxifyCoverage box = Play("source", "1", "0", "4", "1");
    const BoxifyCoverage cubes = Play("cubes", "0", "1", "4", "1");
    ASSERT_GT(box.count, 100);
    EXPECT_EQ(cubes.foreign, 0);
    EXPECT_NEAR(cubes.minX, box.minX, 1);
    EXPECT_NEAR(cubes.maxX, box.maxX, 1);
    EXPECT_NEAR(cubes.minY, box.minY, 1);
    EXPECT_NEAR(cubes.maxY, box.maxY, 1);
    EXPECT_NEAR(cubes.count, box.count, box.count / 10);

    // A side outside the list captures from the box's centre: only its far
    // half shows, as cubes.
    const BoxifyCoverage bad = Play("bad", "0", "1", "9", "-3");
    EXPECT_GT(bad.count, 0);
    EXPECT_EQ(bad.foreign, 0);
}

} // namespace
