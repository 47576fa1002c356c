// "Bake Lighting" over an orange "Shape 3D" sphere (radius 4, its centre 6
// in front of the camera) lit by a directional light from the camera's
// side, linked to "Bake Lights", and a green directional light from the
// right, not linked. Baked into a texture, the sphere plays with its colour
// times the baked light: the full light where it faces the linked light,
// and across the sphere the same as its corners baked into vertex colours
// (the second run, which also gives out-of-range "Width", "Height" and
// "Num Samples Per Vertex": each is reported and the document plays on).
// After the first frame's bake the linked light halves and the other
// doubles: the linked light reaches the sphere only through the bake, the
// other only live.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using namespace TessTest;

namespace {

TEST(PlayerBakeLightingGpuTest, BakedSphereDrawsAndBadValuesAreReported)
{
    NoDisplay noDisplay;
    const std::string document = ReadPlayerData("raytrace/bake-lighting-sphere.script");
    ASSERT_FALSE(document.empty());
    // The sphere's middle, points towards its rim (the frame is 64 x 36)
    // and the background.
    static constexpr int kSpots[][2] = {{32, 18}, {24, 18}, {40, 12}, {32, 26}, {22, 12}, {39, 18}};
    struct Pixels {
        Rgb spots[6];
        Rgb corner;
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
            for (size_t i = 0; i < std::size(kSpots); ++i) p.spots[i] = PixelRgb(png, kSpots[i][0], kSpots[i][1]);
            p.corner = PixelRgb(png, 2, 2);
        }
        return p;
    };
    std::string bakedOutput, badOutput;
    const Pixels baked = play("baked", "0", "64", "1", bakedOutput);
    const Pixels corners = play("bad-values", "1", "10000", "100", badOutput);

    // The baked sphere faces the linked light in its middle: the material's
    // orange (1, 0.5, 0.25) in full, as baked (halved live, the light would
    // add to it), and the unlinked light grazes it; elsewhere the texture
    // holds what the corners hold.
    ExpectRgbNear(baked.spots[0], {255, 128, 64}, 8, "baked middle");
    for (size_t i = 0; i < std::size(kSpots); ++i) {
        const std::string where = "spot " + std::to_string(i);
        EXPECT_GT(baked.spots[i].r, 60) << where;
        ExpectRgbNear(baked.spots[i], corners.spots[i], 8, where);
    }
    ExpectRgbNear(baked.corner, {0, 0, 0}, 2, "background");
    // Right of the middle (normal x 0.218) the unlinked green light adds its
    // live light, 0.5 x 255 x 0.218 = 28, to what the left twin of the spot
    // shows; at its bake-time brightness it would add 14, and 42 were it
    // also in the bake.
    for (const Pixels* p : {&baked, &corners}) {
        const Rgb& left = p->spots[1];
        const Rgb& right = p->spots[5];
        EXPECT_NEAR(right.r, left.r, 3) << (p == &baked ? "texture" : "corners");
        EXPECT_NEAR(right.g - left.g, 28, 6) << (p == &baked ? "texture" : "corners");
    }

    EXPECT_NE(badOutput.find("Bake texture size 10000 x 10000 clamped to 8192 x 8192"), std::string::npos) << badOutput;
    EXPECT_NE(badOutput.find("Samples per vertex 100 clamped to 32"), std::string::npos) << badOutput;
    ExpectRgbNear(corners.corner, {0, 0, 0}, 2, "background");
}

} // namespace
