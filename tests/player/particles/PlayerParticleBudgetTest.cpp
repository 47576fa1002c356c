// A particle system whose "Num Particles" (100,000,000) asks for the
// list's largest count, 16,777,216 particles: their buffers took the player
// to 3 GB and, too large to bind, drew nothing. The count is clamped to the
// buffers' memory budget with a record naming the node; the system then
// runs: the box of the parent-to-vertex node below it sits on particle 0.
// (Half a GB of buffers made and stepped on a software rasteriser: this is
// the slowest of the particle tests.) A ball of points whose "Num
// Particles" 8192 asks for 67 million: within the budget its point records
// (52 bytes a particle) still took a buffer larger than the device binds
// as one view, so every frame asserted and the ball stayed empty. The count
// is clamped to what the widest per-particle buffer binds, told once, and
// the ball is drawn.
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
    // The particle buffers (within the 512 MB budget, in main memory on a
    // software rasteriser) and the player's own 230 MB; unclamped it was 3 GB. The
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

TEST(PlayerParticleBudgetPeerGpuTest, ACountBeyondTheLargestViewIsClampedOnceAndTheBallIsDrawn)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png =
            PlayFilesToFrame(folder, "ball", {{"Tessarine.script", ReadPlayerData("particles/num-particles-8192.script")}},
                             2, output, " +logfile " + ShellQuote(folder.Disk("ball.log")));
    ASSERT_FALSE(png.empty()) << output;
    const std::string log = ReadFile(folder.Disk("ball.log"));
    EXPECT_EQ((output + log).find("ASSERT"), std::string::npos) << output << log;
    const std::string clamp = "node \"Ball\": \"Num Particles\" 8192 asks for 16777216 particles";
    size_t told = 0;
    for (size_t at = log.find(clamp); at != std::string::npos; at = log.find(clamp, at + 1)) ++told;
    EXPECT_EQ(told, 1u) << log;
    EXPECT_NE(log.find("bytes a storage buffer view binds on this device; clamped to 2097152 particles"),
              std::string::npos)
            << log;
    // The ball: a disc of points about the frame's centre.
    const CoveredArea ball = CoveredCentre(png);
    EXPECT_GT(ball.count, 40) << output;
}
