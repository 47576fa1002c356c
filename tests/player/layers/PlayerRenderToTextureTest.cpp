// A "Render To Texture" node played by the program: its children (a camera
// and a green box far off to the side) render into a 64 x 64 texture with a
// red background, and an image plane at the origin shows that texture
// through its "Video Node" link. The camera inside the node never becomes
// the frame's camera unless the node passes its children through; the
// preview draws the texture over the frame. A material's "Colour Texture"
// linked to the node shows the texture as well. A "Bake Lighting" node in
// its place, whose run-time type number was once the same, gives the plane
// no image.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>

using namespace TessTest;

namespace {

bool IsBackground(const Rgb& c) { return std::abs(c.r - 51) <= 2 && std::abs(c.g - 102) <= 2 && std::abs(c.b - 204) <= 2; }
bool IsTextureRed(const Rgb& c) { return c.r >= 240 && c.g <= 15 && c.b <= 15; }
bool IsTextureGreen(const Rgb& c) { return c.g >= 60 && c.g > c.r + 40 && c.g > c.b + 40; }

std::string Prp(const char* name, const char* value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
}

class PlayerRenderToTexturePeerGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_document = ReadPlayerData("render-to-texture.script");
        ASSERT_NE(m_document.find(m_sizeLine), std::string::npos);
    }

    // The document with properties added to the node's "Attributes".
    std::string With(const std::string& properties) const
    {
        return Replace(m_document, m_sizeLine, m_sizeLine + properties);
    }

    std::string Play(const std::string& name, const std::string& document)
    {
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("unable to create effect"), std::string::npos) << m_output;
        return png;
    }

    // Pixels of the frame that are red, green and the layer's background,
    // read in one pass by ImageMagick.
    struct Census {
        int red = 0, green = 0, background = 0;
    };
    static Census Count(const std::string& png)
    {
        Census census;
        std::istringstream lines(ShellOutput("convert " + ShellQuote(png) + " -depth 8 txt:-"));
        std::string line;
        while (std::getline(lines, line)) {
            Rgb c;
            int x = 0, y = 0;
            if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &c.r, &c.g, &c.b) != 5) continue;
            census.red += IsTextureRed(c);
            census.green += IsTextureGreen(c);
            census.background += IsBackground(c);
        }
        return census;
    }

    const std::string m_sizeLine = Prp("Height", "64");
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_document;
    std::string m_output;
};

TEST_F(PlayerRenderToTexturePeerGpuTest, TheImagePlaneShowsWhatTheNodesCameraSeesInItsTexture)
{
    const std::string png = Play("texture", m_document);
    ASSERT_FALSE(png.empty()) << m_output;
    // The plane in the middle of the (64 x 36) frame: the texture's red
    // background with the green box at its centre; the frame's own
    // background around.
    EXPECT_TRUE(IsTextureGreen(PixelRgb(png, 32, 18))) << PixelRgb(png, 32, 18);
    EXPECT_TRUE(IsBackground(PixelRgb(png, 1, 1))) << PixelRgb(png, 1, 1);
    const Census census = Count(png);
    EXPECT_GT(census.red, 8) << "no texture background on the plane";
    EXPECT_GT(census.background, 8);
}

TEST_F(PlayerRenderToTexturePeerGpuTest, AMaterialsColourTextureLinkedToTheNodeShowsTheTexture)
{
    // A flat box whose unlit white material takes the node's texture.
    const std::string png = Play("material", ReadPlayerData("render-to-texture-material.script"));
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_TRUE(IsTextureGreen(PixelRgb(png, 32, 18))) << PixelRgb(png, 32, 18);
    EXPECT_TRUE(IsBackground(PixelRgb(png, 1, 1))) << PixelRgb(png, 1, 1);
    EXPECT_GT(Count(png).red, 8) << "no texture background on the box";
}

TEST_F(PlayerRenderToTexturePeerGpuTest, PassThroughPreviewAndHeldTextureChangeWhatTheFrameShows)
{
    struct Case {
        const char* name;
        std::string properties;
        bool centreGreen;
        bool anyRed;
        bool topRed; // the texture at the top of the frame's middle
    } cases[] = {
        // The children draw into the frame through their camera: the box
        // fills the middle, no texture anywhere.
        {"pass-through", Prp("Disable Render To Texture (Pass Through)", "1"), true, false, false},
        // The square texture over the frame's full height.
        {"preview", Prp("Show Rendered Texture", "1"), true, true, true},
        {"preview-alpha", Prp("Show Rendered Texture Alpha", "1"), true, true, true},
        // Rendering switched off: the node still renders once, as it holds
        // no texture yet.
        {"held", Prp("Rendering Enabled", "0"), true, true, false},
    };
    for (const Case& c : cases) {
        const std::string png = Play(c.name, With(c.properties));
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_EQ(IsTextureGreen(PixelRgb(png, 32, 18)), c.centreGreen) << c.name << ": " << PixelRgb(png, 32, 18);
        EXPECT_EQ(Count(png).red > 0, c.anyRed) << c.name;
        EXPECT_EQ(IsTextureRed(PixelRgb(png, 32, 1)), c.topRed) << c.name << ": " << PixelRgb(png, 32, 1);
        EXPECT_TRUE(IsBackground(PixelRgb(png, 1, 1))) << c.name << ": " << PixelRgb(png, 1, 1);
    }
}

TEST_F(PlayerRenderToTexturePeerGpuTest, ABakeLightingNodeInItsPlaceGivesThePlaneNoImage)
{
    const std::string link = "<InputLink guid=\"3c5d7e9f-1a2b-4c3d-8e4f-5a6b7c8d9e02\" inputName=\"Video Node\"/>";
    const std::string bake = Replace(m_document, "5226E74C-3D13-4953-9CAC-18B4916AE0B4", "685ABACD-B353-4671-A580-761920969FCD");
    ASSERT_NE(bake, m_document);
    ASSERT_NE(bake.find(link), std::string::npos);
    const std::string linked = Play("bake-linked", bake);
    ASSERT_FALSE(linked.empty()) << m_output;
    const std::string unlinked = Play("bake-unlinked", Replace(bake, link, ""));
    ASSERT_FALSE(unlinked.empty()) << m_output;
    for (const auto& [x, y] : {std::pair{32, 18}, std::pair{24, 10}, std::pair{40, 26}, std::pair{1, 1}})
        ExpectRgbNear(PixelRgb(linked, x, y), PixelRgb(unlinked, x, y), 0, std::to_string(x) + ", " + std::to_string(y));
    EXPECT_EQ(Count(linked).red, 0);
}

} // namespace
