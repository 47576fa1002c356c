// "Volumetric Raymarcher" (the voxel root) in played documents: a sphere of
// radius 0.5 drawn as a translucent voxel volume, lit by the document's
// directional light with hemisphere ambient light and occlusion, blended
// over the magenta background, against a golden frame; with "Render To
// Screen" off nothing is drawn. Before a grey wall and under a sun that
// applies baked shadows, the volume's shadow darkens part of the wall.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

// Fills the placeholders of the shared raymarcher template, so what a caller does not pass is the
// same in each document. `renderToScreen` is pasted unescaped into an attribute and is "0" or "1"
// here. A node under the root needs both optional arguments: `extraNode` defines it and
// `rootChild` links to it by guid. Left empty, they just clear their placeholders.
std::string VoxelRootDocument(const std::string& renderToScreen, const std::string& rootChild = "",
                              const std::string& extraNode = "")
{
    std::string document = ReadPlayerData("meshing/raymarcher.script");
    document = ReplaceAll(document, "@RESOURCES@", "");
    document = ReplaceAll(document, "@ROOTCLASS@", "D4672F92-6EAC-4781-B692-F50D61E9BDB6");
    // Adjacent raw literals join before `+` is applied, so this is one literal, the flag, then
    // another. The first ends inside an open `value="` and the last begins with the closing quote;
    // an edit must keep the two in step.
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
    document = ReplaceAll(document, "@ROOTCHILD@", rootChild);
    return ReplaceAll(document, "@EXTRANODE@", extraNode);
}

TEST(PlayerVoxelRootGpuTest, TheVoxelVolumeIsLitAndBlendedOverTheImage)
{
    NoDisplay noDisplay;
    TempFolder folder;
    // `drawn` is the expected outcome, and both cases share one folder under different names.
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
        // Checked in both cases: the magenta corner shows that the scene was rendered, so "off"
        // cannot pass on a black frame.
        EXPECT_TRUE(RgbNear(frame.At(2, 2), Rgb{255, 0, 255}, 8)) << frame.At(2, 2);
        const Rgb centre = frame.At(cx, cy);
        // One equality covers both cases: drawn, the centre must differ from magenta by more than
        // the tolerance; off, it must still be magenta.
        EXPECT_EQ(!RgbNear(centre, Rgb{255, 0, 255}, 24), c.drawn) << centre;
        if (c.drawn) {
            // Magenta has equal red and blue, so the background alone would fail here; the excess
            // of red has to come from the volume's 1, 0.6, 0.2 tint.
            EXPECT_GT(centre.r, centre.b) << centre;
            EXPECT_TRUE(PngMatchesGolden("player/meshing/voxel-root", png, {.tolerance = 8, .allowedPixels = 24}));
        }
    }
}

// Plays the same scene twice, differing only in the baked shadow flag, and compares the frames
// pixel by pixel instead of with a golden.
TEST(PlayerVoxelRootGpuTest, TheVolumeCastsItsShadowOnAWall)
{
    NoDisplay noDisplay;
    TempFolder folder;
    // The guid must equal the one in the child link below, which hangs the wall under the voxel
    // root.
    const std::string wall =
            R"(<Effect classId="5C4F85F2-C5EE-491A-94C6-2403EC4F6297" name="Wall" guid="3e5d0000-0000-4000-8000-000000000010" rect="0 80 130 22">)"
            R"(<Time><Segment start="0" end="1000"/></Time><PropertyManager>)"
            R"(<GRP name="Transform"><PRP name="Position Z" propertyType="1" numChannels="1" value="3"/></GRP>)"
            R"(<GRP name="Attributes"><PRP name="Shape Type" propertyType="1" numChannels="1" value="2"/>)"
            R"(<PRP name="Axis" propertyType="1" numChannels="1" value="2"/>)"
            R"(<PRP name="Size X" propertyType="1" numChannels="1" value="12"/>)"
            R"(<PRP name="Size Y" propertyType="1" numChannels="1" value="12"/></GRP>)"
            R"(<GRP name="Material"><PRP name="Colour" propertyType="1" numChannels="4" value="0.8,0.8,0.8,1"/></GRP>)"
            R"(</PropertyManager></Effect>)";
    std::vector<PlayedFrame> frames;
    // The order matters: `frames[0]` is read later as the run without baked shadows and
    // `frames[1]` as the run with them. A failed ASSERT leaves the test, so both exist after the
    // loop.
    for (const char* baked : {"0", "1"}) {
        SCOPED_TRACE(baked);
        std::string document = VoxelRootDocument(
                "1", R"(<ChildLink guid="3e5d0000-0000-4000-8000-000000000010" subNodeId=""/>)", wall);
        // The sun shines past the volume onto the wall, applying baked shadows or not.
        document = ReplaceAll(document, R"(name="Rotation Heading" propertyType="1" numChannels="1" value="-45")",
                              R"(name="Rotation Heading" propertyType="1" numChannels="1" value="-12")");
        // Keeps the brightness property and adds the flag right behind it, matching the template's
        // exact text.
        document = ReplaceAll(document, R"(<PRP name="Brightness" propertyType="1" numChannels="1" value="1"/>)",
                              std::string(R"(<PRP name="Brightness" propertyType="1" numChannels="1" value="1"/>)")
                                      + R"(<PRP name="Apply Baked Shadows" propertyType="1" numChannels="1" value=")"
                                      + baked + R"("/>)");
        std::string output;
        const std::string png = PlayToFrame(folder, std::string("wall") + baked, document, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        frames.push_back(ReadPlayedFrame(png));
        ASSERT_GT(frames.back().width, 0);
    }
    const PlayedFrame& plain = frames[0];
    const PlayedFrame& shadowed = frames[1];
    ASSERT_EQ(plain.width, shadowed.width);
    int darker = 0, brighter = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const Rgb a = plain.At(x, y), b = shadowed.At(x, y);
            // Red and green must both fall by more than 30: 200 to 160 counts, 200 to 175 does
            // not. Magenta has no green to lose, so a background pixel never counts as shadow.
            if (b.r + 30 < a.r && b.g + 30 < a.g) ++darker;
            // A rise in either channel is enough, but up to 8 levels is tolerated, which is why
            // the total can be held to exactly zero.
            if (b.r > a.r + 8 || b.g > a.g + 8) ++brighter;
        }
    // A patch of the wall loses the sun; nothing gains light.
    EXPECT_GT(darker, 20);
    EXPECT_EQ(brighter, 0);
}

} // namespace
