// A "Render To Surfaces" node with an "Invert" child in a played document:
// the node renders a red slide over the left half of its 90-degree view from
// the origin along +z (the image's right half is its empty background) and
// projects the image onto a white wall two units out, seen by the frame's
// camera from six units behind the origin. The child inverts the image
// before the projection: the wall takes cyan left of the axis and white
// right of it within the node's view, and stays white, not inverted, beyond
// it. In six directions around the origin (the faces copied into a cube
// first) the slide is seen along every ray from the origin that meets it,
// so the wall's far left takes its cyan too; there the image replaces all
// four channels, so right of the axis, where the image is empty (alpha 0,
// which the inversion keeps), the wall turns transparent and shows black.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerRenderToSurfacesEffectsPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerRenderToSurfacesEffectsPeerGpuTest, AnInvertChildWorksOnTheImageBeforeItIsProjected)
{
    const std::string path = m_folder.Disk("red.png");
    RunCommand("convert -size 8x8 xc:red PNG32:" + ShellQuote(path));
    const std::string red = ReadFile(path);
    ASSERT_GT(red.size(), 8u) << "ImageMagick made no picture";
    const Rgb cyan{0, 255, 255}, white{255, 255, 255};
    struct Case {
        const char* name;
        const char* use360;
        Rgb farLeft, left, right;
    } const cases[] = {
        {"inverted", "0", white, cyan, white},
        {"inverted-around", "1", cyan, cyan, Rgb{0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string document =
            ReplaceAll(ReadPlayerData("cameras/render-to-surfaces-invert.script"), "@USE360@", c.use360);
        const std::string png = PlayFilesToFrame(
            m_folder, c.name, {{"images/red.png", red}, {"Tessarine.script", document}}, 3, m_output);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << c.name << "\n" << m_output;
        const struct {
            int x;
            Rgb want;
        } points[] = {{2, c.farLeft}, {28, c.left}, {36, c.right}};
        for (const auto& p : points) {
            const Rgb seen = PixelRgb(png, p.x, 18);
            EXPECT_TRUE(RgbNear(seen, p.want, 2)) << c.name << " at " << p.x << ": " << seen << " not " << p.want;
        }
    }
}

} // namespace
