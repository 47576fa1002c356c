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
    // The box itself is lit alike in both.
    const auto boxTraced = PixelRgb(traced, 32, 14), boxDark = PixelRgb(dark, 32, 14);
    ExpectRgbNear(boxTraced, boxDark, 2, "the box");
}

} // namespace
