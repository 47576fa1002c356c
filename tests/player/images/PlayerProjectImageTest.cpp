// The projected image in a played project: a checker of four coloured
// quarters (red, lime / blue, white) projected with parallel rays onto the
// front of a box (its face at Z = -1, the camera at Z = -3 looking down +Z)
// through a projector scaled to ±0.8, cropped to its square. The quarters
// are found where the CPU puts them (the picture's top at the projector's
// +Y); the box beyond the square and the background keep their colours.
// "Blend Function" 12, beyond the table, plays as its last entry (a blend
// by the picture's alpha).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

using namespace TessTest;

namespace {

class PlayerProjectImagePeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

std::string ProjectorChecker(const TempFolder& folder)
{
    const std::string path = folder.Disk("checker.png");
    RunCommand("convert -size 16x16 xc:red -size 16x16 xc:lime +append \\( -size 16x16 xc:blue -size 16x16 "
               "xc:white +append \\) -append PNG32:" + ShellQuote(path));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pixel of a point (x, y) on the box's front face, 2 units ahead of
// the camera with its default zoom of 3.2.
std::array<int, 2> ProjectorPixelOf(int width, int height, float x, float y)
{
    constexpr float kProjectorZoom = 3.2f, kProjectorDepth = 2.0f;
    const float aspect = float(width) / float(height);
    return {int((x * kProjectorZoom / (kProjectorDepth * aspect) + 1.0f) * 0.5f * float(width)),
            int((1.0f - y * kProjectorZoom / kProjectorDepth) * 0.5f * float(height))};
}

TEST_F(PlayerProjectImagePeerGpuTest, ACheckerLandsOnTheBoxWhereTheProjectorsSquareMeetsIt)
{
    const std::string checker = ProjectorChecker(m_folder);
    ASSERT_GT(checker.size(), 8u) << "ImageMagick made no picture";
    const std::string document = ReplaceAll(ReadPlayerData("images/project-checker-box.script"), "@BLEND@", "12");
    const std::string png = PlayFilesToFrame(m_folder, "projector",
                                             {{"Tessarine.script", document}, {"images/checker.png", checker}}, 3,
                                             m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    int width = 0, height = 0;
    std::sscanf(ShellOutput("identify -format '%w %h' " + ShellQuote(png)).c_str(), "%d %d", &width, &height);
    ASSERT_GT(height, 0);

    auto at = [&](float x, float y) {
        const std::array<int, 2> p = ProjectorPixelOf(width, height, x, y);
        return PixelRgb(png, p[0], p[1]);
    };
    // Laid over the box's lit picture, each quarter keeps its hue.
    const Rgb red = at(-0.4f, 0.4f), lime = at(0.4f, 0.4f), blue = at(-0.4f, -0.4f), white = at(0.4f, -0.4f);
    EXPECT_TRUE(red.r > 100 && red.g < red.r / 3 && red.b < red.r / 3) << "top left " << red;
    EXPECT_TRUE(lime.g > 100 && lime.r < lime.g / 3 && lime.b < lime.g / 3) << "top right " << lime;
    EXPECT_TRUE(blue.b > 100 && blue.r < blue.b / 3 && blue.g < blue.b / 3) << "bottom left " << blue;
    EXPECT_TRUE(white.r > 100 && std::abs(white.r - white.b) < 20 && std::abs(white.r - white.g) < 20)
        << "bottom right " << white;
    // Beyond the square the box shows its own grey, darker than the white.
    const Rgb box = at(0.9f, 0.0f);
    EXPECT_TRUE(std::abs(box.r - box.b) < 20 && std::abs(box.r - box.g) < 20 && box.r < white.r - 20)
        << "box " << box << " white " << white;
    // The background is never drawn.
    ExpectRgbNear(PixelRgb(png, 0, height / 2), Rgb{51, 102, 204}, 2, "background");
}

} // namespace
