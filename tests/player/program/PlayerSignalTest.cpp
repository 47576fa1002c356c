// SIGTERM and SIGINT end the player cleanly wherever it is: while the
// render device is made, while the document loads, while it warms up, while
// it plays and while a script of the document runs an endless loop. It
// quits through the main loop: exit code 0, no death by the signal, the
// request and the end in the log as its last record.
#include "PlayerTestSupport.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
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

// Plays the project archive of the folder headless and sends each case's
// signal at its point; lastLog: the log of the last run.
void ExpectCleanQuits(const std::vector<SignalCase>& cases, const TempFolder& folder, const std::string& archive,
                      std::string* lastLog = nullptr)
{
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

// The same for a project of the files (a document of one plain layer unless
// given).
void ExpectCleanQuits(const std::vector<SignalCase>& cases,
                      const std::vector<std::pair<std::string, std::string>>& files, std::string* lastLog = nullptr)
{
    TempFolder folder;
    ExpectCleanQuits(cases, folder, ZipPlayerProject(folder, "signal.zip", files), lastLog);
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

namespace {

// A document of one FBX Scene showing scenes/model.fbx.
std::string ModelDocument()
{
    return ReplaceAll(ReplaceAll(ReadPlayerData("objects/fbx-one-scene.script"), "@MODEL@", "model.fbx"), "@SCALE@",
                      "4");
}

// The document with the model file.
std::vector<std::pair<std::string, std::string>> ModelScene(const std::string& model)
{
    return {{"Tessarine.script", ModelDocument()}, {"scenes/model.fbx", ReadFile(model)}};
}

// Runs a tests/tools script into the folder's file `name`; the file's path.
std::string MadeBy(const TempFolder& folder, const std::string& script, const std::string& name,
                   const std::string& arguments)
{
    const std::string path = folder.Disk(name);
    EXPECT_EQ(RunCommand("/usr/bin/python3 " + ShellQuote(SourceDir() + "/tests/tools/" + script) + " " +
                         ShellQuote(path) + " " + arguments + " > /dev/null"),
              0);
    return path;
}

} // namespace

// The player signals itself (TESS_TEST_QUIT_AT) at the start of each long
// step of a model's load (the archive entry's inflate, the read's wait for
// an array a worker inflates among them) and of a draw in pieces: the step
// sees the request at its next block of items, the load (or the draw) stops
// there with a record naming the step, and the player ends through its quit
// path. A small grid stands for a large one: what is checked is that each
// step looks. The archive entry (a grid of plain arrays, some 8 MB in the
// archive) stops a piece after the signal, short of its end; the draw stops
// at the piece after the signal and the frame begins no other (one record).
// The warm-up's trimmed draws run one primitive in one call, never in
// pieces: the draw that sees the request is the first frame's, after the
// warm-up.
// A grid read as its entry is inflated stops at its first array too, its
// arrays inflated early ending before the entry's bytes go.
TEST(PlayerSignalPeerGpuTest, AQuitIsSeenInEachStepOfAModelsLoadAndBetweenAFramesDrawPieces)
{
    TempFolder folder;
    const std::string archive =
            ZipPlayerProject(folder, "grid.zip", ModelScene(MadeBy(folder, "fbx_large_grid.py", "grid.fbx", "20000 --compress")));
    const std::string plainGrid = MadeBy(folder, "fbx_large_grid.py", "plain.fbx", "1000000");
    const std::string largeEntry = ZipPlayerProject(folder, "plain.zip", ModelScene(plainGrid));
    const std::string entryBytes = std::to_string(std::filesystem::file_size(plainGrid));
    // A grid of deflated arrays in an entry of some 6 MB deflated: read as it
    // is inflated, its arrays inflated as their records are read.
    const std::string filledEntry = ZipPlayerProject(
            folder, "filled.zip",
            ModelScene(MadeBy(folder, "fbx_large_grid.py", "filled.fbx", "300000 --compress --level 1 --normals")));
    ScopedEnv pieces("TESS_TEST_DRAW_PRIMITIVES", "1000");
    const struct {
        const char* point;
        const char* record;
        const std::string* archive = nullptr; // the grid's unless given
    } cases[] = {
            {"archive entry", "Quit requested: the read of scenes\\model.fbx stopped at byte ", &largeEntry},
            {"inflate", "Quit requested: the load of scenes\\model.fbx stopped after its read. The read of "
                        "scenes\\model.fbx stopped before record \"Objects\"/\"Geometry\"/"},
            {"inflate", "Quit requested: the load of scenes\\model.fbx stopped after its read. The read of "
                        "scenes\\model.fbx stopped before record \"Objects\"/\"Geometry\"/", &filledEntry},
            {"triangulation", "Quit requested: the load of scenes\\model.fbx stopped after its triangulation."},
            {"records", "Quit requested: the load of scenes\\model.fbx stopped after its records."},
            {"points", "Quit requested: the layer of mesh \"\" of scenes\\model.fbx stopped in its points, layer 1 of 1."},
            {"polygons", "stopped in its polygons, layer 1 of 1."},
            {"meshes", "stopped in its meshes, layer 1 of 1."},
            {"streams", "stopped in its vertex streams, layer 1 of 1."},
            {"draw", "Quit requested: a draw of 20000 primitives stopped after 1000."},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        ScopedEnv point("TESS_TEST_QUIT_AT", c.point);
        const std::string log = folder.Disk("player" + std::to_string(run) + ".log");
        const std::string output = folder.Disk("output" + std::to_string(run++) + ".txt");
        PlayerProcess player;
        ASSERT_TRUE(player.Start({"+document", c.archive ? *c.archive : archive, "+width", "64", "+height", "64",
                                  "+logfile", log},
                                 output));
        // A guard against a hang only: the run takes a fraction of a second.
        ASSERT_TRUE(player.WaitForEnd(20 * kSanitizerAllowance)) << "the player went on after the signal";
        EXPECT_EQ(player.TermSignal(), 0);
        EXPECT_EQ(player.ExitCode(), 0) << ReadFile(output);
        const std::string records = ReadFile(log);
        const size_t at = records.find(c.record);
        ASSERT_NE(at, std::string::npos) << records;
        EXPECT_EQ(records.find(c.record, at + 1), std::string::npos) << "one record: " << records;
        if (c.archive == &largeEntry) {
            const std::string line = records.substr(at, records.find('\r', at) - at);
            const uint64_t stoppedAt = std::stoull(line.substr(std::string(c.record).size()));
            EXPECT_GT(stoppedAt, 0u) << line;
            EXPECT_LT(stoppedAt, std::stoull(entryBytes)) << line;
            EXPECT_NE(line.find(" of " + entryBytes + "."), std::string::npos) << line;
        }
        EXPECT_NE(records.find("Quit requested by SIGTERM."), std::string::npos) << records;
        const std::string last = "Player ended with exit code 0.\r\n";
        EXPECT_EQ(records.rfind(last), records.size() - last.size()) << "the end as the last record";
        const bool loading = std::string(c.point) != "draw";
        EXPECT_EQ(records.find("Loading document completed.") == std::string::npos, loading) << records;
        if (!loading) {
            EXPECT_LT(records.find("Warm-up took "), at) << "the warm-up's draws are cut: " << records;
        }
    }
}

// Damaged models of a large count (tests/tools/fbx_large_damage.py on
// assimp-testmodels' box.fbx) play within their bounds: a polygon of 100,000
// corners naming the box's points over and over (its ear clipping took half
// a minute, and a polygon of three million corners never ended) is cut into
// a fan past the triangulation's budget, with one record; 10,000 materials
// of one model (found among the scene's shared materials by a quadratic
// search) play to their frame; more objects than the budget holds (a low
// one for 15,000 models) are refused as they are read, with one record
// naming the file, the place and the count. The polygon's load answers a
// quit at once.
TEST(PlayerSignalPeerGpuTest, LargeDamagedModelsPlayWithinTheirBoundsAndAnswerAQuit)
{
    TempFolder folder;
    const struct {
        const char* arguments;
        const char* record; // the file's own record, if any
        const char* budget = nullptr; // the mesh (and object) budget, in bytes
    } cases[] = {
            {"wild-indices polygon.fbx 100000 --in-range --polygon 0",
             "1 polygons that name a control point at two corners are cut into fans, past the 268435456 corner pairs "
             "the mesh's ear clipping may take; the first is polygon 0 of "},
            {"materials materials.fbx 10000", nullptr},
            {"models models.fbx 15000",
             "unable to load FBX file: scenes\\model.fbx: error 2: Out of memory: record \"Objects\" at byte 7,620,987: "
             "more than 12,207 objects, past the 95 MB budget of an import's objects (8 KiB an object)",
             "100000000"},
    };
    std::string polygon;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string args = c.arguments;
        const std::string name = args.substr(args.find(' ') + 1, args.find(".fbx") + 4 - args.find(' ') - 1);
        const std::string model = folder.Disk(name);
        ASSERT_EQ(RunCommand("/usr/bin/python3 " + ShellQuote(SourceDir() + "/tests/tools/fbx_large_damage.py") +
                             " " + args.substr(0, args.find(' ')) + " " + ShellQuote(model) + " " +
                             args.substr(args.find(".fbx") + 5) + " > /dev/null"),
                  0);
        if (polygon.empty()) polygon = model;
        const std::string archive = ZipPlayerProject(folder, name + ".zip", ModelScene(model));
        ScopedEnv budget("TESS_TEST_MESH_BUDGET", c.budget);
        PlayerProcess player;
        const std::string log = folder.Disk(name + ".log");
        ASSERT_TRUE(player.Start({"+document", archive, "+automatedtesting", "0", folder.Disk(name + "-frames"),
                                  "+width", "64", "+height", "64", "+logfile", log},
                                 folder.Disk(name + ".txt")));
        // A guard against a hang only: each run takes a second or two.
        ASSERT_TRUE(player.WaitForEnd(30 * kSanitizerAllowance)) << ReadFile(folder.Disk(name + ".txt"));
        EXPECT_EQ(player.TermSignal(), 0);
        EXPECT_EQ(player.ExitCode(), 0) << ReadFile(folder.Disk(name + ".txt"));
        const std::string records = ReadFile(log);
        if (c.record) {
            const size_t at = records.find(c.record);
            EXPECT_NE(at, std::string::npos) << records;
            EXPECT_EQ(records.find(c.record, at + 1), std::string::npos) << "one record";
        }
    }
    ExpectCleanQuits({{"a damaged polygon loads", "Importing FBX File..", 0.0, SIGTERM, "SIGTERM", 5.0}},
                     ModelScene(polygon));
}

// A million plain models (tests/tools/fbx_large_damage.py --plain, 58 MB)
// past a budget of 12,207 objects: the library's read stops at the record
// that passes it, before it keeps the rest (whose records would take some
// 250 MB more), with one record naming the file, the place and the count.
// The player's peak stays within its peak for the small box beside it and
// the file's own bytes (which its archive hands over whole). Under a budget
// that holds them, the player signalled itself as the library's read starts
// (TESS_TEST_QUIT_AT) sees the quit at the read's next block of records.
TEST(PlayerSignalPeerGpuTest, AMillionModelsAreRefusedAsTheLibraryReadsThemWithinTheirMemory)
{
    TempFolder folder;
    // Written where the archive is packed from: the test never holds its bytes.
    folder.MakeFolder("src-million.zip/scenes");
    const std::string model = folder.Disk("src-million.zip/scenes/model.fbx");
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + ShellQuote(SourceDir() + "/tests/tools/fbx_large_damage.py") +
                         " models " + ShellQuote(model) + " 1000000 --plain"),
              0);
    const long fileMegabytes = long(std::filesystem::file_size(model) >> 20);
    ScopedEnv budget("TESS_TEST_MESH_BUDGET", "100000000");
    long peaks[2] = {0, 0};
    std::string records;
    for (const bool million : {false, true}) {
        SCOPED_TRACE(million ? "a million models" : "the box");
        const std::string name = million ? "million" : "box";
        const std::string archive =
                million ? ZipPlayerProject(folder, "million.zip", {{"Tessarine.script", ModelDocument()}},
                                           {"scenes/model.fbx"})
                        : ZipPlayerProject(folder, "box.zip", ModelScene("/usr/share/assimp/models/FBX/box.fbx"));
        PlayerProcess player;
        const std::string log = folder.Disk(name + ".log");
        ASSERT_TRUE(player.Start({"+document", archive, "+automatedtesting", "0", folder.Disk(name + "-frames"),
                                  "+width", "64", "+height", "64", "+logfile", log},
                                 folder.Disk(name + ".txt")));
        // A guard against a hang only: each run takes a fraction of a second.
        ASSERT_TRUE(player.WaitForEnd(30 * kSanitizerAllowance)) << ReadFile(folder.Disk(name + ".txt"));
        EXPECT_EQ(player.TermSignal(), 0);
        EXPECT_EQ(player.ExitCode(), 0) << ReadFile(folder.Disk(name + ".txt"));
        peaks[million] = player.PeakMegabytes();
        records = ReadFile(log);
    }
    const std::string refused = "unable to load FBX file: scenes\\model.fbx: error 2: Out of memory: record "
                                "\"Objects\" at byte ";
    const size_t at = records.find(refused);
    ASSERT_NE(at, std::string::npos) << records;
    const std::string line = records.substr(at, records.find('\n', at) - at);
    EXPECT_NE(line.find(": more than 12,207 objects, past the 95 MB budget of an import's objects"), std::string::npos)
            << line;
    EXPECT_EQ(records.find("Out of memory", records.find("Out of memory", at) + 1), std::string::npos)
            << "one record: " << records;
    EXPECT_LT(peaks[1], peaks[0] + (fileMegabytes + 48) * kSanitizerAllowance)
            << "peak " << peaks[1] << " MB, the box's " << peaks[0] << " MB, the file " << fileMegabytes << " MB";

    // Under a cap on its data (a shell's `ulimit -d`, a container's limit) and with no budget given, the
    // budget is a quarter of the cap, not of the machine: the file is refused within it, not ended by the
    // cap. (The address sanitizer's shadow memory counts against such a cap: not there.)
    if (kSanitizerAllowance == 1) {
        ScopedEnv machine("TESS_TEST_MESH_BUDGET", nullptr);
        PlayerProcess capped;
        capped.SetDataLimit(uint64_t(1600) << 20);
        const std::string log = folder.Disk("capped.log");
        ASSERT_TRUE(capped.Start({"+document", folder.Disk("million.zip"), "+automatedtesting", "0",
                                  folder.Disk("capped-frames"), "+width", "64", "+height", "64", "+logfile", log},
                                 folder.Disk("capped.txt")));
        ASSERT_TRUE(capped.WaitForEnd(30)) << ReadFile(folder.Disk("capped.txt"));
        EXPECT_EQ(capped.TermSignal(), 0);
        EXPECT_EQ(capped.ExitCode(), 0) << ReadFile(folder.Disk("capped.txt"));
        EXPECT_NE(ReadFile(log).find(": more than 51,200 objects, past the 400 MB budget of an import's objects"),
                  std::string::npos)
                << ReadFile(log);
    }

    ScopedEnv roomy("TESS_TEST_MESH_BUDGET", "1073741824");
    ScopedEnv point("TESS_TEST_QUIT_AT", "binary records");
    PlayerProcess player;
    const std::string log = folder.Disk("quit.log");
    ASSERT_TRUE(player.Start({"+document", folder.Disk("million.zip"), "+width", "64", "+height", "64", "+logfile",
                              log},
                             folder.Disk("quit.txt")));
    ASSERT_TRUE(player.WaitForEnd(30 * kSanitizerAllowance)) << "the player went on after the signal";
    EXPECT_EQ(player.TermSignal(), 0);
    EXPECT_EQ(player.ExitCode(), 0) << ReadFile(folder.Disk("quit.txt"));
    records = ReadFile(log);
    EXPECT_NE(records.find("Quit requested: the load of scenes\\model.fbx stopped after its read. The read of "
                           "scenes\\model.fbx stopped in its records at byte "),
              std::string::npos)
            << records;
    EXPECT_NE(records.find("Quit requested by SIGTERM."), std::string::npos) << records;
}

