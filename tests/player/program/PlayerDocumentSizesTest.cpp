// A document whose nodes set sizes far outside their types' ranges: a
// marching-cubes grid of infinity, a height map of a billion texels a side,
// a 2D field of a billion by none, a flow field a billion high, a precomp
// rendered a billion pixels wide, a picture of 20,000 x 20,000 pixels, and
// the light bakers', final gathering's, multi-camera's and pixellate's
// sizes. Unclamped, such grids took the player past 2 GB (4.4 GB for the
// precomp) and past a minute. Each value is clamped
// before anything is made, with one warning naming the node and the
// property, and the frame comes. (The budget that then halves a grid too
// large for a node is checked beside the clamp's own tests; here the other
// sides stay small, so the frame is cheap.)
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

TEST(PlayerDocumentSizesGpuTest, OutOfRangeSizesAreClampedWithOneWarningEachAndTheFrameComes)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string archive =
            ZipPlayerProject(folder, "sizes.zip",
                             {{"Tessarine.script", ReadPlayerData("document-sizes.script")},
                              {"images/wide.png", ReadFile(SourceDir() + "/fuzz/corpus/png_loader/" +
                                                           "grey-20000-square-past-the-texture-side.png")}});
    PlayerProcess run;
    ASSERT_TRUE(run.Start({"+document", archive, "+automatedtesting", "2", folder.Disk("out"), "+width", "64",
                           "+height", "64", "+logfile", folder.Disk("player.log")},
                          folder.Disk("output.txt")));
    const bool ended = run.WaitForEnd(60 * kSanitizerAllowance);
    const std::string output = ReadFile(folder.Disk("output.txt"));
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(run.ExitCode(), 0) << output;
    ASSERT_TRUE(folder.Exists("out/sizes.png")) << output;
    if (kSanitizerAllowance == 1) {
        EXPECT_LT(run.PeakMegabytes(), 1024) << "peak " << run.PeakMegabytes() << " MB";
    }
    const std::string log = ReadFile(folder.Disk("player.log"));
    const char* const records[] = {
            "node \"Metaballs\": \"Grid Width\" 2147483647 is outside 16..256; clamped to 256",
            "node \"Metaballs\": \"Grid Height\" -7 is outside 16..256; clamped to 16",
            "node \"Terrain\": \"Grid Width\" 1000000000 is outside 16..8192; clamped to 8192",
            "node \"Terrain\": \"Grid Height\" -1 is outside 16..8192; clamped to 16",
            "node \"Flat Field\": \"Width\" 1000000000 is outside 1..8192; clamped to 8192",
            "node \"Flat Field\": \"Height\" 0 is outside 1..8192; clamped to 1",
            "node \"Flow\": \"Height\" 1000000000 is outside 1..2048; clamped to 2048",
            "node \"Precomp\": \"Render Width\" 1000000000 is outside 4..16384; clamped to 16384",
            "node \"Precomp\": \"Render Height\" 1 is outside 4..16384; clamped to 4",
            "node \"Pixellate\": \"Resolution\" -3 is outside 1..16384; clamped to 1",
            "node \"Gathering\": \"Grid Size\" 1000000000 is not 16, 32 or 64; clamped to 64",
            "node \"Gathering\": \"Lightmap Size\" -5 is outside 128..1024; clamped to 128",
            "node \"Views\": \"Width Resolution\" 1000000000 is not within 0..8192; clamped to 8192",
            "node \"Views\": \"Height Resolution\" -1 is not within 0..8192; clamped to 8192",
            "node \"Baker\": \"Lightmap Width\" 1000000000 is outside 4..4096; clamped to 4096",
            "node \"Baker\": \"Lightmap Height\" 2 is outside 4..4096; clamped to 4",
            "node \"Level Baker\": \"Lightmap Width\" 70000 is not within 0..4096; clamped to 4096",
    };
    for (const char* record : records) {
        const size_t first = log.find(record);
        EXPECT_NE(first, std::string::npos) << record << "\n" << log;
        EXPECT_EQ(log.find(record, first + 1), std::string::npos) << "told once: " << record;
    }
    // The picture, past the largest texture side, is refused before its
    // 400 MB of pixels are made, by name.
    EXPECT_NE(output.find("PNG image too large: 20000 x 20000, past the 16384 pixels a texture's side can be"),
              std::string::npos)
            << output;
    EXPECT_NE(output.find("unable to load texture: images\\wide.png"), std::string::npos) << output;
    // Nothing else of the clamp is told: the sides in range are not.
    EXPECT_EQ(log.find("\"Grid Depth\""), std::string::npos) << log;
}
