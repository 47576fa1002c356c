// "Glossy Reflection Raytracer" played by the program: a metallic mirror
// floor under an orange box, both in a "Triangle Octree" with a light cache,
// drawn with deferred shading. The document plays cleanly with the tracer
// and with its brightness at 0, and the frames are compared where the floor
// shows.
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

TEST_F(PlayerGlossyReflectionGpuTest, AMirrorFloorPlaysWithTheTracerAndWithoutIt)
{
    const std::string document = ReadPlayerData("raytrace/glossy-mirror-plane.script");
    ASSERT_NE(document.find("Glossy Reflection Raytracer"), std::string::npos);
    const std::string traced = Play("glossy-traced", document);
    const std::string dark = Play("glossy-dark", Replace(document, "name=\"Brightness\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>\n\t\t\t\t\t</GRP>\n\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n\t\t</Layer>",
                                                              "name=\"Brightness\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>\n\t\t\t\t\t</GRP>\n\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n\t\t</Layer>"));
    ASSERT_FALSE(traced.empty());
    ASSERT_FALSE(dark.empty());
    // The box's face under the sun is lit alike in both (orange, about a
    // third of full strength where the sun skims it).
    const auto boxTraced = PixelRgb(traced, 32, 19), boxDark = PixelRgb(dark, 32, 19);
    ExpectRgbNear(boxTraced, {83, 42, 0}, 12, "the box, traced");
    ExpectRgbNear(boxTraced, boxDark, 2, "the box");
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