// A damaged model whose one large array is a zlib stream made to inflate
// slowly (tests/tools/fbx_large_damage.py slow-array: 6,000,000 deflate
// blocks with code tables of their own, 71 MB that take some 5 s in one call
// of the inflater), signalled as it inflates: read by the model's read
// itself (the mesh's only compressed array) or by the read's workers beside
// another one, the array goes on inflating apart with its own copy of the
// stream and the player ends at once, saying the quit once.
TEST(PlayerSignalPeerGpuTest, AQuitIsAnsweredWhileOneLongArrayInflates)
{
    for (const char* ahead : {"", " --ahead"}) {
        SCOPED_TRACE(*ahead ? "inflated ahead" : "inflated by the read");
        // The document is packed first and the model, made in the archive's
        // folder, added to it after (read into the test, its 71 MB would take
        // seconds).
        TempFolder folder;
        const std::string archive = ZipPlayerProject(folder, "slow.zip", {{"Tessarine.script", ModelDocument()}});
        const std::string source = folder.Disk("src-slow.zip");
        folder.MakeFolder("src-slow.zip/scenes");
        ASSERT_EQ(RunCommand("/usr/bin/python3 " + ShellQuote(SourceDir() + "/tests/tools/fbx_large_damage.py")
                             + " slow-array " + ShellQuote(source + "/scenes/model.fbx") + " 6000000" + ahead
                             + " > /dev/null"),
                  0);
        ASSERT_EQ(RunCommand("cd " + ShellQuote(source) + " && zip -q -P "
                             + ShellQuote(Tessarine::FXApplication::ArchivePassword::GetDefault()) + " "
                             + ShellQuote(archive) + " scenes/model.fbx"),
                  0);
        std::string log;
        ExpectCleanQuits({{"one long array inflates", "Importing FBX File..", 0.3, SIGTERM, "SIGTERM",
                           2.0 * kSanitizerAllowance}},
                         folder, archive, &log);
        for (const char* once : {"Quit requested by SIGTERM.",
                                 "Quit requested: the load of scenes\\model.fbx stopped after its read. The read of "
                                 "scenes\\model.fbx stopped before record \"Objects\"/\"Geometry\"/"}) {
            const size_t at = log.find(once);
            EXPECT_NE(at, std::string::npos) << log;
            EXPECT_EQ(log.find(once, at + 1), std::string::npos) << "one record";
        }
    }
}

