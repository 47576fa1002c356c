// "Glossy Reflection Raytracer" played by the program: a black metallic
// mirror floor under an orange box, both in a "Triangle Octree" with a lit
// light cache, drawn with deferred shading. The mirror shows the cache's lit
// cells (the box's material colour under the ambient light) only when the
// tracer is in the scene.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerGlossyReflectionGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document)
    {
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, document, 3, output);
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerGlossyReflectionGpuTest, AMirrorFloorShowsTheLightCacheOnlyWithTheTracer)
{
    // The same document with and without the tracer in the scene.
    const std::string document = ReadPlayerData("raytrace/glossy-mirror-plane.script");
    const std::string tracerLink = "\t\t\t\t<ChildLink guid=\"9a1c3e5f-2b4d-4f60-8a1b-6c7d8e9f0007\"/>\n";
    ASSERT_NE(document.find(tracerLink), std::string::npos);
    const std::string traced = Play("glossy-traced", document);
    const std::string plain = Play("glossy-plain", Replace(document, tracerLink, ""));
    ASSERT_FALSE(traced.empty());
    ASSERT_FALSE(plain.empty());
    // The box's front face is lit alike in both. The sun shines up from
    // below the floor, so the flat face turned from it shows one dim
    // orange shade from its top to its foot (the ambient light alone).
    const auto boxTraced = PixelRgb(traced, 32, 29), boxPlain = PixelRgb(plain, 32, 29);
    ExpectRgbNear(boxTraced, {6, 3, 0}, 2, "the box, traced");
    ExpectRgbNear(PixelRgb(traced, 32, 20), boxTraced, 1, "the box's face higher up");
    ExpectRgbNear(boxTraced, boxPlain, 2, "the box");
    // The black metallic floor just under the box: nothing of its own, and
    // under the tracer the lit cells of the box's foot, whose light cache
    // holds the box's orange (1, 0.5, 0) times the octree's ambient colour
    // (0.2, 0.6, 1): (0.2, 0.3, 0), a fifth of which reaches the frame.
    for (const int x : {24, 32, 40}) {
        const std::string where = "the mirror at x " + std::to_string(x);
        ExpectRgbNear(PixelRgb(plain, x, 31), {0, 0, 0}, 2, where + ", plain");
        ExpectRgbNear(PixelRgb(traced, x, 31), {10, 15, 0}, 3, where + ", traced");
    }
    // Beside the box the mirror reflects only the empty sky: black in both.
    ExpectRgbNear(PixelRgb(traced, 10, 31), PixelRgb(plain, 10, 31), 2, "the mirror beside the box");
}

TEST_F(PlayerGlossyReflectionGpuTest, BadValuesPlayOn)
{
    // A negative sample count, a brightness that is not a number and a floor
    // of no thickness: the document still plays to its frame.
    std::string document = ReadPlayerData("raytrace/glossy-mirror-plane.script");
    document = Replace(document, "name=\"Num Samples\" propertyType=\"1\" numChannels=\"1\" value=\"4\"",
                       "name=\"Num Samples\" propertyType=\"1\" numChannels=\"1\" value=\"-3\"");
    document = Replace(document, "name=\"Size Y\" propertyType=\"1\" numChannels=\"1\" value=\"0.1\"",
                       "name=\"Size Y\" propertyType=\"1\" numChannels=\"1\" value=\"0\"");
    const std::string key = "name=\"Brightness\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>\n\t\t\t\t\t</GRP>\n\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n\t\t</Layer>";
    ASSERT_NE(document.find(key), std::string::npos);
    document = Replace(document, key, Replace(key, "value=\"1\"", "value=\"nan\""));
    EXPECT_FALSE(Play("glossy-bad-values", document).empty());
}

} // namespace
