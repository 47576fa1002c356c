// Stereo video nodes in a played document: a side-by-side pair read from
// the disk (the right view the left one moved right by a known number of
// pixels) goes through "Stereo Image Rectification" and "Depth From Stereo
// Pair", whose output the output renderer draws over the frame.
#include "PlayerPictureChain.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerStereoDepthPeerGpuTest : public ::testing::Test {
protected:
    // The pair: 64 x 32 of smooth random texture each side, the right view
    // rolled right by the shift, written by ImageMagick.
    std::string WritePair(int shift)
    {
        const std::string path = m_folder.Disk("pair.png");
        const std::string left = m_folder.Disk("left.png");
        EXPECT_EQ(RunCommand("convert -seed 11 -size 64x32 xc: +noise Random -blur 0x1 -channel RGB -normalize "
                             "PNG24:" + ShellQuote(left)),
                  0);
        EXPECT_EQ(RunCommand("convert " + ShellQuote(left) + " \\( " + ShellQuote(left) + " -roll +" +
                             std::to_string(shift) + "+0 \\) +append PNG32:" + ShellQuote(path)),
                  0);
        return path;
    }

    std::string Play(const std::string& name, const std::string& picture, const std::string& rectification,
                     const std::string& depth)
    {
        return PlayPictureChain(m_folder, name, picture, {"392D7CC8-13C2-434A-AC75-CB0E5F615964", rectification},
                                {"160F2366-A5F0-45AE-989F-EF85DA671DB0", depth}, m_output);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerStereoDepthPeerGpuTest, AShiftedPairGivesItsDisparityAndTheMaskOfItsDepthWindow)
{
    // 128 pixels wide with "Max Separation" 0.1: one candidate is 0.8 pixel,
    // so a shift of 8 pixels is about candidate 10 of 16 (grey 160).
    const std::string pair = WritePair(8);
    const std::string disparity = Play("disparity", pair, "", "");
    ASSERT_FALSE(disparity.empty());
    const Rgb centre = PixelRgb(disparity, 32, 32);
    EXPECT_GE(centre.r, 135) << centre;
    EXPECT_LE(centre.r, 185) << centre;
    EXPECT_NEAR(centre.g, centre.r, 1);

    // Both eyes inside 0.45..0.85: white; a window nearer than the scene: black.
    const std::string inside = Play("inside", pair, NumberSetting("Show Lineup", "0"),
                                    NumberSetting("Output Mask", "1") + NumberSetting("Near Clip", "0.45") +
                                            NumberSetting("Far Clip", "0.85"));
    ASSERT_FALSE(inside.empty());
    ExpectRgbNear(PixelRgb(inside, 32, 32), {255, 255, 255}, 2, "mask inside the window");
    const std::string outside =
            Play("outside", pair, "", NumberSetting("Output Mask", "1") + NumberSetting("Far Clip", "0.3"));
    ASSERT_FALSE(outside.empty());
    ExpectRgbNear(PixelRgb(outside, 32, 32), {0, 0, 0}, 2, "mask outside the window");
}

} // namespace
