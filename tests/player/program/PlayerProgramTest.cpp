// The program itself: headless runs of tessarine-player that render a
// project and save the automated-testing frame, and start-up failures.
#include "PlayerTestSupport.h"

#include "player/ArchivePassword.h"
#include "support/ScopedEnv.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace TessTest;

namespace {

const std::string kProgramHeadless = "env -u DISPLAY -u WAYLAND_DISPLAY ";
// Headless, with the terminal output a user gets by default.
const std::string kProgramHeadlessQuiet = kProgramHeadless + "-u TESSARINE_DEBUG_OUTPUT ";

// Width and height from a PNG file's header; false when it is no PNG.
bool PngSize(const std::string& path, uint32_t& width, uint32_t& height)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof(header))) return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0) return false;
    auto be32 = [](const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
    width = be32(header + 16);
    height = be32(header + 20);
    return true;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

} // namespace

TEST(PlayerProgramPeerGpuTest, AutomatedTestingSavesTheFrameAndQuits)
{
    TempFolder folder;
    const std::string archive =
        ZipProject(folder, "Night Show.zip",
                   {{"Tessarine.script", MakeDocument("<EndBehavior value=\"1\"/><WidescreenMode value=\"1\"/>")}},
                   Tessarine::FXApplication::ArchivePassword::GetDefault());
    folder.MakeFolder("out");
    const int status = ShellStatus(kProgramHeadless + TessTest::PlayerProgram() + " +document " + Quoted(archive)
                                   + " +automatedtesting 3 " + Quoted(folder.Disk("out")) + " +width 320 +height 240");
    EXPECT_EQ(status, 0);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(PngSize(folder.Disk("out/Night Show.png"), width, height));
    EXPECT_EQ(width, 320u); // 16:9 inside 320 x 240
    EXPECT_EQ(height, 180u);
}

TEST(PlayerProgramPeerGpuTest, LoopingZeroSaysItCannotStopAProjectThatLoops)
{
    // Looping is the project's end behaviour or the option: "+looping 0"
    // leaves a project whose EndBehavior is 1 looping, and says so.
    TempFolder folder;
    const std::string archive =
        ZipProject(folder, "loops.zip", {{"Tessarine.script", MakeDocument("<EndBehavior value=\"1\"/>")}},
                   Tessarine::FXApplication::ArchivePassword::GetDefault());
    const std::string output =
            ShellOutput(kProgramHeadlessQuiet + TessTest::PlayerProgram() + " +document " + Quoted(archive)
                        + " +looping 0 +automatedtesting 1 " + Quoted(folder.Disk("out")) + " +width 64 +height 64 2>&1");
    EXPECT_NE(output.find("+looping 0 does not stop this project from looping: its EndBehavior is 1"), std::string::npos)
            << output;
}

TEST(PlayerProgramPeerGpuTest, DebugDrawsTheStatisticsAtTheTopLeft)
{
    // The blue background with "+debug 1": the statistics' grey lines at
    // the top left (from y = 0.9 in clip space), nothing elsewhere.
    TempFolder folder;
    std::string output;
    const std::string png = PlayFilesToFrame(folder, "debug", {{"Tessarine.script", ReadPlayerData("background-colour.script")}},
                                             3, output, " +debug 1 +width 256 +height 144");
    ASSERT_FALSE(png.empty()) << output;
    const auto lit = CoveredPixels(png, {51, 102, 204}, 24);
    EXPECT_GT(lit.size(), 100u) << "no statistics drawn";
    for (const auto& [x, y] : lit) {
        EXPECT_LT(y, 30) << x << "," << y;
        EXPECT_GE(x, 4) << x << "," << y;
    }
}

