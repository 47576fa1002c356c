// Nodes that render into layers of their own, in documents played by the
// program (deferred unless a test says otherwise).
//
// A white unlit plane over the left half of the frame in a "Render Layer"
// of its own is composed over the scene's grey background (51, 51, 51) by
// the layer's "Layer Blend Mode" and "Layer Alpha". Where the layer drew
// nothing it holds the scene's grey at alpha 0, which a solid layer copies
// into the frame (a transparent pixel reads as black).
//
// A "Render To Surfaces" node renders a red slide over the left half of its
// own 90-degree view from the origin along +z and projects that image onto
// a white wall two units out, seen by the frame's camera from six units
// behind the origin. Within the node's view the wall takes the slide's red
// left of the axis and the image's empty black right of it; beyond the view
// it stays white. In six directions around the origin the slide is seen
// along every ray from the origin that meets it, so the wall's far left
// takes its red too. Passed through, the slide is drawn into the scene as
// it is, behind the wall.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

class PlayerLayerNodesPeerGpuTest : public ::testing::Test {
protected:
    // The document of tests/data/player with its tokens replaced, played
    // with the extra files; the frame's path.
    std::string Play(const std::string& name, const std::string& data,
                     const std::vector<std::pair<std::string, std::string>>& tokens,
                     std::vector<std::pair<std::string, std::string>> files = {})
    {
        std::string document = ReadPlayerData(data);
        for (const auto& [token, value] : tokens) document = ReplaceAll(document, token, value);
        files.emplace_back("Tessarine.script", document);
        const std::string png = PlayFilesToFrame(m_folder, name, files, 3, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

// The layer's alpha comes from its keys alone (the stored value is 0).
TEST_F(PlayerLayerNodesPeerGpuTest, TheLayerBlendModeDecidesHowTheLayerMeetsTheScene)
{
    struct Case {
        const char* name;
        const char* mode;
        const char* alpha;
        int plane;  // grey level over the plane
        int beside; // and beside it
    };
    const Case cases[] = {
        {"solid", "0", "1", 255, 0},         // copied, empty pixels (alpha 0) and all
        {"blend", "1", "0.5", 153, 51},      // the whole layer at half opacity
        {"alpha", "2", "0.5", 153, 51},      // by its alpha channel
        {"luminance", "4", "0.5", 153, 51},  // white: luminance 1
        {"additive", "6", "0.5", 178, 51},   // half the white added
        {"unmultiplied", "8", "1", 255, 92}, // grey is a fifth opaque
    };
    for (const Case& c : cases) {
        const std::string png = Play(c.name, "render-layer-modes.script",
                                     {{"@MODE@", c.mode}, {"@ALPHA@", c.alpha}, {"@DEFERRED@", "1"}});
        if (png.empty()) continue;
        const Rgb plane = PixelRgb(png, 16, 18), beside = PixelRgb(png, 48, 18);
        EXPECT_TRUE(RgbNear(plane, Rgb{c.plane, c.plane, c.plane}, 2)) << c.name << " " << plane;
        EXPECT_TRUE(RgbNear(beside, Rgb{c.beside, c.beside, c.beside}, 2)) << c.name << " " << beside;
    }
}

// A forward document composes the layer by its blend mode as a deferred
// one does (the modes that an alpha blend would get wrong).
TEST_F(PlayerLayerNodesPeerGpuTest, AForwardFrameComposesTheLayerByItsBlendModeToo)
{
    struct Case {
        const char* name;
        const char* mode;
        const char* alpha;
        int plane, beside;
    };
    const Case cases[] = {
        {"forward-additive", "6", "0.5", 178, 51},
        {"forward-unmultiplied", "8", "1", 255, 92},
    };
    for (const Case& c : cases) {
        const std::string png = Play(c.name, "render-layer-modes.script",
                                     {{"@MODE@", c.mode}, {"@ALPHA@", c.alpha}, {"@DEFERRED@", "0"}});
        if (png.empty()) continue;
        const Rgb plane = PixelRgb(png, 16, 18), beside = PixelRgb(png, 48, 18);
        EXPECT_TRUE(RgbNear(plane, Rgb{c.plane, c.plane, c.plane}, 2)) << c.name << " " << plane;
        EXPECT_TRUE(RgbNear(beside, Rgb{c.beside, c.beside, c.beside}, 2)) << c.name << " " << beside;
    }
}

TEST_F(PlayerLayerNodesPeerGpuTest, RenderToSurfacesProjectsItsImageOntoTheWall)
{
    const std::string path = m_folder.Disk("red.png");
    RunCommand("convert -size 8x8 xc:red PNG32:" + ShellQuote(path));
    const std::string red = ReadFile(path);
    ASSERT_GT(red.size(), 8u) << "ImageMagick made no picture";
    auto play = [&](const std::string& name, const char* passThrough, const char* use360) {
        return Play(name, "render-to-surfaces.script", {{"@PASSTHROUGH@", passThrough}, {"@USE360@", use360}},
                    {{"images/red.png", red}});
    };

    const std::string projected = play("projected", "0", "0");
    ASSERT_FALSE(projected.empty());
    EXPECT_EQ(m_output.find("onto surfaces is not available"), std::string::npos) << m_output;
    const Rgb left = PixelRgb(projected, 28, 18), right = PixelRgb(projected, 36, 18);
    const Rgb outside = PixelRgb(projected, 2, 18);
    EXPECT_TRUE(RgbNear(left, Rgb{255, 0, 0}, 2)) << left;
    EXPECT_TRUE(RgbNear(right, Rgb{0, 0, 0}, 2)) << right;
    EXPECT_TRUE(RgbNear(outside, Rgb{255, 255, 255}, 2)) << outside;

    // Six views around the origin: every ray from it towards the wall's
    // left half meets the slide; the right half sees nothing.
    const std::string around = play("around", "0", "1");
    ASSERT_FALSE(around.empty());
    for (int x : {2, 28})
        EXPECT_TRUE(RgbNear(PixelRgb(around, x, 18), Rgb{255, 0, 0}, 2)) << x << " " << PixelRgb(around, x, 18);
    EXPECT_TRUE(RgbNear(PixelRgb(around, 36, 18), Rgb{0, 0, 0}, 2)) << PixelRgb(around, 36, 18);

    // Passed through, the slide stands behind the wall: white everywhere.
    const std::string through = play("through", "1", "0");
    ASSERT_FALSE(through.empty());
    for (int x : {2, 28, 36})
        EXPECT_TRUE(RgbNear(PixelRgb(through, x, 18), Rgb{255, 255, 255}, 2)) << x << " " << PixelRgb(through, x, 18);
}

} // namespace
