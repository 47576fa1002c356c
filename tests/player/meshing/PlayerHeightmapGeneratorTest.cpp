// "Heightmap Generator" in played documents: the terrain of a sphere
// field's distances (a bowl around the origin, 1.5 units a side of the
// window) drawn tessellated into the G-buffer, green and lit by a sun,
// seen from above and in front, against its golden image. A grid width of -5 is used as 16
// texels: the terrain is still drawn and the player exits cleanly. With a
// low sun that applies baked shadows, the terrain's own shadows darken the
// far wall of the pit and leave the slopes facing the sun as they were.
// Played from a read-only folder, the terrain's generated effect is written
// nowhere beside the project: the folder holds the archive alone and the
// frame is drawn.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

TEST(PlayerHeightmapGeneratorGpuTest, TheTerrainIsDrawnAndLit)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::pair<const char*, const char*> grids[] = {{"64", "64"}, {"-5", "16"}};
    for (const auto& [width, height] : grids) {
        SCOPED_TRACE(width);
        std::string document = ReadPlayerData("meshing/heightmap-terrain.script");
        document = ReplaceAll(ReplaceAll(document, "@GRIDWIDTH@", width), "@GRIDHEIGHT@", height);
        document = ReplaceAll(document, "@BAKEDSHADOWS@", "0");
        std::string output;
        const std::string png = PlayToFrame(folder, std::string("terrain") + width, document, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const PlayedFrame frame = ReadPlayedFrame(png);
        ASSERT_GT(frame.width, 0);
        int lit = 0, background = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const Rgb c = frame.At(x, y);
                if (RgbNear(c, Rgb{255, 0, 255}, 24)) ++background;
                else if (c.g > c.r + 20 && c.g > c.b + 20) ++lit;
            }
        // The terrain fills the lower middle; the sky stays above it.
        EXPECT_GT(lit, frame.width * frame.height / 10);
        EXPECT_GT(background, frame.width * frame.height / 4);
        EXPECT_TRUE(RgbNear(frame.At(frame.width / 2, 1), Rgb{255, 0, 255}, 24));
        if (std::string(width) == "64") {
            EXPECT_TRUE(PngMatchesGolden("golden/player-heightmap-terrain", png, {.tolerance = 6, .allowedPixels = 12}));
        }
    }
}

TEST(PlayerHeightmapGeneratorGpuTest, ASunApplyingBakedShadowsDarkensThePit)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::vector<PlayedFrame> frames;
    for (const char* baked : {"0", "1"}) {
        SCOPED_TRACE(baked);
        std::string document = ReadPlayerData("meshing/heightmap-terrain.script");
        document = ReplaceAll(ReplaceAll(document, "@GRIDWIDTH@", "64"), "@GRIDHEIGHT@", "64");
        document = ReplaceAll(document, "@BAKEDSHADOWS@", baked);
        // A sun low over the terrain.
        document = ReplaceAll(document, R"(name="Rotation Pitch" propertyType="1" numChannels="1" value="50")",
                              R"(name="Rotation Pitch" propertyType="1" numChannels="1" value="25")");
        std::string output;
        const std::string png = PlayToFrame(folder, std::string("shadowed") + baked, document, 3, output);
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
            if (b.g + 30 < a.g) ++darker;
            if (b.g > a.g + 8) ++brighter;
        }
    // Shadows only take light away, and some of the terrain is in them.
    EXPECT_GT(darker, plain.width * plain.height / 50);
    EXPECT_EQ(brighter, 0);
    EXPECT_TRUE(RgbNear(shadowed.At(shadowed.width / 2, 1), Rgb{255, 0, 255}, 24));
}

TEST(PlayerHeightmapGeneratorGpuTest, PlayingFromAReadOnlyFolderWritesNothingThere)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = ReadPlayerData("meshing/heightmap-terrain.script");
    document = ReplaceAll(ReplaceAll(document, "@GRIDWIDTH@", "16"), "@GRIDHEIGHT@", "16");
    document = ReplaceAll(document, "@BAKEDSHADOWS@", "0");
    const std::string packed = ZipPlayerProject(folder, "terrain.zip", {{"Tessarine.script", document}});
    const std::string project = folder.Disk("project");
    const std::string archive = project + "/terrain.zip";
    RunCommand("mkdir -p " + ShellQuote(project) + " && mv " + ShellQuote(packed) + " " + ShellQuote(archive) +
               " && chmod 555 " + ShellQuote(project));
    std::string output;
    const std::string png = PlayArchiveToFrame(folder, "terrain", archive, 3, output);
    const std::string listing = ShellOutput("ls -A " + ShellQuote(project));
    RunCommand("chmod 755 " + ShellQuote(project));
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(listing, "terrain.zip\n");
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    int lit = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Rgb c = frame.At(x, y);
            lit += c.g > c.r + 20 && c.g > c.b + 20;
        }
    EXPECT_GT(lit, frame.width * frame.height / 10);
}

} // namespace
