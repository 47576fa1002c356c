// "Bake Lighting" over an orange sphere lit by a directional light from the
// camera's side. Baked into a texture, the sphere plays with its colour
// times the baked light (orange, over the black background). The second
// run bakes vertex colours with out-of-range "Width", "Height" and "Num
// Samples Per Vertex": each is reported and the document plays on (a
// "Shape 3D" hands over no vertex buffers, so its sphere keeps live light).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerBakeLightingGpuTest, BakedSphereDrawsAndBadValuesAreReported)
{
    NoDisplay noDisplay;
    const std::string document = ReadPlayerData("raytrace/bake-lighting-sphere.script");
    ASSERT_FALSE(document.empty());
    struct Pixels {
        Rgb centre, corner;
    };
    auto play = [&](const char* name, const char* target, const char* width, const char* samples,
                    std::string& output) {
        std::string text = ReplaceAll(document, "@TARGET@", target);
        text = ReplaceAll(text, "@WIDTH@", width);
        text = ReplaceAll(text, "@HEIGHT@", width);
        text = ReplaceAll(text, "@SAMPLES@", samples);
        TempFolder folder;
        const std::string png = PlayToFrame(folder, name, text, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        Pixels p{};
        if (!png.empty()) {
            p.centre = PixelRgb(png, 32, 18); // the sphere's middle (the frame is 64 x 36)
            p.corner = PixelRgb(png, 2, 2);
        }
        return p;
    };
    std::string bakedOutput, badOutput;
    const Pixels baked = play("baked", "0", "64", "1", bakedOutput);
    const Pixels live = play("bad-values", "1", "10000", "100", badOutput);

    // The baked sphere: orange (the material's 1, 0.5, 0.25 times grey light).
    EXPECT_GT(baked.centre.r, 30) << baked.centre;
    EXPECT_NEAR(baked.centre.g * 2, baked.centre.r, 6) << baked.centre;
    EXPECT_NEAR(baked.centre.b * 4, baked.centre.r, 8) << baked.centre;
    ExpectRgbNear(baked.corner, {0, 0, 0}, 2, "background");

    EXPECT_NE(badOutput.find("Bake texture size 10000 x 10000 clamped to 8192 x 8192"), std::string::npos) << badOutput;
    EXPECT_NE(badOutput.find("Samples per vertex 100 clamped to 32"), std::string::npos) << badOutput;
    EXPECT_GT(live.centre.r, 200) << live.centre;
    ExpectRgbNear(live.corner, {0, 0, 0}, 2, "background");
}

} // namespace
