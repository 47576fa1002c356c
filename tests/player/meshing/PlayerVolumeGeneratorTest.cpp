// "Volume Generator" in a played document: a sphere (the root scaled to
// 0.6) turned into a density volume of 64^3 voxels in three levels, fully
// lit without a linked light and drawn over the lit image in its tint,
// against a golden frame.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

std::string VolumeGeneratorDocument()
{
    std::string document = ReadPlayerData("meshing/raymarcher.script");
    document = ReplaceAll(document, "@RESOURCES@", "");
    document = ReplaceAll(document, "@ROOTCLASS@", "63CC7C77-4FC1-45C3-8336-0010049DE02A");
    document = ReplaceAll(document, "@ROOTPROPERTIES@",
                          R"(<GRP name="Transform">)"
                          R"(<PRP name="Scale X" propertyType="1" numChannels="1" value="0.6"/>)"
                          R"(<PRP name="Scale Y" propertyType="1" numChannels="1" value="0.6"/>)"
                          R"(<PRP name="Scale Z" propertyType="1" numChannels="1" value="0.6"/></GRP>)"
                          R"(<GRP name="Attributes">)"
                          R"(<PRP name="Grid Width" propertyType="1" numChannels="1" value="64"/>)"
                          R"(<PRP name="Grid Height" propertyType="1" numChannels="1" value="64"/>)"
                          R"(<PRP name="Grid Depth" propertyType="1" numChannels="1" value="64"/>)"
                          R"(<PRP name="Depth Alpha Scale" propertyType="1" numChannels="1" value="20"/>)"
                          R"(<PRP name="Colour" propertyType="1" numChannels="4" value="0.2,0.6,1,1"/></GRP>)");
    document = ReplaceAll(document, "@ROOTCHILD@", "");
    return ReplaceAll(document, "@EXTRANODE@", "");
}

TEST(PlayerVolumeGeneratorGpuTest, TheDensityVolumeIsDrawnInItsTint)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayToFrame(folder, "generator", VolumeGeneratorDocument(), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    const int cx = frame.width / 2, cy = frame.height / 2;
    // Around the sphere the background shows through the empty volume.
    EXPECT_TRUE(RgbNear(frame.At(cx, cy - 12), Rgb{255, 0, 255}, 8)) << frame.At(cx, cy - 12);
    const Rgb centre = frame.At(cx, cy);
    EXPECT_GT(centre.b, centre.g) << centre;
    EXPECT_GT(centre.g, centre.r) << centre;
    EXPECT_TRUE(PngMatchesGolden("player/meshing/volume-generator", png, {.tolerance = 8, .allowedPixels = 24}));
}

} // namespace