// A scene of 10,000 materials (about half a million properties, evaluated
// through one plan) asked to quit as its plan is first run: the plan's run
// stops at its next block of steps, the plans cut short are not kept, and
// the player ends through its quit path.
TEST(PlayerSignalPeerGpuTest, AQuitIsSeenInTheEvaluationOfAScenesHundredsOfThousandsOfProperties)
{
    TempFolder folder;
    const std::string model = folder.Disk("materials.fbx");
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + ShellQuote(SourceDir() + "/tests/tools/fbx_large_damage.py") +
                         " materials " + ShellQuote(model) + " 10000 > /dev/null"),
              0);
    const std::string archive = ZipPlayerProject(folder, "materials.zip", ModelScene(model));
    ScopedEnv point("TESS_TEST_QUIT_AT", "evaluation");
    const std::string log = folder.Disk("player.log");
    PlayerProcess player;
    ASSERT_TRUE(player.Start({"+document", archive, "+width", "64", "+height", "64", "+logfile", log},
                             folder.Disk("output.txt")));
    // A guard against a hang only: the run takes a second or two.
    ASSERT_TRUE(player.WaitForEnd(30 * kSanitizerAllowance)) << "the player went on after the signal";
    EXPECT_EQ(player.TermSignal(), 0);
    EXPECT_EQ(player.ExitCode(), 0) << ReadFile(folder.Disk("output.txt"));
    const std::string records = ReadFile(log);
    EXPECT_NE(records.find("Quit requested by SIGTERM."), std::string::npos) << records;
}

