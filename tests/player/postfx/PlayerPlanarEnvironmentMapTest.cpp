// "Planar Environment Map" played by the program: a black metal floor with
// environment mapping reflects a picture (lime on the left, red on the
// right, made by ImageMagick inside the archive) standing on a plane behind
// the box, facing away from the camera. Scaled up the picture covers what
// the floor sees; scaled down, the rays of the floor nearest the camera
// pass above it and show it tiled ("Repeat") or black ("Border With
// Black").
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace TessTest;

namespace {

class PlayerPlanarEnvironmentMapGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = m_folder.Disk("plane.png");
        RunCommand("convert -size 32x32 xc:lime -size 32x32 xc:red +append PNG32:" + ShellQuote(path));
        m_picture = ReadFile(path);
        ASSERT_GT(m_picture.size(), 8u) << "ImageMagick made no picture";
    }

    std::string Play(const std::string& name, const char* scale, const char* wrap, bool withNode = true)
    {
        std::string document = ReadPlayerData("postfx3d/planar-envmap-floor.script");
        document = ReplaceAll(ReplaceAll(document, "@SCALE@", scale), "@WRAP@", wrap);
        if (!withNode) document = Replace(document, "\t\t\t\t<ChildLink guid=\"3c5e7a91-4d2b-4e6f-9a8b-7c6d5e4f0008\"/>\n", "");
        std::string output;
        const std::string png = PlayFilesToFrame(
            m_folder, name, {{"Tessarine.script", document}, {"images/plane.png", m_picture}}, 3, output);
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("Warning"), std::string::npos) << output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_picture;
};

TEST_F(PlayerPlanarEnvironmentMapGpuTest, TheFloorReflectsThePictureOnThePlane)
{
    const std::string wide = Play("planar-wide", "300", "0"), plain = Play("planar-none", "300", "0", false);
    ASSERT_FALSE(wide.empty());
    ASSERT_FALSE(plain.empty());
    // A metal at a grazing angle: the Fresnel term is nearly 1.
    ExpectRgbNear(PixelRgb(wide, 4, 33), {0, 243, 0}, 8, "the floor on the left");
    ExpectRgbNear(PixelRgb(wide, 58, 33), {243, 0, 0}, 8, "the floor on the right");
    ExpectRgbNear(PixelRgb(plain, 4, 33), {0, 0, 0}, 2, "the floor without the node");
}

TEST_F(PlayerPlanarEnvironmentMapGpuTest, OutsideThePictureRepeatTilesAndBorderIsBlack)
{
    // A small picture: the floor nearest the camera sends its rays past the
    // picture's top edge (the bottom row), the row above still meets it.
    const std::string repeat = Play("planar-repeat", "0.8", "0"), border = Play("planar-border", "0.8", "2");
    ASSERT_FALSE(repeat.empty());
    ASSERT_FALSE(border.empty());
    for (const int x : {28, 36}) {
        const std::string where = "x " + std::to_string(x);
        const Rgb inside = PixelRgb(border, x, 34), tiled = PixelRgb(repeat, x, 35), black = PixelRgb(border, x, 35);
        EXPECT_GT(std::max(inside.r, inside.g), 200) << "border inside the picture at " << where;
        EXPECT_GT(std::max(tiled.r, tiled.g), 200) << "repeat outside the picture at " << where;
        ExpectRgbNear(black, {0, 0, 0}, 3, "border outside the picture at " + where);
    }
}

} // namespace
