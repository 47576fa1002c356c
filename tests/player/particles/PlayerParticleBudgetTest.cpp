// A particle system whose "Num Particles" (100,000,000) asks for the
// list's largest count, 16,777,216 particles: their buffers took the player
// to 3 GB and, too large to bind, drew nothing. The count is clamped to the
// buffers' memory budget with a record naming the node; the system then
// runs: the box of the parent-to-vertex node below it sits on particle 0.
// (Half a GB of buffers made and stepped on a software rasteriser: this is
// the slowest of the particle tests.)
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

TEST(PlayerParticleBudgetPeerGpuTest, AHugeParticleCountIsClampedToTheBudgetAndDraws)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string archive =
            ZipPlayerProject(folder, "crowd.zip", {{"Tessarine.script", ReadPlayerData("particle-budget.script")}});
    PlayerProcess run;
    ASSERT_TRUE(run.Start({"+document", archive, "+automatedtesting", "1", folder.Disk("out"), "+width", "128",
                           "+height", "128", "+logfile", folder.Disk("player.log")},
                          folder.Disk("output.txt")));
    const bool ended = run.WaitForEnd(60 * kSanitizerAllowance);
    const std::string output = ReadFile(folder.Disk("output.txt"));
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(run.TermSignal(), 0) << output;
    EXPECT_EQ(run.ExitCode(), 0) << output;
    // The 512 MB of particle buffers (in main memory on a software
    // rasteriser) and the player's own 230 MB; unclamped it was 3 GB. The
    // sanitizer build's shadow and quarantine of those buffers say nothing
    // of the player's own use: only the normal build measures it.
    if (kSanitizerAllowance == 1) {
        EXPECT_LT(run.PeakMegabytes(), 1024) << "peak " << run.PeakMegabytes() << " MB";
    }
    EXPECT_NE(ReadFile(folder.Disk("player.log"))
                      .find("node \"Crowd\": \"Num Particles\" 100000000 asks for 16777216 particles"),
              std::string::npos)
            << output;
    ASSERT_TRUE(folder.Exists("out/crowd.png")) << output;
    EXPECT_GT(CoveredCentre(folder.Disk("out/crowd.png")).count, 4) << "the box on particle 0 is drawn";
}