TEST(PlayerProgramPeerGpuTest, OnlyARunThatDrawsTheStatisticsMakesTheirText)
{
    // The effects a run made (the log's shader cache summary: read from the
    // user's cache, compiled, read from the build's), each run beginning
    // with a cache of its own, empty: the statistics' text effect is one of
    // them only with "+debug 1", the rest of the run being the same.
    TempFolder folder;
    auto effectsMade = [&](const std::string& name, const std::string& debug) {
        std::string output;
        const std::string log = folder.Disk(name + ".log");
        folder.MakeFolder(name + "-cache");
        const ScopedEnv cache("TESSARINE_SHADER_CACHE", folder.Disk(name + "-cache").c_str());
        const std::string png = PlayFilesToFrame(folder, name, {{"Tessarine.script", ReadPlayerData("background-colour.script")}},
                                                 1, output, " +debug " + debug + " +logfile " + ShellQuote(log));
        EXPECT_FALSE(png.empty()) << output;
        const std::vector<std::string> lines = LinesWith(folder.Read(name + ".log"), {"Shader cache ", " read, "});
        EXPECT_EQ(lines.size(), 1u) << output;
        if (lines.size() != 1) return -1;
        int read = 0, missed = 0, written = 0, shipped = 0;
        const std::string& line = lines[0];
        const size_t at = line.find(": ", line.find("Shader cache "));
        EXPECT_EQ(std::sscanf(line.c_str() + at, ": %d read, %d missed, %d written", &read, &missed, &written), 3)
                << line;
        // The build's effects are named where the build's folder was found.
        const size_t build = line.find(" of the build's effects");
        if (build != std::string::npos) {
            EXPECT_EQ(std::sscanf(line.c_str() + line.rfind("; ", build), "; %d", &shipped), 1) << line;
        }
        return read + missed + shipped;
    };
    const int plain = effectsMade("plain", "0");
    const int statistics = effectsMade("statistics", "1");
    ASSERT_GT(plain, 0);
    EXPECT_EQ(statistics, plain + 1) << "the statistics' text effect is made by a run that never draws them, or not by one that does\n"
                                     << LinesWith(folder.Read("plain.log"), {"Shader cache "})[0] << "\n"
                                     << LinesWith(folder.Read("statistics.log"), {"Shader cache "})[0];
}

TEST(PlayerProgramPeerGpuTest, ShutdownReleasesEveryDeviceObjectBeforeTheDevice)
{
    TempFolder folder;
    const std::string archive =
        ZipProject(folder, "close.zip", {{"Tessarine.script", MakeDocument("")}},
                   Tessarine::FXApplication::ArchivePassword::GetDefault());
    folder.MakeFolder("out");
    const std::string output =
            ShellOutput(kProgramHeadless + TessTest::PlayerProgram() + " +document " + Quoted(archive)
                        + " +automatedtesting 2 " + Quoted(folder.Disk("out")) + " +width 64 +height 64 +logfile "
                        + Quoted(folder.Disk("log.txt")) + " 2>&1");
    ASSERT_TRUE(folder.Exists("out/close.png")) << output;
    const std::string log = folder.Read("log.txt");
    EXPECT_NE(log.find("RenderDevice.Close Completed."), std::string::npos) << log;
    for (const std::string& text : {output, log})
        EXPECT_EQ(text.find("objects are alive"), std::string::npos) << text;
}

TEST(PlayerProgramPeerGpuTest, CopyWithAppendedArchivePlaysItself)
{
    TempFolder folder;
    const std::string program = folder.Disk("show-player");
    std::filesystem::copy_file(TessTest::PlayerProgram(), program);
    const std::string archive =
        ZipProject(folder, "show.zip", {{"Tessarine.script", MakeDocument("<WidescreenMode value=\"11\"/>")}},
                   Tessarine::FXApplication::ArchivePassword::GetDefault());
    ASSERT_TRUE(AppendFile(program, archive));
    folder.MakeFolder("out");
    EXPECT_EQ(ShellStatus(kProgramHeadless + Quoted(program) + " +automatedtesting 2 " + Quoted(folder.Disk("out")) +
                          " +width 200 +height 100 +deleteSource 1"),
              0);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(PngSize(folder.Disk("out/show-player.png"), width, height));
    EXPECT_EQ(width, 100u); // 1:1
    EXPECT_EQ(height, 100u);
    // "+deleteSource" without "+document" deletes nothing.
    EXPECT_TRUE(folder.Exists("show-player"));
}

TEST(PlayerProgramPeerGpuTest, TerminalShowsWarningsAndErrorsAndTheLogFileEverything)
{
    TempFolder folder;
    // A node of a type nobody knows: one warning.
    const std::string document = Replace(MakeDocument(""), "</Layer>",
                                         "<Effect classId=\"00000000-0000-4000-8000-0000000000AA\" name=\"Unknown\" "
                                         "guid=\"0b000000-0000-4000-8000-000000000001\" rect=\"0 0 130 22\"/>\n"
                                         "</Layer>");
    const std::string archive = ZipPlayerProject(folder, "quiet.zip", {{"Tessarine.script", document}});
    const std::string stderrText =
            ShellOutput(kProgramHeadlessQuiet + TessTest::PlayerProgram() + " +nosetup 1 +document " + Quoted(archive)
                        + " +automatedtesting 1 " + Quoted(folder.Disk("out")) + " +width 64 +height 64 +logfile "
                        + Quoted(folder.Disk("log.txt")) + " 2>&1 >/dev/null; true");
    ASSERT_TRUE(folder.Exists("out/quiet.png")) << stderrText;
    EXPECT_NE(stderrText.find("): WARNING: unable to create effect"), std::string::npos) << stderrText;
    // Nothing but warnings and errors on the terminal (and, should this
    // start's effects be uncached and compile for long, their progress) ...
    std::istringstream lines(stderrText);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.rfind("Compiling effects: ", 0) == 0 || line.rfind("Compiled ", 0) == 0) continue;
        EXPECT_TRUE(line.find("): WARNING: ") != std::string::npos || line.find("): ASSERT: ") != std::string::npos)
            << line;
    }
    // ... and the information records, the GPU layer's among them, in the log file.
    const std::string log = folder.Read("log.txt");
    for (const char* info : {"RenderDevice.Close Completed.", "OpenGL device: ", "unable to create effect"})
        EXPECT_NE(log.find(info), std::string::npos) << info << "\n" << log;
}

