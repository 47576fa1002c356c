// Render layers of a deferred document, played by the program: a white
// unlit plane over the left half of the frame in a "Render Layer" of its
// own, composed over the scene's grey background (51, 51, 51) by the
// layer's "Layer Blend Mode" and "Layer Alpha". Where the layer drew
// nothing it is transparent.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerRenderLayerPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const char* mode, const char* alpha)
    {
        std::string document = ReadPlayerData("render-layer-modes.script");
        document = ReplaceAll(document, "@MODE@", mode);
        document = ReplaceAll(document, "@ALPHA@", alpha);
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerRenderLayerPeerGpuTest, TheLayerBlendModeDecidesHowTheLayerMeetsTheScene)
{
    struct Case {
        const char* name;
        const char* mode;
        const char* alpha;
        int plane;  // grey level over the plane
        int beside; // and beside it
    };
    const Case cases[] = {
        {"solid", "0", "1", 255, 0},          // copied, empty pixels and all
        {"blend", "1", "0.5", 153, 26},       // the whole layer at half opacity
        {"alpha", "2", "0.5", 153, 51},       // by its alpha channel
        {"luminance", "4", "0.5", 153, 51},   // white: luminance 1
        {"additive", "6", "0.5", 178, 51},    // half the white added
        {"unmultiplied", "8", "1", 255, 51},  // black would be transparent
    };
    for (const Case& c : cases) {
        const std::string png = Play(c.name, c.mode, c.alpha);
        if (png.empty()) continue;
        const Rgb plane = PixelRgb(png, 16, 18), beside = PixelRgb(png, 48, 18);
        EXPECT_TRUE(RgbNear(plane, Rgb{c.plane, c.plane, c.plane}, 2)) << c.name << " " << plane;
        EXPECT_TRUE(RgbNear(beside, Rgb{c.beside, c.beside, c.beside}, 2)) << c.name << " " << beside;
    }
}

} // namespace
