// Compiled effects persist between runs of the player: two players started
// at once on an empty shader cache folder compile the document's effects
// and write them side by side; the next run makes every effect from the
// folder's files and compiles nothing.
#include "PlayerTestSupport.h"

#include "d3d11/ShaderCache.h"
#include "support/HeldProcessors.h"
#include "support/NoDisplay.h"
#include "support/ScopedEnv.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <vector>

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

std::filesystem::path DemoFolder() { return std::filesystem::path(TessTest::PlayerProgram()).parent_path(); }

// One start of the demo at 64 x 64 on the shader cache folder cache-<run>,
// the build's translated effects taken from `shipped`: its log (the output
// in <run>.out, its exit status last).
std::string PlayDemo(TempFolder& folder, const std::string& run, const std::string& shipped,
                     const std::string& environment)
{
    ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY TESSARINE_SHIPPED_EFFECTS=" + ShellQuote(shipped) + " "
                + environment + " " + ShellQuote((DemoFolder() / "tessarine-demo").string())
                + " +nosetup 1 +automatedtesting 1 " + ShellQuote(folder.Disk("out-" + run))
                + " +width 64 +height 64 +shadercache " + ShellQuote(folder.Disk("cache-" + run))
                + " +logfile " + ShellQuote(folder.Disk(run + ".log")) + " > "
                + ShellQuote(folder.Disk(run + ".out")) + " 2>&1; echo \"exit=$?\" >> "
                + ShellQuote(folder.Disk(run + ".out")));
    return folder.Read(run + ".log");
}

int ShippedCount(const std::string& log)
{
    std::smatch match;
    static const std::regex record("; ([0-9]+) of the build's effects ");
    return std::regex_search(log, match, record) ? std::stoi(match[1]) : -1;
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

TEST(PlayerShaderCachePeerGpuTest, TheDemosFirstStartTakesTheBuildsEffectsAndCompilesOneThatDoesNotMatch)
{
    // The build translates the effects the demo starts with (bin/effects
    // beside the program): a first start on an empty shader cache folder
    // takes them all from there and compiles nothing; a translated file of
    // another text is refused once and that effect compiled and stored.
    NoDisplay noDisplay;
    TempFolder folder;
    const std::filesystem::path bin = DemoFolder();
    const std::string version = Tessarine::D3D11::ShaderCache::VersionFolderName();
    ASSERT_TRUE(std::filesystem::is_directory(bin / "effects" / version)) << "the build's translation";
    auto play = [&](const std::string& run, const std::string& shipped, const std::string& environment) {
        return PlayDemo(folder, run, shipped, environment);
    };

    // The first start, the effects it took copied aside to learn which.
    const std::string first = play("first", (bin / "effects").string(),
                                   "TESSARINE_SHADER_CACHE_COPY=" + ShellQuote(folder.Disk("taken")));
    ASSERT_NE(folder.Read("first.out").find("exit=0"), std::string::npos) << folder.Read("first.out");
    const CacheCounts counts = CountsInLog(first);
    EXPECT_EQ(counts.read, 0) << first;
    EXPECT_EQ(counts.missed, 0) << first;
    EXPECT_EQ(counts.written, 0) << first;
    std::vector<std::filesystem::path> taken;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Disk("taken/" + version), ignored))
        if (entry.path().extension() == ".scache") taken.push_back(entry.path().filename());
    std::sort(taken.begin(), taken.end());
    // Beside them, the order in which the start first dispatched its compute
    // programs and its first draws (the driver's line, then a hash a line,
    // with what was bound for a program that reads textures and for a
    // draw), then the texts it linked and never bound (" n"), which a later
    // start reads from the build's.
    const std::string order = folder.Read("taken/" + version + "/first-dispatches-tessarine-demo.txt");
    EXPECT_TRUE(std::regex_search(
            order, std::regex("^driver [^\n]+\n([0-9a-f]{16}( [tid][0-9a-f]+[.:][^\n]+)?\n)+([0-9a-f]{16} n\n)+$")))
            << order;
    ASSERT_GE(taken.size(), 2u) << "the uber shader and the helpers' effects";
    EXPECT_EQ(ShippedCount(first), int(taken.size())) << first;
    EXPECT_EQ(folder.Read("first.out").find("Compiled "), std::string::npos) << folder.Read("first.out");

    // A copy of the translation with one file holding another effect.
    const std::filesystem::path shipped = folder.Disk("shipped");
    std::filesystem::copy(bin / "effects", shipped, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(shipped / version / taken[0], shipped / version / taken[1],
                               std::filesystem::copy_options::overwrite_existing);
    const std::string second = play("second", shipped.string(), "");
    ASSERT_NE(folder.Read("second.out").find("exit=0"), std::string::npos) << folder.Read("second.out");
    const std::string refused = "Shader cache file refused (made from another text): " +
                                (shipped / version / taken[1]).string();
    const size_t at = second.find(refused);
    EXPECT_NE(at, std::string::npos) << second;
    EXPECT_EQ(second.find("Shader cache file refused", at + 1), std::string::npos) << "once: " << second;
    const CacheCounts mended = CountsInLog(second);
    EXPECT_EQ(mended.missed, 1) << second;
    EXPECT_EQ(mended.written, 1) << second;
    EXPECT_EQ(ShippedCount(second), int(taken.size()) - 1) << second;
    // The translated effects draw what compiled ones do.
    EXPECT_EQ(folder.Read("out-first/tessarine-demo.png"), folder.Read("out-second/tessarine-demo.png"));
    EXPECT_FALSE(folder.Read("out-first/tessarine-demo.png").empty());
}

