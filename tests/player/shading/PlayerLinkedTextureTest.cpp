// A material's pictures as the program plays them from an archive with the
// picture (made by ImageMagick). A texture slot linked to an image plane:
// the box the material shades shows the plane's picture (the plane itself
// stands far outside the view); without the link the box keeps the
// material's white. The material's own "Colour Texture" naming an image
// resource: the box shows the picture, tinted by the material's colour;
// without it the box shows the colour alone.
#include "PlayerTestSupport.h"

#include "support/Command.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

using namespace TessTest;

namespace {

class PlayerLinkedTexturePeerGpuTest : public ::testing::Test {
protected:
    struct Case {
        const char* name;
        const std::string* document;
        Rgb centre;
    };

    // An 8 x 8 picture of rgb(200, 40, 120).
    std::string MakePicture()
    {
        const std::string path = m_folder.Disk("picture.png");
        RunCommand("convert -size 8x8 'xc:rgb(200,40,120)' PNG32:" + ShellQuote(path));
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Plays each document with the picture as "images/quadrants.png" and
    // checks the frame's centre and background.
    void ExpectCentres(const std::vector<Case>& cases)
    {
        const std::string picture = MakePicture();
        ASSERT_GT(picture.size(), 8u) << "ImageMagick made no picture";
        for (const Case& c : cases) {
            const std::string png = PlayFilesToFrame(
                m_folder, c.name, {{"Tessarine.script", *c.document}, {"images/quadrants.png", picture}}, 3, m_output);
            ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
            EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << c.name << "\n" << m_output;
            ExpectRgbNear(PixelRgb(png, 32, 18), c.centre, 1, std::string(c.name) + " centre");
            ExpectRgbNear(PixelRgb(png, 1, 1), Rgb{51, 102, 204}, 1, std::string(c.name) + " background");
        }
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerLinkedTexturePeerGpuTest, ABoxShowsThePictureOfTheImagePlaneItsMaterialLinks)
{
    const std::string document = ReadPlayerData("material-image-plane.script");
    const std::string link = "<InputLink guid=\"3c5d7e9f-1a2b-4c3d-8e4f-5a6b7c8d9e02\" inputName=\"Colour Texture\"/>";
    ASSERT_NE(document.find(link), std::string::npos);
    const std::string unlinked = Replace(document, link, "");
    ExpectCentres({
        {"linked", &document, {200, 40, 120}},
        {"unlinked", &unlinked, {255, 255, 255}},
    });
}

TEST_F(PlayerLinkedTexturePeerGpuTest, ABoxShowsThePictureItsMaterialNamesAsColourTexture)
{
    const std::string document = ReadPlayerData("material-texture.script");
    const std::string texture = "<PRP name=\"Colour Texture\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>";
    const std::string white = "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"1,1,1,1\"/>";
    ASSERT_NE(document.find(texture), std::string::npos);
    ASSERT_NE(document.find(white), std::string::npos);
    const std::string without = Replace(document, texture, "");
    const std::string tinted = Replace(document, white, Replace(white, "1,1,1,1", "0.5,1,0,1"));
    const std::string tintedWithout = Replace(tinted, texture, "");
    ExpectCentres({
        {"picture", &document, {200, 40, 120}},
        {"no picture", &without, {255, 255, 255}},
        {"tinted picture", &tinted, {100, 40, 0}},
        {"tint alone", &tintedWithout, {128, 255, 0}},
    });
}

// A one-channel (grey) PNG reads grey, not red: on the box its material
// shades, and on the image plane itself, moved into view.
TEST_F(PlayerLinkedTexturePeerGpuTest, AGreyPictureReadsGreyOnTheMaterialAndOnTheImagePlane)
{
    const std::string path = m_folder.Disk("grey.png");
    RunCommand("convert -size 8x8 'xc:gray(47%)' -depth 8 -define png:color-type=0 " + ShellQuote(path));
    ASSERT_NE(Capture("identify -format '%[channels]' " + ShellQuote(path)).find("gray"), std::string::npos)
        << "ImageMagick made no one-channel picture";
    std::ifstream in(path, std::ios::binary);
    const std::string picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string document = ReadPlayerData("material-image-plane.script");
    const std::string away = "<PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\"100\"/>";
    ASSERT_NE(document.find(away), std::string::npos);
    const std::string plane = Replace(Replace(document, away, ""), "<InputLink guid=\"3c5d7e9f-1a2b-4c3d-8e4f-5a6b7c8d9e02\" inputName=\"Colour Texture\"/>", "");
    const struct {
        const char* name;
        const std::string* document;
    } cases[] = {{"material", &document}, {"image plane", &plane}};
    for (const auto& c : cases) {
        const std::string png = PlayFilesToFrame(
            m_folder, c.name, {{"Tessarine.script", *c.document}, {"images/quadrants.png", picture}}, 3, m_output);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << c.name << "\n" << m_output;
        const Rgb centre = PixelRgb(png, 32, 18);
        EXPECT_NEAR(centre.r, centre.g, 1) << c.name;
        EXPECT_NEAR(centre.g, centre.b, 1) << c.name;
        EXPECT_GT(centre.r, 60) << c.name;
    }
}

} // namespace
