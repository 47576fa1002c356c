// A material's "Texture Shading Node" as the program plays it from an
// archive with a picture (made by ImageMagick): the plane the material
// shades shows the picture's sample, or its plain mean as grey; settings out
// of range (blend mode, mapping type and texture channel 99, NaN values)
// still compile and play, the out-of-range blend mode writing nothing, so
// that the plane keeps the material's white.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

using namespace TessTest;

namespace {

class PlayerTextureShadingPeerGpuTest : public ::testing::Test {
protected:
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> changes; // property line, its replacement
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

    static std::string Property(const char* name, const char* value)
    {
        return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value +
               "\"/>";
    }

    // Plays the document with each case's changes and checks the frame's
    // centre and that no shader failed.
    void ExpectCentres(const std::vector<Case>& cases)
    {
        const std::string picture = MakePicture();
        ASSERT_GT(picture.size(), 8u) << "ImageMagick made no picture";
        const std::string base = ReadPlayerData("material-texture-shading.script");
        for (const Case& c : cases) {
            std::string document = base;
            for (const auto& [from, to] : c.changes) {
                ASSERT_NE(document.find(from), std::string::npos) << c.name << ": " << from;
                document = Replace(document, from, to);
            }
            const std::string png = PlayFilesToFrame(
                m_folder, c.name, {{"Tessarine.script", document}, {"images/picture.png", picture}}, 3, m_output);
            ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
            EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << c.name << "\n" << m_output;
            EXPECT_EQ(m_output.find("shader error"), std::string::npos) << c.name << "\n" << m_output;
            ExpectRgbNear(PixelRgb(png, 32, 18), c.centre, 2, std::string(c.name) + " centre");
        }
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerTextureShadingPeerGpuTest, APlaneShowsThePictureItsShadingNodeSamples)
{
    ExpectCentres({
        {"sample", {}, {200, 40, 120}},
        // (200 + 40 + 120) / 3 into the colour's RGB.
        {"luminance",
         {{Property("Texture Channel", "0"), Property("Texture Channel", "6")},
          {Property("Output Channel", "0"), Property("Output Channel", "1")}},
         {120, 120, 120}},
    });
}

TEST_F(PlayerTextureShadingPeerGpuTest, SettingsOutOfRangeStillCompileAndPlay)
{
    ExpectCentres({
        {"blend-mode-99",
         {{Property("Blend Mode", "0"), Property("Blend Mode", "99")},
          {Property("Mapping Type", "3"), Property("Mapping Type", "99")},
          {Property("Texture Channel", "0"), Property("Texture Channel", "99")},
          {Property("Intensity", "1"), Property("Intensity", "nan")},
          {Property("Blend Amount", "1"), Property("Blend Amount", "nan")}},
         {255, 255, 255}},
    });
}

} // namespace