TEST(PlayerProgramPeerTest, StartUpFailureGoesToStderrAndExitsNonZero)
{
    TempFolder folder;
    const std::string command = kProgramHeadlessQuiet + TessTest::PlayerProgram() + " +document "
                                + Quoted(folder.Disk("missing.zip")) + " +logfile " + Quoted(folder.Disk("log.txt"));
    EXPECT_EQ(ShellStatus(command), 255);
    const std::string stderrText = ShellOutput(command + " 2>&1 >/dev/null; true");
    EXPECT_NE(stderrText.find("Unable to open project file."), std::string::npos) << stderrText;
    EXPECT_NE(folder.Read("log.txt").find("Unable to open project file. There is no file " + folder.Disk("missing.zip") + ".\r\n"),
              std::string::npos);

    // A wrong password: the document cannot be read.
    const std::string archive = ZipProject(folder, "p.zip", {{"Tessarine.script", MakeDocument("")}}, "right");
    EXPECT_EQ(
            ShellStatus(kProgramHeadless + TessTest::PlayerProgram() + " +password wrong +document " + Quoted(archive)),
            255);

    // A display named but out of reach: the start fails at once and says
    // why, rather than opening its windows where nobody sees them and
    // waiting there for ever.
    const std::string good = ZipProject(folder, "good.zip", {{"Tessarine.script", MakeDocument("")}},
                                        Tessarine::FXApplication::ArchivePassword::GetDefault());
    const std::string unreachable = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:65000 SDL_AUDIODRIVER=dummy "
                                    "timeout 60 " + TessTest::PlayerProgram() + " +document " + Quoted(good) +
                                    " +logfile " + Quoted(folder.Disk("display.txt"));
    EXPECT_EQ(ShellStatus(unreachable + " >/dev/null 2>&1"), 255);
    const std::string display = folder.Read("display.txt");
    EXPECT_NE(display.find("Unable to create render window."), std::string::npos) << display;
    EXPECT_NE(display.find("unable to open the display (DISPLAY=:65000)"), std::string::npos) << display;
}

TEST(PlayerProgramPeerTest, AnArgumentThatIsNoOptionOrNoArchiveSaysWhatToDo)
{
    // A path given without "+document", a value after an unknown option,
    // and no argument at all for a program with no archive appended: each
    // ends with 255 and a message naming what was wrong and what to write.
    TempFolder folder;
    const std::string good = ZipProject(folder, "good.zip", {{"Tessarine.script", MakeDocument("")}},
                                        Tessarine::FXApplication::ArchivePassword::GetDefault());
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
            {Quoted(good), "\"" + good + "\" is not an option: name the project archive with +document PATH"},
            {"+document " + Quoted(good) + " +widht 320", "\"320\" is not an option (nor is \"+widht\")"},
            {"", "No project archive is appended to this program: name one with +document PATH"},
            // An unknown option, or a value an option does not take, stops
            // the start the same way, naming the option, the value and what
            // it takes.
            {"+document " + Quoted(good) + " +foo +width 64", "\"+foo\" is not an option: tessarine-player --help"},
            {"+document " + Quoted(good) + " +debug yes", "+debug does not take \"yes\": it takes 0 or 1"},
            {"+document " + Quoted(good) + " +looping 2", "+looping does not take \"2\": it takes 0 or 1"},
            {"+document " + Quoted(good) + " +width abc",
             "+width does not take \"abc\": it takes a whole number above 0"},
    };
    for (const auto& c : cases) {
        const std::string command = kProgramHeadlessQuiet + TessTest::PlayerProgram() + " " + c.arguments;
        EXPECT_EQ(ShellStatus(command + " >/dev/null 2>&1"), 255) << c.arguments;
        const std::string stderrText = ShellOutput(command + " 2>&1 >/dev/null; true");
        EXPECT_NE(stderrText.find(c.message), std::string::npos) << c.arguments << "\n" << stderrText;
        EXPECT_NE(stderrText.find("--help"), std::string::npos) << stderrText;
        // Said once, as the message box says it, not again as a log record.
        EXPECT_EQ(stderrText.find("ASSERT"), std::string::npos) << stderrText;
        EXPECT_EQ(stderrText.find(c.message), stderrText.rfind(c.message)) << stderrText;
    }
}