TEST(PlayerShaderCachePeerGpuTest, ProgramsLinkedAheadOnOtherContextsDrawTheSameFrame)
{
    // A first start as installed: the effects the demo predicts at load and
    // those it makes link their GL programs on other contexts while the
    // main thread goes on, and with the driver's shader cache on (a fresh
    // machine's: an empty folder) those contexts make the code of the
    // compute programs made, which the main context then reads from the
    // cache. The frame is the same bytes as a start whose programs all link
    // on the main thread, or whose driver cache is off, and the cache
    // counts the same.
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string shipped = (DemoFolder() / "effects").string();
    const std::string ahead = PlayDemo(folder, "ahead", shipped,
                                       "TESSARINE_WORKER_CONTEXT=1 MESA_SHADER_CACHE_DISABLE=false MESA_SHADER_CACHE_DIR="
                                           + ShellQuote(folder.Disk("driver-cache")));
    const std::string here = PlayDemo(folder, "here", shipped, "TESSARINE_WORKER_CONTEXT=0");
    const std::string uncached = PlayDemo(folder, "uncached", shipped, "MESA_SHADER_CACHE_DISABLE=true");
    for (const char* run : {"ahead", "here", "uncached"})
        ASSERT_NE(folder.Read(std::string(run) + ".out").find("exit=0"), std::string::npos)
            << folder.Read(std::string(run) + ".out");
    std::smatch match;
    static const std::regex record("([0-9]+) GL programs were linked ahead on other OpenGL contexts");
    ASSERT_TRUE(std::regex_search(ahead, match, record)) << ahead;
    EXPECT_GT(std::stoi(match[1]), 0);
    EXPECT_FALSE(std::regex_search(here, match, record)) << here;
    EXPECT_TRUE(std::regex_search(uncached, match, record)) << uncached;
    static const std::regex prepared("; ([0-9]+) compute programs had their code made there");
    ASSERT_TRUE(std::regex_search(ahead, match, prepared)) << ahead;
    EXPECT_GT(std::stoi(match[1]), 0);
    EXPECT_FALSE(std::regex_search(here, match, prepared)) << here;
    EXPECT_FALSE(std::regex_search(uncached, match, prepared)) << "the driver's cache off: " << uncached;
    const CacheCounts aheadCounts = CountsInLog(ahead), hereCounts = CountsInLog(here);
    EXPECT_EQ(aheadCounts.read, hereCounts.read);
    EXPECT_EQ(aheadCounts.missed, 0) << ahead;
    EXPECT_EQ(aheadCounts.written, 0) << ahead;
    EXPECT_EQ(ShippedCount(ahead), ShippedCount(here));
    EXPECT_GT(ShippedCount(ahead), 0) << ahead;
    const std::string frame = folder.Read("out-ahead/tessarine-demo.png");
    EXPECT_FALSE(frame.empty());
    EXPECT_EQ(frame, folder.Read("out-here/tessarine-demo.png"));
    EXPECT_EQ(frame, folder.Read("out-uncached/tessarine-demo.png"));
}

