// A material's texture slot linked to an image plane: the box the material
// shades shows the plane's picture, played by the program from an archive
// with the picture (made by ImageMagick). The plane itself stands far
// outside the view. Without the link the box keeps the material's white.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace TessTest;

namespace {

class PlayerLinkedTexturePeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerLinkedTexturePeerGpuTest, ABoxShowsThePictureOfTheImagePlaneItsMaterialLinks)
{
    const std::string path = m_folder.Disk("picture.png");
    RunCommand("convert -size 8x8 'xc:rgb(200,40,120)' PNG32:" + ShellQuote(path));
    std::ifstream in(path, std::ios::binary);
    const std::string picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(picture.size(), 8u) << "ImageMagick made no picture";

    const std::string document = ReadPlayerData("material-image-plane.script");
    const std::string link = "<InputLink guid=\"3c5d7e9f-1a2b-4c3d-8e4f-5a6b7c8d9e02\" inputName=\"Colour Texture\"/>";
    ASSERT_NE(document.find(link), std::string::npos);
    const std::string unlinked = Replace(document, link, "");
    struct Case {
        const char* name;
        const std::string* document;
        Rgb centre;
    } cases[] = {
        {"linked", &document, {200, 40, 120}},
        {"unlinked", &unlinked, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        const std::string png = PlayFilesToFrame(
            m_folder, c.name, {{"Tessarine.script", *c.document}, {"images/quadrants.png", picture}}, 3, m_output);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << c.name << "\n" << m_output;
        ExpectRgbNear(PixelRgb(png, 32, 18), c.centre, 1, std::string(c.name) + " centre");
        ExpectRgbNear(PixelRgb(png, 1, 1), Rgb{51, 102, 204}, 1, std::string(c.name) + " background");
    }
}

} // namespace
