// Played deferred documents: shadows and a transparent plane over the lit
// frame. A lamp up and behind the camera shines past a box (Debian's assimp
// test model box.obj, in the project archive) onto a wall, and the box's
// shadow falls on the wall below it. A second lamp, turned away from
// everything, casts no shadow map at all. A red image plane at half alpha
// ("Glass", hidden at alpha 0) covers the left of the frame. The lamp may
// project an image, red on its left half and green on its right.
//
// The layer has no ambient light, so the wall in the box's shadow is black,
// and where the lamp casts no shadow the same pixel shows the lit wall.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace TessTest;

namespace {

const std::string kBoxModel = "/usr/share/assimp/models/OBJ/box.obj";

struct Rgb {
    int r = -1, g = -1, b = -1;
};

Rgb Pixel(const std::string& png, int x, int y)
{
    Rgb c;
    std::sscanf(PngPixel(png, x, y).c_str(), "%d,%d,%d", &c.r, &c.g, &c.b);
    return c;
}

// Pixels of the 64 x 36 frame: the wall just below the box, in its shadow;
// the wall well below the shadow; the box's own face towards the lamp.
constexpr int kShadowX = 32, kShadowY = 20;
constexpr int kWallX = 32, kWallY = 30;
constexpr int kBoxX = 32, kBoxY = 12;

class PlayerShadowPeerGpuTest : public ::testing::TestWithParam<int> {
protected:
    // Plays the document with the lamp of the test's kind; the frame's path.
    void SetUp() override
    {
        const std::string path = m_folder.Disk("halves.png");
        RunCommand("convert -size 8x16 xc:red -size 8x16 xc:lime +append PNG32:" + ShellQuote(path));
        m_halves = ReadFile(path);
        ASSERT_GT(m_halves.size(), 8u) << "ImageMagick made no picture";
    }