TEST(PlayerShaderCachePeerGpuTest, TextsTheBuildsStartNeverBoundAreLinkedAtTheirBindAndDrawTheSameFrame)
{
    // The build's start records the texts it linked and never bound; a
    // first start given them makes their shaders without linking them (a
    // bind would link them), and draws the same bytes as a start given the
    // same files without those lines, which links every shader it makes.
    NoDisplay noDisplay;
    TempFolder folder;
    const std::filesystem::path bin = DemoFolder();
    const std::string version = Tessarine::D3D11::ShaderCache::VersionFolderName();
    const std::filesystem::path plain = folder.Disk("plain");
    std::filesystem::copy(bin / "effects", plain, std::filesystem::copy_options::recursive);
    int unboundLines = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(plain / version, ignored)) {
        if (entry.path().filename().string().rfind("first-dispatches-", 0) != 0) continue;
        const std::string name = std::filesystem::relative(entry.path(), folder.Disk("")).string();
        const std::string lines = folder.Read(name);
        std::string kept;
        for (size_t at = 0, end; at < lines.size(); at = end + 1) {
            end = std::min(lines.find('\n', at), lines.size());
            const std::string line = lines.substr(at, end - at);
            if (line.size() > 2 && line.compare(line.size() - 2, 2, " n") == 0)
                ++unboundLines;
            else
                kept += line + "\n";
        }
        folder.Write(name, kept);
    }
    ASSERT_GT(unboundLines, 0) << "the build's starts each record theirs";
    const std::string driverCache = "MESA_SHADER_CACHE_DISABLE=false MESA_SHADER_CACHE_DIR=";
    const std::string later =
            PlayDemo(folder, "later", (bin / "effects").string(), driverCache + ShellQuote(folder.Disk("driver-later")));
    const std::string linked = PlayDemo(folder, "linked", plain.string(), driverCache + ShellQuote(folder.Disk("driver-linked")));
    for (const char* run : {"later", "linked"})
        ASSERT_NE(folder.Read(std::string(run) + ".out").find("exit=0"), std::string::npos)
            << folder.Read(std::string(run) + ".out");
    std::smatch match;
    static const std::regex record("; ([0-9]+) shaders had their GL program's link left to their first bind, "
                                   "([0-9]+) of them bound");
    ASSERT_TRUE(std::regex_search(later, match, record)) << later;
    EXPECT_GT(std::stoi(match[1]), 0);
    EXPECT_LT(std::stoi(match[2]), std::stoi(match[1])) << "most stay unbound in a start like the build's";
    EXPECT_FALSE(std::regex_search(linked, match, record)) << linked;
    EXPECT_EQ(later.find("does not link"), std::string::npos) << later;
    EXPECT_EQ(CountsInLog(later).read, CountsInLog(linked).read);
    EXPECT_EQ(ShippedCount(later), ShippedCount(linked));
    const std::string frame = folder.Read("out-later/tessarine-demo.png");
    EXPECT_FALSE(frame.empty());
    EXPECT_EQ(frame, folder.Read("out-linked/tessarine-demo.png"));
}

TEST(PlayerShaderCachePeerGpuTest, EffectsHoldingOnePassShareItsShaderAndDrawTheSameFrame)
{
    // The demo's effects hold some passes in common (a full-screen
    // triangle, a plain colour): the device makes each such shader once and
    // hands it to every effect that asks, and the frame is the same bytes as
    // a start that makes one for each (TESSARINE_SHARED_SHADERS=0).
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string shipped = (DemoFolder() / "effects").string();
    const std::string shared = PlayDemo(folder, "shared", shipped, "");
    const std::string each = PlayDemo(folder, "each", shipped, "TESSARINE_SHARED_SHADERS=0");
    for (const char* run : {"shared", "each"})
        ASSERT_NE(folder.Read(std::string(run) + ".out").find("exit=0"), std::string::npos)
            << folder.Read(std::string(run) + ".out");
    std::smatch match;
    static const std::regex record("; ([0-9]+) shaders were made from the blob of one alive and share it");
    ASSERT_TRUE(std::regex_search(shared, match, record)) << shared;
    EXPECT_GT(std::stoi(match[1]), 0);
    EXPECT_FALSE(std::regex_search(each, match, record)) << each;
    EXPECT_EQ(ShippedCount(shared), ShippedCount(each));
    const std::string frame = folder.Read("out-shared/tessarine-demo.png");
    EXPECT_FALSE(frame.empty());
    EXPECT_EQ(frame, folder.Read("out-each/tessarine-demo.png"));
}

// The files of a folder and of its subfolders, by their paths within it.
std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
        if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), folder).string());
    return files;
}

