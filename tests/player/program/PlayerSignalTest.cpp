// SIGTERM and SIGINT end the player cleanly wherever it is: while the
// render device is made, while the document loads, while it warms up, while
// it plays and while a script of the document runs an endless loop. It
// quits through the main loop: exit code 0, no death by the signal, the
// request and the end in the log as its last record.
#include "PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

struct SignalCase {
    const char* when;
    const char* record; // the log record after which the signal is sent
    double after;       // and the seconds waited after it
    int signal;
    const char* name;
    double within = 10.0; // seconds the player may take to end after it
};

// Plays a project (a document of one plain layer unless given) headless and
// sends each case's signal at its point; lastLog: the log of the last run.
void ExpectCleanQuits(const std::vector<SignalCase>& cases,
                      const std::vector<std::pair<std::string, std::string>>& files, std::string* lastLog = nullptr)
{
    TempFolder folder;
    const std::string archive = ZipPlayerProject(folder, "signal.zip", files);
    int run = 0;
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " while " + c.when);
        const std::string log = folder.Disk("player" + std::to_string(run) + ".log");
        const std::string output = folder.Disk("output" + std::to_string(run++) + ".txt");
        PlayerProcess player;
        ASSERT_TRUE(player.Start({"+document", archive, "+width", "64", "+height", "64", "+logfile", log}, output));
        ASSERT_TRUE(player.WaitForText(log, c.record, 30.0)) << ReadFile(output);
        if (c.after > 0) ::usleep(useconds_t(c.after * 1e6));
        ASSERT_TRUE(player.Signal(c.signal));
        ASSERT_TRUE(player.WaitForEnd(c.within)) << "the player went on after the signal";
        EXPECT_EQ(player.TermSignal(), 0);
        EXPECT_EQ(player.ExitCode(), 0) << ReadFile(output);
        const std::string records = ReadFile(log);
        if (lastLog) *lastLog = records;
        EXPECT_NE(records.find(std::string("Quit requested by ") + c.name + "."), std::string::npos) << records;
        const std::string last = "Player ended with exit code 0.\r\n";
        EXPECT_TRUE(records.size() >= last.size() &&
                    records.compare(records.size() - last.size(), last.size(), last) == 0)
            << records.substr(records.size() > 400 ? records.size() - 400 : 0);
        EXPECT_EQ(records.find("Invalid script"), std::string::npos) << "a stopped load is no damaged document";
    }
}

void ExpectCleanQuits(const std::vector<SignalCase>& cases, const std::string& document = MakeDocument(""))
{
    ExpectCleanQuits(cases, {{"Tessarine.script", document}});
}

// A document of a chain of Nulls written deepest first and a long track
// (scripts/gen-long-document.py).
std::string LongDocument(int nulls, int keys)
{
    TempFolder folder;
    const std::string path = folder.Disk("long.script");
    RunCommand("/usr/bin/python3 " + ShellQuote(SourceDir() + "/scripts/gen-long-document.py") + " " +
               ShellQuote(path) + " --nulls " + std::to_string(nulls) + " --keys " + std::to_string(keys));
    return ReadFile(path);
}

} // namespace

TEST(PlayerSignalPeerGpuTest, SigtermAndSigintQuitCleanlyWhileStarting)
{
    ExpectCleanQuits({
        {"making the render device", "RenderDevice.EnumDevices", 0.0, SIGTERM, "SIGTERM"},
        {"loading the document", "Loading document.", 0.0, SIGINT, "SIGINT"},
    });
}

TEST(PlayerSignalPeerGpuTest, SigtermAndSigintQuitCleanlyWhilePlaying)
{
    ExpectCleanQuits({
        {"playing", "Loading document completed.", 0.3, SIGTERM, "SIGTERM"},
        {"playing", "Loading document completed.", 0.3, SIGINT, "SIGINT"},
    });
}

// A long document (a chain of 20,000 Nulls written deepest first and a track
// of 50,000 keys; its load takes seconds) stops loading at the next element.
TEST(PlayerSignalPeerGpuTest, SigtermQuitsCleanlyWhileALongDocumentLoads)
{
    const std::string document = LongDocument(20000, 50000);
    ASSERT_FALSE(document.empty());
    ExpectCleanQuits({{"loading a long document", "Loading document.", 0.0, SIGTERM, "SIGTERM", 5.0}}, document);
}

