// A "Render To Surfaces" node played by the program: it renders a red slide
// over the left half of its own 90-degree view from the origin along +z
// and projects that image onto a white wall two units out, seen by the
// frame's camera from six units behind the origin. Within the node's view
// the wall takes the slide's red left of the axis and the image's empty
// black right of it; beyond the view it stays white. Passed through, the
// slide is drawn into the scene as it is, behind the wall. In six
// directions around the origin the slide is seen along every ray from the
// origin that meets it, so the wall's far left takes its red too.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerRenderToSurfacesPeerGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = m_folder.Disk("red.png");
        RunCommand("convert -size 8x8 xc:red PNG32:" + ShellQuote(path));
        m_red = ReadFile(path);
        ASSERT_GT(m_red.size(), 8u) << "ImageMagick made no picture";
    }
    std::string Play(const std::string& name, bool passThrough, bool use360 = false)
    {
        std::string document = ReadPlayerData("render-to-surfaces.script");
        document = ReplaceAll(document, "@PASSTHROUGH@", passThrough ? "1" : "0");
        document = ReplaceAll(document, "@USE360@", use360 ? "1" : "0");
        const std::string png = PlayFilesToFrame(
            m_folder, name, {{"Tessarine.script", document}, {"images/red.png", m_red}}, 3, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
    std::string m_red;
};

TEST_F(PlayerRenderToSurfacesPeerGpuTest, TheNodesImageIsProjectedOntoTheWall)
{
    const std::string projected = Play("projected", false);
    ASSERT_FALSE(projected.empty());
    EXPECT_EQ(m_output.find("not available"), std::string::npos) << m_output;
    const Rgb left = PixelRgb(projected, 28, 18), right = PixelRgb(projected, 36, 18);
    const Rgb outside = PixelRgb(projected, 2, 18);
    EXPECT_TRUE(RgbNear(left, Rgb{255, 0, 0}, 2)) << left;
    EXPECT_TRUE(RgbNear(right, Rgb{0, 0, 0}, 2)) << right;
    EXPECT_TRUE(RgbNear(outside, Rgb{255, 255, 255}, 2)) << outside;

    // Six views around the origin: every ray from it towards the wall's
    // left half meets the slide; the right half sees nothing.
    const std::string around = Play("around", false, true);
    ASSERT_FALSE(around.empty());
    for (int x : {2, 28})
        EXPECT_TRUE(RgbNear(PixelRgb(around, x, 18), Rgb{255, 0, 0}, 2)) << x << " " << PixelRgb(around, x, 18);
    EXPECT_TRUE(RgbNear(PixelRgb(around, 36, 18), Rgb{0, 0, 0}, 2)) << PixelRgb(around, 36, 18);

    // Passed through, the slide stands behind the wall: white everywhere.
    const std::string through = Play("through", true);
    ASSERT_FALSE(through.empty());
    for (int x : {2, 28, 36})
        EXPECT_TRUE(RgbNear(PixelRgb(through, x, 18), Rgb{255, 255, 255}, 2)) << x << " " << PixelRgb(through, x, 18);
}

} // namespace
