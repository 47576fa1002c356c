// "Bake Lighting" over a sphere lit by a directional light from the camera's
// side. Baked into a texture, the sphere shows its colour times the baked
// light: bright and orange at its centre, darkening towards its rim, where
// the live-lit sphere of the second run (a "Shape 3D" hands over no vertex
// buffers, so a vertex-colour bake leaves it to live light) agrees with it.
// The second run's out-of-range "Width", "Height" and "Num Samples Per
// Vertex" are reported and the document plays on.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerBakeLightingGpuTest, BakedSphereMatchesLiveLightAndBadValuesPlayOn)
{
    NoDisplay noDisplay;
    const std::string document = ReadPlayerData("raytrace/bake-lighting-sphere.script");
    ASSERT_FALSE(document.empty());
    auto play = [&](const char* name, const char* target, const char* width, const char* height, const char* samples,
                    std::string& output) {
        std::string text = ReplaceAll(document, "@TARGET@", target);
        text = ReplaceAll(text, "@WIDTH@", width);
        text = ReplaceAll(text, "@HEIGHT@", height);
        text = ReplaceAll(text, "@SAMPLES@", samples);
        TempFolder folder;
        const std::string png = PlayToFrame(folder, name, text, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        struct Pixels {
            Rgb centre, halfway, rim, corner;
        } p{};
        if (!png.empty()) {
            // The sphere (radius 1.5 at distance 6, 90 degrees) spans 16 pixels
            // each side of the centre.
            p.centre = PixelRgb(png, 32, 32);
            p.halfway = PixelRgb(png, 40, 32);
            p.rim = PixelRgb(png, 46, 32);
            p.corner = PixelRgb(png, 2, 2);
        }
        return p;
    };
    std::string bakedOutput, badOutput;
    const auto baked = play("baked", "0", "64", "64", "1", bakedOutput);
    const auto live = play("bad-values", "1", "10000", "10000", "100", badOutput);
    std::cout << "baked " << baked.centre << " " << baked.halfway << " " << baked.rim << " " << baked.corner << "\n";
    std::cout << "live " << live.centre << " " << live.halfway << " " << live.rim << " " << live.corner << "\n";

    EXPECT_GT(baked.centre.r, 150) << baked.centre;
    EXPECT_NEAR(baked.centre.g * 2, baked.centre.r, 12) << baked.centre;
    EXPECT_LT(baked.rim.r, baked.centre.r) << baked.rim;
    ExpectRgbNear(baked.corner, {0, 0, 0}, 2, "background");
    ExpectRgbNear(baked.centre, live.centre, 16, "centre");
    ExpectRgbNear(baked.halfway, live.halfway, 16, "halfway");

    EXPECT_NE(badOutput.find("Bake texture size 10000 x 10000 clamped to 8192 x 8192"), std::string::npos) << badOutput;
    EXPECT_NE(badOutput.find("Samples per vertex 100 clamped to 32"), std::string::npos) << badOutput;
    EXPECT_GT(live.centre.r, 150) << live.centre;
}

} // namespace
