// A "Water 2D Heightfield" played by the program, its plane turned to face
// the camera over a green background, its colour image a dark red left half
// and a dark blue right half. With nothing pressing on the interaction grid
// the water is calm: the image shows undistorted (the two halves side by
// side, split down the middle), twice as bright under the water's light and
// scaled by the "Colour" property.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace TessTest;

namespace {

class PlayerWaterHeightfieldPeerGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = m_folder.Disk("water.png");
        RunCommand("convert -size 2x2 xc:'rgb(102,0,0)' -size 2x2 xc:'rgb(0,0,102)' +append PNG32:" +
                   ShellQuote(path));
        std::ifstream in(path, std::ios::binary);
        m_picture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(m_picture.empty());
    }

    PlayedFrame Play(const std::string& name, const std::string& colour)
    {
        const std::string document = ReplaceAll(ReadPlayerData("water-heightfield.script"), "@COLOUR@", colour);
        const std::string png =
            PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"images/water.png", m_picture}}, 3,
                             m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return ReadPlayedFrame(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_picture;
    std::string m_output;
};

TEST_F(PlayerWaterHeightfieldPeerGpuTest, CalmWaterShowsItsImageUndistorted)
{
    const PlayedFrame full = Play("water-full", "1,1,1,1");
    const PlayedFrame half = Play("water-half", "0.5,1,0.5,1");
    ASSERT_EQ(full.width, 64);
    ASSERT_EQ(half.width, 64);
    const Rgb background{0, 128, 0};
    ExpectRgbNear(full.At(1, 1), background, 2, "the corner is background");
    // 102 x 2 x (1 + 0.8 x 0.13^2) of the calm surface's light.
    const int lit = 207;
    int red = 0, blue = 0, other = 0;
    for (int y = 0; y < full.height; ++y)
        for (int x = 0; x < 64; ++x) {
            const Rgb c = full.At(x, y);
            if (RgbNear(c, background, 2)) continue;
            if (RgbNear(c, {lit, 0, 0}, 4)) {
                ++red;
                EXPECT_LT(x, 32) << "red on the left at " << x << "," << y;
            } else if (RgbNear(c, {0, 0, lit}, 4)) {
                ++blue;
                EXPECT_GE(x, 32) << "blue on the right at " << x << "," << y;
            } else {
                ++other;
                EXPECT_NEAR(x, 31.5, 4) << "only the middle columns blend the halves, at " << x << "," << y;
            }
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 100);
    EXPECT_GT(other, 0);
    // The colour scales the lit image.
    ExpectRgbNear(half.At(25, full.height / 2), {lit / 2, 0, 0}, 4, "left half at half red");
    ExpectRgbNear(half.At(38, full.height / 2), {0, 0, lit / 2}, 4, "right half at half blue");
}

} // namespace