// Right after its load, a chain of a few thousand Nulls is in the warm-up's
// passes, which stop at their next step.
TEST(PlayerSignalPeerGpuTest, SigtermQuitsCleanlyWhileAChainWarmsUp)
{
    const std::string document = LongDocument(3000, 1000);
    ASSERT_FALSE(document.empty());
    ExpectCleanQuits({{"warming up", "Loading document completed.", 0.0, SIGTERM, "SIGTERM", 5.0}}, document);
}

// A script whose Update never returns is stopped by the quit request, with
// one record naming it.
TEST(PlayerSignalPeerGpuTest, SigtermStopsAScriptInAnEndlessLoop)
{
    const std::string document = Replace(ReadPlayerData("scripting/javascript-box.script"), "box.js", "endless.js");
    const std::string script = "Log('compiled');\n"
                               "function Update() { Log('looping'); for (;;) {} }\n";
    std::string records;
    ExpectCleanQuits({{"a script loops", "Javascript: looping", 0.3, SIGTERM, "SIGTERM", 5.0}},
                     {{"Tessarine.script", document}, {"endless.js", script}}, &records);
    const std::string stopped = "Javascript: script \"endless.js\" stopped, the player is quitting";
    const size_t at = records.find(stopped);
    EXPECT_NE(at, std::string::npos) << records;
    EXPECT_EQ(records.find(stopped, at + 1), std::string::npos) << "one record";
    EXPECT_EQ(records.find("Javascript: looping", records.find("Javascript: looping") + 1), std::string::npos)
            << "no frame after the stop";
}

// A large FBX scene (a grid of 1,000,000 triangles written by tests/tools/
// fbx_large_grid.py) stops loading inside the FBX library's read: the
// library answers the request between its records and arrays, and the log
// says where its read stopped.
TEST(PlayerSignalPeerGpuTest, SigtermStopsTheFbxLibrarysReadOfALargeScene)
{
    TempFolder folder;
    const std::string grid = folder.Disk("grid.fbx");
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + ShellQuote(SourceDir() + "/tests/tools/fbx_large_grid.py") + " "
                         + ShellQuote(grid) + " 1000000 > /dev/null"),
              0);
    std::string log;
    ExpectCleanQuits(
            {{"the FBX library reads a large scene", "Vodoravo FBX SDK version", 0.0, SIGTERM, "SIGTERM", 5.0}},
            {{"Tessarine.script", ReadFile(TestDataDir() + "/player/objects/fbx-box.script")},
             {"scenes/box.fbx", ReadFile(grid)}},
            &log);
    EXPECT_NE(log.find("stopped after its read. The read of "), std::string::npos) << log;
}

// A scene of 2,000 models of one geometry (tests/tools/fbx_many_models.py on
// assimp-testmodels' box.fbx) asked to quit while it loads: wherever the
// signal finds it (the library's read, the records, the layers, the nodes
// or the next element of the document), the player ends through its quit
// path, and the load's own record, when it had one, names the file.
TEST(PlayerSignalPeerGpuTest, SigtermQuitsCleanlyWhileThousandsOfModelsOfOneGeometryLoad)
{
    TempFolder folder;
    const std::string models = folder.Disk("models.fbx");
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + ShellQuote(SourceDir() + "/tests/tools/fbx_many_models.py")
                         + " /usr/share/assimp/models/FBX/box.fbx " + ShellQuote(models) + " 2000 --spacing 0.6"),
              0);
    const std::string document = ReplaceAll(ReplaceAll(ReadPlayerData("objects/fbx-one-scene.script"), "@MODEL@",
                                                       "model.fbx"),
                                            "@SCALE@", "0.6");
    std::string log;
    ExpectCleanQuits({{"thousands of models load", "Importing FBX File..", 0.0, SIGTERM, "SIGTERM", 5.0}},
                     {{"Tessarine.script", document}, {"scenes/model.fbx", ReadFile(models)}}, &log);
    for (size_t at = log.find("Quit requested: the "); at != std::string::npos;
         at = log.find("Quit requested: the ", at + 1)) {
        const std::string record = log.substr(at, log.find('\n', at) - at);
        EXPECT_NE(record.find("model.fbx"), std::string::npos) << record;
    }
}
