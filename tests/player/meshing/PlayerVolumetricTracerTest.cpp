// "Volumetric Tracer" in a played document: a sphere traced as a dense
// medium (no light linked, so lit by its ambient term alone, at full
// intensity) and stretched from half resolution over the lit image: white
// where the sphere is, the background around it.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

std::string VolumetricTracerDocument()
{
    std::string document = ReadPlayerData("meshing/raymarcher.script");
    document = ReplaceAll(document, "@RESOURCES@", "");
    document = ReplaceAll(document, "@ROOTCLASS@", "9D7D74B9-A5D9-45FC-8AD3-27421A60A5E2");
    document = ReplaceAll(document, "@ROOTPROPERTIES@",
                          R"(<GRP name="Attributes">)"
                          R"(<PRP name="Depth Alpha Scale" propertyType="1" numChannels="1" value="20"/>)"
                          R"(<PRP name="Num Slices" propertyType="1" numChannels="1" value="64"/>)"
                          R"(<PRP name="Ambient Intensity" propertyType="1" numChannels="1" value="1"/></GRP>)");
    document = ReplaceAll(document, "@ROOTCHILD@", "");
    return ReplaceAll(document, "@EXTRANODE@", "");
}

TEST(PlayerVolumetricTracerGpuTest, TheSphereIsTracedOverTheBackground)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayToFrame(folder, "tracer", VolumetricTracerDocument(), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    const int cx = frame.width / 2, cy = frame.height / 2;
    EXPECT_TRUE(RgbNear(frame.At(cx - 20, cy), Rgb{255, 0, 255}, 8)) << frame.At(cx - 20, cy);
    EXPECT_TRUE(RgbNear(frame.At(2, 2), Rgb{255, 0, 255}, 8)) << frame.At(2, 2);
    // The medium is opaque at its centre: the background's missing green
    // comes through in full.
    EXPECT_TRUE(RgbNear(frame.At(cx, cy), Rgb{255, 255, 255}, 24)) << frame.At(cx, cy);
}

} // namespace
