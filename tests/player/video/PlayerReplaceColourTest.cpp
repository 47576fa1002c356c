// A picture read from the disk by "Image File Loader", keyed by "Replace
// Colour" and drawn over the frame by "Video Output Renderer": the key's
// colour is replaced where the picture shows it and nowhere else, and the
// mask-only output shows the key as black on white.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerReplaceColourPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerReplaceColourPeerGpuTest, TheKeyColourOfAPictureFromDiskIsReplacedOnTheWayToTheOutput)
{
    // 16 x 16 quadrants: red | green over blue | white.
    const std::string picture = m_folder.Disk("quadrants.png");
    ASSERT_EQ(RunCommand("convert -size 8x8 xc:red -size 8x8 xc:lime +append \\( -size 8x8 xc:blue -size 8x8 "
                         "xc:white +append \\) -append PNG32:"
                         + ShellQuote(picture)),
              0);
    const std::string document =
            ReplaceAll(ReadPlayerData("video/image-file-replace-colour.script"), "PICTURE_PATH", picture);
    struct Case {
        const char* name;
        const char* settings;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
            // Green becomes magenta; the other colours lie far beyond the key's
            // reach (0.05) and keep their own.
            {"replaced", "", {255, 0, 0}, {255, 0, 255}, {0, 0, 255}, {255, 255, 255}},
            {"mask",
             "<PRP name=\"Output Mask Only\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>",
             {255, 255, 255},
             {0, 0, 0},
             {255, 255, 255},
             {255, 255, 255}},
    };
    for (const Case& c : cases) {
        const std::string png =
                PlayToFrame(m_folder, c.name, Replace(document, "REPLACE_SETTINGS", c.settings), 3, m_output);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        ExpectRgbNear(PixelRgb(png, 12, 12), c.topLeft, 3, std::string(c.name) + " top left");
        ExpectRgbNear(PixelRgb(png, 52, 12), c.topRight, 3, std::string(c.name) + " top right");
        ExpectRgbNear(PixelRgb(png, 12, 52), c.bottomLeft, 3, std::string(c.name) + " bottom left");
        ExpectRgbNear(PixelRgb(png, 52, 52), c.bottomRight, 3, std::string(c.name) + " bottom right");
    }
}

} // namespace
