// A document whose nodes set sizes far outside their types' ranges: a
// marching-cubes grid of infinity, a height map of a billion texels a side,
// a 2D field of a billion by none, a flow field a billion high and a precomp
// rendered a billion pixels wide. Unclamped, such grids took the player past
// 2 GB (4.4 GB for the precomp) and past a minute. Each value is clamped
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
            ZipPlayerProject(folder, "sizes.zip", {{"Tessarine.script", ReadPlayerData("document-sizes.script")}});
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
    };
    for (const char* record : records) {
        const size_t first = log.find(record);
        EXPECT_NE(first, std::string::npos) << record << "\n" << log;
        EXPECT_EQ(log.find(record, first + 1), std::string::npos) << "told once: " << record;
    }
    // Nothing else of the clamp is told: the sides in range are not.
    EXPECT_EQ(log.find("\"Grid Depth\""), std::string::npos) << log;
}
