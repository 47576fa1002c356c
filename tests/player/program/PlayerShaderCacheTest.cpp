// Compiled effects persist between runs of the player: two players started
// at once on an empty shader cache folder compile the document's effects
// and write them side by side; the next run makes every effect from the
// folder's files and compiles nothing.
#include "PlayerTestSupport.h"

#include "d3d11/ShaderCache.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace TessTest;

namespace {

// The counts of the render device's closing record.
struct CacheCounts {
    int read = -1, missed = -1, written = -1;
};

CacheCounts CountsInLog(const std::string& log)
{
    CacheCounts counts;
    std::smatch match;
    static const std::regex record("Shader cache [^\\n]*: ([0-9]+) read, ([0-9]+) missed, ([0-9]+) written");
    if (std::regex_search(log, match, record)) {
        counts.read = std::stoi(match[1]);
        counts.missed = std::stoi(match[2]);
        counts.written = std::stoi(match[3]);
    }
    return counts;
}

TEST(PlayerShaderCachePeerGpuTest, TheSecondRunOfADocumentCompilesNothing)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string archive =
        ZipPlayerProject(folder, "box.zip", {{"Tessarine.script", ReadPlayerData("shape-box.script")}});
    const std::string cache = folder.Disk("cache");
    // The cold runs name the folder through the environment, the warm run
    // through the player's option.
    auto command = [&](const std::string& run, const std::string& environment, const std::string& option) {
        return "env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " " + TessTest::PlayerProgram()
               + " +nosetup 1 +document " + ShellQuote(archive) + " +automatedtesting 3 "
               + ShellQuote(folder.Disk("out-" + run)) + " +width 64 +height 64 +logfile "
               + ShellQuote(folder.Disk(run + ".log")) + option + " > " + ShellQuote(folder.Disk(run + ".out"))
               + " 2>&1; echo \"exit=$?\" >> " + ShellQuote(folder.Disk(run + ".out"));
    };
    const std::string cold = "TESSARINE_SHADER_CACHE=" + ShellQuote(cache);
    ShellOutput("( " + command("cold-a", cold, "") + " ) & ( " + command("cold-b", cold, "") + " ) & wait");
    const std::string versionFolder = cache + "/" + Tessarine::D3D11::ShaderCache::VersionFolderName();
    size_t entries = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(versionFolder, ignored)) {
        EXPECT_EQ(entry.path().extension(), ".scache") << "no temporary file is left: " << entry.path();
        ++entries;
    }
    EXPECT_GT(entries, 1u) << "the uber shader and the helpers' effects";
    for (const char* run : {"cold-a", "cold-b"}) {
        const std::string output = folder.Read(std::string(run) + ".out");
        EXPECT_NE(output.find("exit=0"), std::string::npos) << run << "\n" << output;
        EXPECT_EQ(output.find("Shader cache file refused"), std::string::npos) << run << "\n" << output;
        EXPECT_NE(output.find("Miss Hash"), std::string::npos) << run;
        // Whatever one run missed it compiled and wrote; whatever the other
        // wrote first it may have read.
        const CacheCounts counts = CountsInLog(folder.Read(std::string(run) + ".log"));
        EXPECT_GT(counts.missed, 0) << run;
        EXPECT_EQ(counts.written, counts.missed) << run;
        EXPECT_EQ(size_t(counts.read + counts.missed), entries) << run;
    }

    ShellOutput(command("warm", "-u TESSARINE_SHADER_CACHE", " +shadercache " + ShellQuote(cache)));
    const std::string output = folder.Read("warm.out");
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
    EXPECT_EQ(output.find("Miss Hash"), std::string::npos) << output;
    const CacheCounts counts = CountsInLog(folder.Read("warm.log"));
    EXPECT_EQ(size_t(counts.read), entries);
    EXPECT_EQ(counts.missed, 0);
    EXPECT_EQ(counts.written, 0);
    // The effects made from the files draw the same frame.
    const std::string coldFrame = folder.Disk("out-cold-a/box.png");
    const std::string warmFrame = folder.Disk("out-warm/box.png");
    ASSERT_TRUE(folder.Exists("out-warm/box.png"));
    for (const auto& [x, y] : {std::pair{32, 32}, std::pair{2, 2}})
        EXPECT_EQ(PngPixel(warmFrame, x, y), PngPixel(coldFrame, x, y)) << x << "," << y;
}

TEST(PlayerShaderCachePeerGpuTest, AnObjectDocumentsFirstStartDrawsAndCountsAsItsSecond)
{
    // The permutation the object's mesh draws with starts compiling before
    // the document's resources load and is taken at the first draw: the
    // cache's counts and the frame are those of a compile at the draw. (A
    // permutation foreseen and not drawn is written too, as the device
    // closes, but neither missed nor read.)
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string archive = PlainQuadObjectArchive(folder);
    const std::string cache = folder.Disk("cache");
    auto play = [&](const std::string& run) {
        ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY TESSARINE_SHADER_CACHE=" + ShellQuote(cache) + " "
                    + TessTest::PlayerProgram() + " +nosetup 1 +document " + ShellQuote(archive)
                    + " +automatedtesting 1 " + ShellQuote(folder.Disk("out-" + run))
                    + " +width 64 +height 36 +logfile " + ShellQuote(folder.Disk(run + ".log")) + " > "
                    + ShellQuote(folder.Disk(run + ".out")) + " 2>&1");
        return CountsInLog(folder.Read(run + ".log"));
    };
    const CacheCounts cold = play("cold");
    EXPECT_EQ(cold.read, 0) << folder.Read("cold.out");
    EXPECT_GT(cold.missed, 0);
    EXPECT_GE(cold.written, cold.missed);
    const CacheCounts warm = play("warm");
    EXPECT_EQ(warm.read, cold.missed) << folder.Read("warm.out");
    EXPECT_EQ(warm.missed, 0);
    const std::string coldFrame = folder.Disk("out-cold/object.png"), warmFrame = folder.Disk("out-warm/object.png");
    ASSERT_TRUE(folder.Exists("out-cold/object.png")) << folder.Read("cold.out");
    ASSERT_TRUE(folder.Exists("out-warm/object.png"));
    EXPECT_NE(PngPixel(coldFrame, 32, 18), PngPixel(coldFrame, 1, 1)) << "the quad is drawn";
    for (const auto& [x, y] : {std::pair{32, 18}, std::pair{1, 1}, std::pair{20, 10}})
        EXPECT_EQ(PngPixel(coldFrame, x, y), PngPixel(warmFrame, x, y)) << x << "," << y;
}

} // namespace
