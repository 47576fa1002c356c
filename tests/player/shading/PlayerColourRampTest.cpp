// Colour ramps and the 2D image as the program plays them from an archive
// with pictures made by ImageMagick. A box whose material's "Colour
// Texture" links a three-colour ramp shows red, green and blue from its left
// to its right; an image plane whose picture input links an image ramp
// shows the ramp's picture instead of its own; a "2D Image" puts its
// picture straight into the top-right quarter of the frame, tinted,
// cropped, blended, masked by an alpha image, read through a UV-remap image
// or recoloured by a linked ramp.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

const Rgb kBackground{51, 102, 204};

std::string Prp(const std::string& name, const std::string& value, int channels = 1)
{
    return "<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>";
}

class PlayerColourRampPeerGpuTest : public ::testing::Test {
protected:
    // A picture made by ImageMagick from the arguments, as PNG bytes.
    std::string Picture(const std::string& name, const std::string& arguments)
    {
        return MagickPicture(m_folder, name, arguments);
    }

    std::string Play(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files)
    {
        const std::string png = PlayFilesToFrame(m_folder, name, files, 3, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        return png;
    }

    struct Probe {
        int x, y;
        Rgb colour;
    };
    void ExpectPixels(const std::string& name, const std::string& png, const std::vector<Probe>& probes,
                      int tolerance)
    {
        for (const Probe& p : probes)
            ExpectRgbNear(PixelRgb(png, p.x, p.y), p.colour, tolerance,
                          name + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerColourRampPeerGpuTest, ABoxShowsTheColoursOfTheRampItsMaterialLinks)
{
    const std::string document = ReadPlayerData("material-colour-ramp.script");
    const std::string link = "<InputLink guid=\"3c5d7e9f-1a2b-4c3d-8e4f-5a6b7c8d9e02\" inputName=\"Colour Texture\"/>";
    const std::string count = Prp("Num Control Points", "3");
    ASSERT_NE(document.find(link), std::string::npos);
    ASSERT_NE(document.find(count), std::string::npos);
    // The face spans x = 16 to 48 on row 18: its left end, middle and right end.
    const struct {
        const char* name;
        std::string document;
        Rgb left, middle, right;
    } cases[] = {
        {"three", document, {245, 9, 0}, {0, 254, 0}, {0, 3, 251}},
        // Colours beyond the count leave the ramp, whatever the document
        // still stores for them.
        {"one", Replace(document, count, Prp("Num Control Points", "1")), {255, 0, 0}, {255, 0, 0}, {255, 0, 0}},
        {"unlinked", Replace(document, link, ""), {255, 255, 255}, {255, 255, 255}, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        const std::string png = Play(c.name, {{"Tessarine.script", c.document}});
        ExpectPixels(c.name, png, {{17, 18, c.left}, {32, 18, c.middle}, {47, 18, c.right}, {4, 18, kBackground}}, 12);
    }
}

TEST_F(PlayerColourRampPeerGpuTest, AnImagePlaneShowsThePictureOfTheImageRampItsPictureInputLinks)
{
    const std::string document = ReadPlayerData("image-plane-ramp.script");
    const std::string link = "<InputLink guid=\"7e3a2b5c-9f4d-4a83-bc2a-3d4e5f607185\" inputName=\"Video Node\"/>";
    ASSERT_NE(document.find(link), std::string::npos);
    const std::string own = Picture("own", "-size 32x32 xc:red");
    const std::string ramp = Picture("ramp", "-size 16x32 xc:yellow -size 16x32 xc:cyan +append");
    const std::vector<std::pair<std::string, std::string>> pictures = {{"images/quadrants.png", own},
                                                                       {"images/ramp.png", ramp}};
    auto files = [&](const std::string& script) {
        std::vector<std::pair<std::string, std::string>> all = pictures;
        all.emplace_back("Tessarine.script", script);
        return all;
    };
    ExpectPixels("linked", Play("linked", files(document)),
                 {{26, 18, {255, 255, 0}}, {38, 18, {0, 255, 255}}, {32, 2, kBackground}}, 2);
    ExpectPixels("unlinked", Play("unlinked", files(Replace(document, link, ""))),
                 {{26, 18, {255, 0, 0}}, {38, 18, {255, 0, 0}}, {32, 2, kBackground}}, 2);
}

TEST_F(PlayerColourRampPeerGpuTest, A2DImageDrawsItsPictureInScreenSpace)
{
    const std::string document = ReadPlayerData("image-2d.script");
    const std::string image = "<PRP name=\"Image\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>";
    const std::string endOfAttributes = image + "\n\t\t\t\t\t</GRP>";
    ASSERT_NE(document.find(endOfAttributes), std::string::npos);
    auto with = [&](const std::string& properties, const std::string& group = "") {
        const std::string more = group.empty() ? properties : "</GRP><GRP name=\"" + group + "\">" + properties;
        return Replace(document, endOfAttributes, image + more + "\n\t\t\t\t\t</GRP>");
    };
    // A one-colour ramp linked to "Colour Correction" replaces the colour.
    const std::string ramp =
        "<Effect classId=\"12CAAF8C-85F7-4ecc-904A-5DCF7821DBD7\" name=\"Tint\" "
        "guid=\"7e3a2b5c-9f4d-4a83-bc2a-3d4e5f607190\" rect=\"160 40 290 62\"><Time><Segment start=\"0\" "
        "end=\"1000\"/></Time><PropertyManager><GRP name=\"Attributes\">" +
        Prp("Num Control Points", "1") + "</GRP><GRP name=\"Colours\">" + Prp("Colour 0", "1,0.5,0,1", 4) +
        "</GRP></PropertyManager></Effect>\n\t\t</Layer>";
    const std::string recoloured =
        Replace(Replace(document, "\t\t</Layer>", ramp), "<PropertyManager>\n\t\t\t\t\t<GRP name=\"Transform\">",
                "<InputLinks><InputLink guid=\"7e3a2b5c-9f4d-4a83-bc2a-3d4e5f607190\" inputName=\"Colour "
                "Correction\"/></InputLinks><PropertyManager>\n\t\t\t\t\t<GRP name=\"Transform\">");
    ASSERT_NE(recoloured.find("Colour Correction"), std::string::npos);
    // A second picture, rgb(64, 128, 0), as alpha image or as UV-remap image:
    // a quarter of the alpha, or every pixel read at (0.25, 0.5).
    const std::string oneResource = "<ResourceManager numResources=\"1\">";
    ASSERT_NE(document.find(oneResource), std::string::npos);
    const std::string mask =
        "<Resource id=\"2\" classId=\"8EF34C74-3114-42db-B535-9D071B2EC65E\"><PropertyManager><GRP name=\"\" "
        "expand=\"0\"><PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" "
        "value=\"images\\mask.png\"/></GRP></PropertyManager></Resource>\n\t</ResourceManager>";
    auto withMask = [&](const std::string& properties) {
        return Replace(Replace(with(properties), oneResource, "<ResourceManager numResources=\"2\">"),
                       "\t</ResourceManager>", mask);
    };
    auto maskAs = [](const char* name) {
        return std::string("<PRP name=\"") + name + "\" propertyType=\"2\" numChannels=\"1\" value=\"2\"/>";
    };
    const Rgb red{255, 0, 0}, green{0, 255, 0};
    // The picture fills x 32 to 63 and y 0 to 17 of the 64 x 36 frame: its
    // red half, its green half, and the background left of and below it.
    const struct {
        const char* name;
        std::string document;
        Rgb left, right;
    } cases[] = {
        {"picture", document, red, green},
        {"tinted", with(Prp("Colour", "0.5,1,0,1", 4)), {128, 0, 0}, {0, 255, 0}},
        {"no picture", Replace(with(Prp("Colour", "0.5,1,0,1", 4)), image, ""), {128, 255, 0}, {128, 255, 0}},
        {"half alpha", with(Prp("Alpha", "0.5")), {153, 51, 102}, {25, 178, 102}},
        {"cropped", with(Prp("Crop Left", "0.5"), "Crop"), kBackground, green},
        {"ramp", recoloured, red, {0, 128, 0}},
        {"alpha image", withMask(maskAs("Alpha Image")), {102, 76, 153}, {38, 140, 153}},
        {"remapped", withMask(maskAs("UV Remap Image")), red, red},
        {"remapped, filtered", withMask(maskAs("UV Remap Image") + Prp("UV Remap Filtering", "1")), red, red},
    };
    const std::string picture = Picture("halves", "-size 16x32 xc:red -size 16x32 xc:lime +append");
    const std::string maskPicture = Picture("mask", "-size 8x8 'xc:rgb(64,128,0)'");
    for (const auto& c : cases) {
        const std::string png = Play(c.name, {{"Tessarine.script", c.document},
                                              {"images/quadrants.png", picture},
                                              {"images/mask.png", maskPicture}});
        ExpectPixels(c.name, png,
                     {{40, 4, c.left}, {56, 4, c.right}, {40, 14, c.left}, {20, 4, kBackground}, {40, 28, kBackground}},
                     2);
    }
}

} // namespace
