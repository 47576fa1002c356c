// "Volumetric Raymarcher" (the voxel root) in played documents: a sphere of
// radius 0.5 drawn as a translucent voxel volume, lit by the document's
// directional light with hemisphere ambient light and occlusion, blended
// over the magenta background, against a golden frame; with "Render To
// Screen" off nothing is drawn.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

std::string VoxelRootDocument(const std::string& renderToScreen)
{
    std::string document = ReadPlayerData("meshing/raymarcher.script");
    document = ReplaceAll(document, "@RESOURCES@", "");
    document = ReplaceAll(document, "@ROOTCLASS@", "D4672F92-6EAC-4781-B692-F50D61E9BDB6");
    document = ReplaceAll(document, "@ROOTPROPERTIES@",
                          R"(<GRP name="Attributes">)"
                          R"(<PRP name="Distance Alpha Scale" propertyType="1" numChannels="1" value="20"/>)"
                          R"(<PRP name="Render To Screen" propertyType="1" numChannels="1" value=")"
                                  + renderToScreen
                                  + R"("/>)"
                                    R"(<PRP name="Colour" propertyType="1" numChannels="4" value="1,0.6,0.2,1"/></GRP>)"
                                    R"(<GRP name="Field Generation">)"
                                    R"(<PRP name="Grid Width" propertyType="1" numChannels="1" value="32"/>)"
                                    R"(<PRP name="Grid Height" propertyType="1" numChannels="1" value="32"/>)"
                                    R"(<PRP name="Grid Depth" propertyType="1" numChannels="1" value="32"/></GRP>)");
    document = ReplaceAll(document, "@ROOTCHILD@", "");
    return ReplaceAll(document, "@EXTRANODE@", "");
}

TEST(PlayerVoxelRootGpuTest, TheVoxelVolumeIsLitAndBlendedOverTheImage)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const struct {
        const char* name;
        const char* renderToScreen;
        bool drawn;
    } cases[] = {{"drawn", "1", true}, {"off", "0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        const std::string png = PlayToFrame(folder, c.name, VoxelRootDocument(c.renderToScreen), 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const PlayedFrame frame = ReadPlayedFrame(png);
        ASSERT_GT(frame.width, 0);
        const int cx = frame.width / 2, cy = frame.height / 2;
        EXPECT_TRUE(RgbNear(frame.At(2, 2), Rgb{255, 0, 255}, 8)) << frame.At(2, 2);
        const Rgb centre = frame.At(cx, cy);
        EXPECT_EQ(!RgbNear(centre, Rgb{255, 0, 255}, 24), c.drawn) << centre;
        if (c.drawn) {
            EXPECT_GT(centre.r, centre.b) << centre;
            EXPECT_TRUE(PngMatchesGolden("player/meshing/voxel-root", png, {.tolerance = 8, .allowedPixels = 24}));
        }
    }
}

} // namespace