TEST(PlayerShaderCachePeerGpuTest, CodeMadeAheadWithStandInsOfTheRecordedBindingsAndDrawsIsTheCodeTheStartMakes)
{
    // The FFT blur's compute programs read and write images of formats
    // other than their texts' (programs of other formats) and read
    // textures; its draws sample textures. A start records what each
    // program bound at its first dispatch, and each pair of programs' first
    // draw's state, beside the effects it took; a first start given them (a
    // fresh driver cache) makes their code on the linking contexts with
    // stand-ins of those bindings and draws. Each variant is kept in the
    // driver's cache under its
    // key, so the cache then holds exactly the files of a start that made
    // every variant on its main context: a stand-in of another key would
    // leave a file of its own, and the main context's first dispatch would
    // make its code again. The frame is the same bytes.
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = Replace(ReadPlayerData("image-filter-box.script"), "FILTER_CLASS",
                                   "CA7F3179-6E0A-4b1f-9865-9538EFC9B3FF");
    document = Replace(document, "FILTER_SETTINGS", "");
    auto play = [&](const std::string& run, const char* shipped, const char* copy, const char* worker) {
        const std::string archive = ZipPlayerProject(folder, run + ".zip", {{"Tessarine.script", document}});
        ScopedEnv shippedEffects("TESSARINE_SHIPPED_EFFECTS", shipped);
        ScopedEnv copied("TESSARINE_SHADER_CACHE_COPY", copy);
        ScopedEnv workerContext("TESSARINE_WORKER_CONTEXT", worker);
        ScopedEnv cacheOn("MESA_SHADER_CACHE_DISABLE", "false");
        ScopedEnv driverCache("MESA_SHADER_CACHE_DIR", folder.Disk("driver-" + run).c_str());
        std::string output;
        const std::string png = PlayArchiveToFrame(folder, run, archive, 3, output,
                                                   " +logfile " + ShellQuote(folder.Disk(run + ".log")));
        EXPECT_FALSE(png.empty()) << run << "\n" << output;
        return png.empty() ? std::string() : folder.Read("out-" + run + "/" + run + ".png");
    };
    const std::string recorded = play("record", "off", folder.Disk("copy").c_str(), "0");
    const std::string version = Tessarine::D3D11::ShaderCache::VersionFolderName();
    std::error_code ignored;
    std::string order;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Disk("copy/" + version), ignored))
        if (entry.path().filename().string().rfind("first-dispatches-", 0) == 0) order = folder.Read(
                std::filesystem::relative(entry.path(), folder.Disk("")).string());
    // The compute programs whose bindings are described (a line of a hash
    // and more), and the first draws (a line of the draw's token).
    auto lines = [&order](const char* pattern) {
        const std::regex line(pattern);
        return std::distance(std::sregex_iterator(order.begin(), order.end(), line), std::sregex_iterator());
    };
    const std::ptrdiff_t bound = lines("\n[0-9a-f]{16} [ti]"), draws = lines("\n[0-9a-f]{16} d");
    EXPECT_GT(bound, 0) << order;
    EXPECT_GT(draws, 0) << order;
    EXPECT_NE(order.find(" i"), std::string::npos) << "an image: " << order;
    EXPECT_NE(order.find(" q"), std::string::npos) << "a program of other image formats: " << order;

    const std::string ahead = play("ahead", folder.Disk("copy").c_str(), nullptr, "1");
    const std::string here = play("here", folder.Disk("copy").c_str(), nullptr, "0");
    std::smatch match;
    const std::string log = folder.Read("ahead.log");
    // All of them with two linking threads or more (three processors); one
    // thread makes the order's last first and leaves those the main
    // context reaches first to it.
    cpu_set_t processors;
    const int count = sched_getaffinity(0, sizeof(processors), &processors) == 0 ? CPU_COUNT(&processors) : 2;
    static const std::regex prepared("; ([0-9]+) compute programs had their code made there");
    static const std::regex drawn("; ([0-9]+) pairs of programs had their first draw's code made there");
    if (count >= 3) {
        ASSERT_TRUE(std::regex_search(log, match, prepared)) << log;
        EXPECT_GE(std::stoi(match[1]), bound) << order;
        ASSERT_TRUE(std::regex_search(log, match, drawn)) << log;
        EXPECT_EQ(std::stoi(match[1]), draws) << order;
    } else if (std::regex_search(log, match, drawn)) {
        EXPECT_LE(std::stoi(match[1]), draws) << order;
    }
    // Held to two processors: one linking thread, which makes the order's
    // last first while the main context makes the earliest, waiting for
    // what the thread is making; the same code as the main context's alone
    // on two processors (the driver's cache keys its entries by the
    // processors the process may use too), none of it of another key.
    std::string two, twoHere;
    RunHeldToProcessors(2, [&] {
        two = play("two", folder.Disk("copy").c_str(), nullptr, "1");
        twoHere = play("two-here", folder.Disk("copy").c_str(), nullptr, "0");
    });
    const std::string twoLog = folder.Read("two.log");
    ASSERT_TRUE(std::regex_search(twoLog, match, std::regex("; ([0-9]+) GL programs were linked ahead"))) << twoLog;
    const std::set<std::string> madeAhead = FilesIn(folder.Disk("driver-ahead")), madeHere = FilesIn(folder.Disk("driver-here"));
    EXPECT_FALSE(madeHere.empty());
    EXPECT_EQ(madeAhead, madeHere);
    EXPECT_FALSE(FilesIn(folder.Disk("driver-two-here")).empty());
    EXPECT_EQ(FilesIn(folder.Disk("driver-two")), FilesIn(folder.Disk("driver-two-here")));
    EXPECT_FALSE(recorded.empty());
    EXPECT_EQ(ahead, recorded);
    EXPECT_EQ(here, recorded);
    EXPECT_EQ(two, recorded);
    EXPECT_EQ(twoHere, recorded);
}

} // namespace