    std::string Play(const std::string& name, bool lampShadows, bool awayShadows, float glassAlpha = 0.0f,
                     bool projection = false)
    {
        std::string document = ReadPlayerData("light-shadow.script");
        document = ReplaceAll(document, "@TYPE@", std::to_string(GetParam()));
        document = ReplaceAll(document, "@SHADOWS@", lampShadows ? "1" : "0");
        document = ReplaceAll(document, "@AWAYSHADOWS@", awayShadows ? "1" : "0");
        document = ReplaceAll(document, "@GLASSALPHA@", std::to_string(glassAlpha));
        document = ReplaceAll(document, "@PROJECTION@", projection ? "2" : "0");
        const std::string png = PlayFilesToFrame(
            m_folder, name + std::to_string(GetParam()),
            {{"Tessarine.script", document}, {"box.obj", ReadFile(kBoxModel)}, {"images/halves.png", m_halves}}, 3,
            m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
    std::string m_halves;
};

TEST_P(PlayerShadowPeerGpuTest, TheBoxShadowsTheWallBelowIt)
{
    const std::string shadowed = Play("shadowed", true, false);
    const std::string unshadowed = Play("unshadowed", false, false);
    ASSERT_FALSE(shadowed.empty()) << m_output;
    ASSERT_FALSE(unshadowed.empty()) << m_output;

    // Without a shadow the pixel below the box is lit as the wall further
    // down is; with it, none of the lamp's light reaches it.
    const Rgb open = Pixel(unshadowed, kShadowX, kShadowY);
    const Rgb wall = Pixel(unshadowed, kWallX, kWallY);
    EXPECT_GT(open.r, 150);
    EXPECT_NEAR(open.r, wall.r, 15);
    const Rgb dark = Pixel(shadowed, kShadowX, kShadowY);
    EXPECT_LE(dark.r, 3);
    EXPECT_LE(dark.g, 3);
    EXPECT_LE(dark.b, 3);

    // The lit wall and the box's face towards the lamp are the same either
    // way: the shadow takes light only where the box stands in its way.
    for (const auto& [x, y] : {std::pair{kWallX, kWallY}, std::pair{kBoxX, kBoxY}}) {
        const Rgb a = Pixel(shadowed, x, y), b = Pixel(unshadowed, x, y);
        EXPECT_GT(b.r, 150) << x << "," << y;
        EXPECT_NEAR(a.r, b.r, 3) << x << "," << y;
    }
}

TEST_P(PlayerShadowPeerGpuTest, ALampWithoutAShadowMapLeavesTheOtherLampsShadowAsItIs)
{
    // Both lamps are evaluated as one group of shadowed lights; the one
    // turned away finds no caster, takes no channel of the group's shadow
    // buffer, and the lamp after it must still read its own.
    const std::string alone = Play("alone", true, false);
    const std::string together = Play("together", true, true);
    ASSERT_FALSE(alone.empty()) << m_output;
    ASSERT_FALSE(together.empty()) << m_output;
    EXPECT_LE(Pixel(together, kShadowX, kShadowY).r, 3);
    EXPECT_GT(Pixel(together, kWallX, kWallY).r, 150);
    const std::string differing =
        ShellOutput("compare -metric AE " + ShellQuote(alone) + " " + ShellQuote(together) + " null: 2>&1");
    EXPECT_EQ(std::atoi(differing.c_str()), 0) << differing;
}

TEST_P(PlayerShadowPeerGpuTest, AHalfTransparentPlaneBlendsOverTheLitAndShadowedWall)
{
    const std::string plain = Play("plain", true, false);
    const std::string glass = Play("glass", true, false, 0.5f);
    ASSERT_FALSE(plain.empty()) << m_output;
    ASSERT_FALSE(glass.empty()) << m_output;
    // Under the plane: half the plane's red over half of what the deferred
    // frame shows there, both on the lit wall and in the box's shadow.
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{29, 20}}) {
        const Rgb under = Pixel(plain, x, y), over = Pixel(glass, x, y);
        EXPECT_NEAR(over.r, 128 + under.r / 2, 3) << x << "," << y;
        EXPECT_NEAR(over.g, under.g / 2, 3) << x << "," << y;
        EXPECT_NEAR(over.b, under.b / 2, 3) << x << "," << y;
    }
    EXPECT_LE(Pixel(plain, 29, 20).r, 3);
    // Beside the plane the frame is untouched.
    const Rgb beside = Pixel(glass, kWallX + 18, kWallY), before = Pixel(plain, kWallX + 18, kWallY);
    EXPECT_NEAR(beside.r, before.r, 1);
    EXPECT_NEAR(beside.g, before.g, 1);
}

TEST_P(PlayerShadowPeerGpuTest, TheLampProjectsItsImageOntoTheWall)
{
    if (GetParam() != 2) GTEST_SKIP() << "spot lights project images";
    const std::string white = Play("white", true, false);
    const std::string projected = Play("projected", true, false, 0.0f, true);
    ASSERT_FALSE(white.empty()) << m_output;
    ASSERT_FALSE(projected.empty()) << m_output;
    // The wall left of the lamp takes the image's red, right of it its
    // green; each channel as bright as the white lamp made it.
    const Rgb leftWhite = Pixel(white, 18, 26), rightWhite = Pixel(white, 46, 26);
    const Rgb left = Pixel(projected, 18, 26), right = Pixel(projected, 46, 26);
    EXPECT_GT(leftWhite.r, 150);
    EXPECT_GT(rightWhite.g, 150);
    EXPECT_NEAR(left.r, leftWhite.r, 8);
    EXPECT_LE(left.g, 3);
    EXPECT_LE(left.b, 3);
    EXPECT_NEAR(right.g, rightWhite.g, 8);
    EXPECT_LE(right.r, 3);
    EXPECT_LE(right.b, 3);
    // The shadow stays dark.
    EXPECT_LE(Pixel(projected, kShadowX, kShadowY).r, 3);
}

INSTANTIATE_TEST_SUITE_P(Lamps, PlayerShadowPeerGpuTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& kind) {
                             return kind.param == 2 ? "Spot" : "Omni";
                         });

} // namespace
