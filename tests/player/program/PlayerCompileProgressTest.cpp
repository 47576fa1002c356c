// A start whose effects are not cached compiles them before its first
// frame. Made slow through the test hook that lengthens every compile
// (TESS_TEST_EFFECT_COMPILE_DELAY_MS, a wait, no work), a first start on an
// empty shader cache starts the compile of its plasma generator's effect at
// load; one whose warm-up waits for its compiles (an object's mesh, whose
// first draw takes its permutation's compile) tells on standard error how
// they go, ending with their total; the second start, its effects cached,
// says nothing of compiling. In a window the loading screen is presented
// while they compile.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/ScopedEnv.h"
#include "support/Shell.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace TessTest;

namespace {

// A root and a plasma generator, whose effect the start compiles at load.
std::string PlasmaDocument()
{
    return Replace(MakeDocument("<EndBehavior value=\"0\"/>"), "</Layer>",
                   "<Effect classId=\"D8716FA9-188C-4B31-BF77-BD48D6BF39B0\" name=\"Root Node\" "
                   "guid=\"0b000000-0000-4000-8000-000000000001\" rect=\"0 0 130 22\">\n"
                   "<Time><Segment start=\"0\" end=\"1000\"/></Time>\n</Effect>\n"
                   "<Effect classId=\"9103DDEE-D3FD-4A1F-A8D1-ACF5147C090C\" name=\"Plasma\" "
                   "guid=\"0b000000-0000-4000-8000-000000000002\" rect=\"0 40 130 62\">\n"
                   "<Time><Segment start=\"0\" end=\"1000\"/></Time>\n<PropertyManager><GRP name=\"Attributes\">"
                   "<PRP name=\"Width\" propertyType=\"1\" numChannels=\"1\" value=\"64\"/>"
                   "<PRP name=\"Height\" propertyType=\"1\" numChannels=\"1\" value=\"36\"/>"
                   "</GRP></PropertyManager>\n</Effect>\n</Layer>");
}

const char* const kStartedAtLoad = "Started the compiles of 1 effects that the document's nodes will ask for.";

} // namespace

TEST(PlayerCompileProgressGpuTest, ALongFirstStartTellsItsCompilesAndTheSecondNothing)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string plasma = ZipPlayerProject(folder, "plasma.zip", {{"Tessarine.script", PlasmaDocument()}});
    // An object's warm-up draw takes the compile of its mesh's permutation.
    const std::string archive = PlainQuadObjectArchive(folder);
    const std::string cache = " +shadercache " + ShellQuote(folder.Disk("cache"));
    std::string started, cold;
    ASSERT_FALSE(
        PlayArchiveToFrame(folder, "plasma", plasma, 1, started, " +shadercache " + ShellQuote(folder.Disk("plasma")))
            .empty())
        << started;
    EXPECT_NE(started.find(kStartedAtLoad), std::string::npos) << started;
    {
        // The warm-up's wait for the permutation takes longer than the
        // quiet second and a half.
        ScopedEnv slow("TESS_TEST_EFFECT_COMPILE_DELAY_MS", "2000");
        ASSERT_FALSE(PlayArchiveToFrame(folder, "object", archive, 1, cold, cache).empty()) << cold;
    }
    static const std::regex line("Compiling effects: [0-9]+ done, [0-9]+ compiling \\([0-9]+\\.[0-9] s\\)\n");
    static const std::regex total("\nCompiled ([0-9]+) effects in [0-9]+\\.[0-9] s\\.\n");
    EXPECT_TRUE(std::regex_search(cold, line)) << cold;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(cold, match, total)) << cold;
    EXPECT_GE(std::stoi(match[1]), 1) << cold;
    // The total ends the report.
    EXPECT_EQ(cold.find("Compiling effects:", size_t(match.position(0))), std::string::npos) << cold;

    std::string warm;
    ASSERT_FALSE(PlayArchiveToFrame(folder, "object", archive, 1, warm, cache).empty()) << warm;
    EXPECT_EQ(warm.find("Compiling effects:"), std::string::npos) << warm;
    EXPECT_EQ(warm.find("\nCompiled "), std::string::npos) << warm;
}

TEST(PlayerCompileProgressWindowTest, TheLoadingScreenIsPresentedWhileEffectsCompile)
{
    XvfbDisplay display;
    ASSERT_TRUE(display.Start("320x240x24"));
    TempFolder folder;
    const std::string archive = ZipPlayerProject(folder, "plasma.zip", {{"Tessarine.script", PlasmaDocument()}});
    folder.MakeFolder("out");
    ScopedEnv slow("TESS_TEST_EFFECT_COMPILE_DELAY_MS", "500");
    const std::string output = ShellOutput(
        "SDL_AUDIODRIVER=dummy timeout 120 " + TessTest::PlayerProgram() + " +nosetup 1 +vsync 0 +document " +
        ShellQuote(archive) + " +automatedtesting 1 " + ShellQuote(folder.Disk("out")) +
        " +width 160 +height 120 +shadercache " + ShellQuote(folder.Disk("cache")) + " 2>&1; echo \"exit=$?\"");
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
    EXPECT_NE(output.find(kStartedAtLoad), std::string::npos) << output;
    static const std::regex frames("The loading screen drew ([0-9]+) frames while effects compiled\\.");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(output, match, frames)) << output;
    EXPECT_GE(std::stoi(match[1]), 1) << output;
}