TEST(PlayerProgramPeerTest, ADocumentThatIsNoXmlSaysWhyOnceAndWhere)
{
    // An element left open is named with its line; each error said once.
    TempFolder folder;
    std::string unclosed = MakeDocument("");
    unclosed.erase(unclosed.find("</Time>\n"), 8);
    const struct {
        const char* name;
        std::string document;
        std::string message;
    } cases[] = {
        {"text.zip", "this is no document", "XML error at line 1: Expected the start of an element '<' at this location."},
        {"unclosed.zip", unclosed, "The text ended before every element was closed: <Time> opened at line 6 is not closed"},
    };
    for (const auto& c : cases) {
        const std::string archive = ZipProject(folder, c.name, {{"Tessarine.script", c.document}},
                                               Tessarine::FXApplication::ArchivePassword::GetDefault());
        const std::string stderrText = ShellOutput(kProgramHeadlessQuiet + TessTest::PlayerProgram() + " +nosetup 1 "
                                                   "+document " + Quoted(archive) + " 2>&1 >/dev/null; true");
        EXPECT_NE(stderrText.find(c.message), std::string::npos) << c.name << "\n" << stderrText;
        EXPECT_EQ(stderrText.find(c.message), stderrText.rfind(c.message)) << c.name << "\n" << stderrText;
    }
}

TEST(PlayerProgramPeerTest, AMisspeltPropertyOrUnknownClassIsSaidOnceWithWhereAndWhatIsNear)
{
    // A box whose "Colour" and "Shape Type" are misspelt, and a child of the
    // root of a class no module has: each said once, in the user's terms.
    const std::string layer = R"(
<Effect classId="D8716FA9-188C-4B31-BF77-BD48D6BF39B0" name="Root Node" guid="7a1c2e3f-5b6d-4e8f-9a0b-1c2d3e4f5a61">
<CLS><ChildLink guid="7a1c2e3f-5b6d-4e8f-9a0b-1c2d3e4f5a62" subNodeId=""/><ChildLink guid="7a1c2e3f-5b6d-4e8f-9a0b-1c2d3e4f5a69" subNodeId=""/></CLS>
</Effect>
<Effect classId="5C4F85F2-C5EE-491A-94C6-2403EC4F6297" name="Box" guid="7a1c2e3f-5b6d-4e8f-9a0b-1c2d3e4f5a62">
<PropertyManager>
<GRP name="Attributes"><PRP name="Shpe Type" propertyType="1" numChannels="1" value="1"/></GRP>
<GRP name="Material"><PRP name="Color" propertyType="1" numChannels="4" value="1,0,0,1"/></GRP>
</PropertyManager>
</Effect>
<Effect classId="0BADC1A5-0000-4000-8000-000000000001" name="Mystery" guid="7a1c2e3f-5b6d-4e8f-9a0b-1c2d3e4f5a69"/>
)";
    std::string document = MakeDocument("");
    document.insert(document.find("</Layer>"), layer);
    TempFolder folder;
    const std::string archive = ZipProject(folder, "misspelt.zip", {{"Tessarine.script", document}},
                                           Tessarine::FXApplication::ArchivePassword::GetDefault());
    const std::string stderrText =
            ShellOutput(kProgramHeadlessQuiet + TessTest::PlayerProgram() + " +nosetup 1 +document " + Quoted(archive)
                        + " +automatedtesting 1 " + Quoted(folder.Disk("out")) + " +width 64 +height 64 2>&1 >/dev/null");
    for (const char* said : {"unable to find property: Color (node \"Box\", group \"Material\"; nearest: \"Colour\"",
                             "unable to find property: Shpe Type (node \"Box\", group \"Attributes\"; nearest: "
                             "\"Shape Type\"",
                             "unknown class '0BADC1A5-0000-4000-8000-000000000001' of node 'Mystery'"}) {
        EXPECT_NE(stderrText.find(said), std::string::npos) << said << "\n" << stderrText;
        EXPECT_EQ(stderrText.find(said), stderrText.rfind(said)) << said << "\n" << stderrText;
    }
    // The root's link to the skipped node is not said a second time.
    EXPECT_EQ(stderrText.find("5a69"), stderrText.rfind("5a69")) << stderrText;
    EXPECT_EQ(stderrText.find("names no node"), std::string::npos) << stderrText;
}

