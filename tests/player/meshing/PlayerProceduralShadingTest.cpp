// "Procedural Shading Node" in played documents: a white cube (half-size
// 0.6) facing the camera, and a shading root whose tree is a sphere of
// radius 0.3 centred on the cube's front face, linked to the cube. With
// "Apply To Colour" the face turns the effect's red where the sphere
// meets it (fading out 0.3 from its surface) and keeps its white at the
// corners; without it the face stays white. Both frames against their
// golden images. With multisampled layers ("Antialiasing" on) the face
// turns red in the same way.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

std::string PsDocument(const char* applyColour, bool multisampled = false)
{
    std::string document = ReadPlayerData("meshing/procedural-shading.script");
    if (multisampled) {
        const std::string clear = NumberSetting("Clear Screen Enabled", "1");
        document = ReplaceAll(document, clear, clear + NumberSetting("Antialiasing", "1"));
    }
    document = ReplaceAll(document, "@APPLYCOLOUR@", applyColour);
    return ReplaceAll(document, "@AFFECTED@",
                      R"(<InputLink guid="5a7e0000-0000-4000-8000-000000000003" nodeInputName="Out" )"
                      R"(inputName="Affected Object Nodes"/>)");
}

bool PsRed(const Rgb& c) { return c.r > 60 && c.r > 3 * c.g && c.r > 3 * c.b; }
bool PsWhiteish(const Rgb& c) { return c.r > 30 && std::abs(c.r - c.g) < 24 && std::abs(c.g - c.b) < 24; }

TEST(PlayerProceduralShadingGpuTest, TheSphereRecoloursTheLinkedCubesFace)
{
    NoDisplay noDisplay;
    TempFolder folder;
    struct Case {
        const char* apply;
        bool red;
    } cases[] = {{"1", true}, {"0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apply);
        std::string output;
        const std::string png = PlayToFrame(folder, std::string("shading") + c.apply, PsDocument(c.apply), 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const PlayedFrame frame = ReadPlayedFrame(png);
        ASSERT_GT(frame.width, 0);
        const int cx = frame.width / 2, cy = frame.height / 2;
        const Rgb centre = frame.At(cx, cy);
        EXPECT_EQ(PsRed(centre), c.red) << centre;
        if (!c.red) {
            EXPECT_TRUE(PsWhiteish(centre)) << centre;
        }
        // Near the face's corner (0.5, 0.5 of its 0.6 half-size) the field
        // lies beyond the outer fade distance.
        const int offset = int(0.5f / 3.4f * 3.2f * 0.5f * float(frame.height));
        const Rgb corner = frame.At(cx + offset, cy - offset);
        EXPECT_TRUE(PsWhiteish(corner)) << corner;
        EXPECT_TRUE(PngMatchesGolden(std::string("golden/player-procedural-shading-") + c.apply, png,
                                     {.tolerance = 6, .allowedPixels = 12}));
    }
}

TEST(PlayerProceduralShadingGpuTest, MultisampledLayersAreShadedToo)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayToFrame(folder, "shading-msaa", PsDocument("1", true), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("WARN"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    const int cx = frame.width / 2, cy = frame.height / 2;
    // Every sample of the face's middle turns red, its corner stays white.
    const Rgb centre = frame.At(cx, cy);
    EXPECT_TRUE(PsRed(centre)) << centre;
    const int offset = int(0.5f / 3.4f * 3.2f * 0.5f * float(frame.height));
    const Rgb corner = frame.At(cx + offset, cy - offset);
    EXPECT_TRUE(PsWhiteish(corner)) << corner;
}

} // namespace