TEST(PlayerProgramPeerTest, AProjectEntryThatCannotBeReadIsSaidOnceWithItsReason)
{
    // The model's entry damaged inside the archive (a byte of its deflated
    // data turned): one record, the archive reader's, says why; the
    // resource does not say it again without a reason.
    TempFolder folder;
    const std::string document = Replace(Replace(ReadPlayerData("objects/fbx-one-scene.script"), "@MODEL@", "model.fbx"),
                                         "@SCALE@", "1");
    const std::string archive = ZipProject(folder, "damaged.zip",
                                           {{"Tessarine.script", document},
                                            {"scenes/model.fbx", ReadFile(TessTest::TestDataDir() + "/fbx/skinned_box_74.fbx")}},
                                           Tessarine::FXApplication::ArchivePassword::GetDefault());
    std::string bytes = ReadFile(archive);
    const size_t name = bytes.find("scenes/model.fbx");
    ASSERT_NE(name, std::string::npos);
    bytes[name + 16 + 40 + 200] = char(bytes[name + 16 + 40 + 200] ^ 0xFF);
    folder.Write("damaged.zip", bytes);
    const std::string stderrText =
            ShellOutput(kProgramHeadlessQuiet + TessTest::PlayerProgram() + " +nosetup 1 +document " + Quoted(archive)
                        + " +automatedtesting 1 " + Quoted(folder.Disk("out")) + " +width 64 +height 64 2>&1 >/dev/null");
    // The project's password passed the entry's check byte: the data is
    // damaged (or, one time in 256, the password wrong).
    const std::string said = "unable to unzip file to stream: scenes\\model.fbx: its data does not inflate to its "
                             "stated size and checksum: the entry is damaged, or the password is wrong";
    EXPECT_NE(stderrText.find(said), std::string::npos) << stderrText;
    EXPECT_EQ(stderrText.find("model.fbx"), stderrText.rfind("model.fbx")) << stderrText;
}

TEST(PlayerProgramPeerTest, HeadlessPlayIsSaidOnceWithHowToSaveOrStop)
{
    TempFolder folder;
    const std::string good = ZipProject(folder, "good.zip", {{"Tessarine.script", MakeDocument("")}},
                                        Tessarine::FXApplication::ArchivePassword::GetDefault());
    const std::string stderrText = ShellOutput(kProgramHeadlessQuiet + "timeout -s TERM 2 " + TessTest::PlayerProgram()
                                               + " +nosetup 1 +document " + Quoted(good) + " 2>&1 >/dev/null; true");
    const std::string notice = "the project plays headless and nothing is shown. Save frames with +automatedtesting "
                               "FRAME FOLDER; stop the player with Ctrl+C";
    EXPECT_NE(stderrText.find(notice), std::string::npos) << stderrText;
    EXPECT_EQ(stderrText.find(notice), stderrText.rfind(notice)) << stderrText;
}

TEST(PlayerProgramPeerTest, TestingFrameThatWillNeverComeIsSaidAtStart)
{
    TempFolder folder;
    const std::string good = ZipProject(folder, "good.zip", {{"Tessarine.script", MakeDocument("")}},
                                        Tessarine::FXApplication::ArchivePassword::GetDefault());
    const std::string command = kProgramHeadlessQuiet + TessTest::PlayerProgram() + " +nosetup 1 +document "
                                + Quoted(good) + " +automatedtestingalso 30 +automatedtestingalso 0"
                                + " +automatedtesting 0 " + Quoted(folder.Disk("out"));
    const std::string stderrText = ShellOutput(command + " 2>&1 >/dev/null; true");
    EXPECT_NE(stderrText.find("+automatedtestingalso 30 will not be written: the run ends at its "
                              "+automatedtesting frame 0."),
              std::string::npos)
            << stderrText;
}

TEST(PlayerProgramPeerTest, ProjectThatFailsToStartIsNotDeleted)
{
    TempFolder folder;
    // Readable archive, unreadable document: start-up fails after opening.
    const std::string archive = ZipProject(folder, "keep.zip", {{"Tessarine.script", MakeDocument("")}}, "right");
    EXPECT_EQ(ShellStatus(kProgramHeadless + TessTest::PlayerProgram() + " +password wrong +deleteSource 1 +document "
                          + Quoted(archive)),
              255);
    EXPECT_TRUE(folder.Exists("keep.zip"));
}
