// Runs of tessarine-player read from the outside: a clean start logs no
// warning, "+automatedtesting" makes its folder and says through the exit
// code whether the frame is there, and a project that cannot start says why.
#include "PlayerTestSupport.h"

#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace TessTest;

namespace {

struct RunResult {
    // Stays -1 when the output holds no exit line, a value the shell never reports, so a run that
    // was cut short matches no expected status.
    int status = -1;
    std::string printed; // standard output and error
    std::string log;
};

// Plays the project headless with the arguments.
RunResult PlayOnce(const TempFolder& folder, const std::string& archive, const std::string& arguments)
{
    const std::string log = folder.Disk("log.txt");
    // The tests play several projects in one folder, and each run logs to the same file. Removing
    // the old log first keeps a run that writes none from being judged by the text of the run
    // before it.
    std::remove(log.c_str());
    RunResult run;
    run.printed = ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram() + " +document "
                              + ShellQuote(archive) + " +width 64 +height 64 +logfile " + ShellQuote(log) + " "
                              + arguments + " 2>&1; echo \"exit=$?\"");
    // The shell echoes the player's status after everything the player printed, so the last match
    // is the one to read, even if the player printed the same word itself. For "exit=255" the
    // number starts five characters on, and stoi stops at the newline.
    const size_t exit = run.printed.rfind("exit=");
    if (exit != std::string::npos) run.status = std::stoi(run.printed.substr(exit + 5));
    run.log = folder.Exists("log.txt") ? folder.Read("log.txt") : "";
    return run;
}

} // namespace

TEST(PlayerRunPeerGpuTest, ACleanStartNestsItsFramesAndWarnsOfNothing)
{
    TempFolder folder;
    const std::string archive =
        ZipPlayerProject(folder, "clean.zip", {{"Tessarine.script", MakeDocument("", 1000, 2)}});
    const RunResult run = PlayOnce(folder, archive, "+automatedtesting 2 " + ShellQuote(folder.Disk("out")));
    EXPECT_EQ(run.status, 0) << run.printed;
    // These are checks for absence, which an empty log would also pass; the search for the loading
    // message below shows that the log was really written.
    for (const char* text : {"Already began frame", "frame already began", "Not began frame",
                             "must have begun frame", "WARNING", "ASSERT"}) {
        EXPECT_EQ(run.printed.find(text), std::string::npos) << text << "\n" << run.printed;
        EXPECT_EQ(run.log.find(text), std::string::npos) << text << "\n" << run.log;
    }
    EXPECT_NE(run.log.find("Loading document completed."), std::string::npos) << run.log;
}

TEST(PlayerRunPeerGpuTest, AutomatedTestingMakesItsFolderAndFailsWithoutItsFrame)
{
    TempFolder folder;
    // A regular file in the path makes it impossible to create "taken/frames" below it, whatever
    // the user's permissions.
    folder.Write("taken", "a file where a folder should be");
    // Ends at 0.2 s: frame 30 (1 s) is never rendered.
    const std::string shortArchive =
        ZipPlayerProject(folder, "short.zip", {{"Tessarine.script", MakeDocument("<EndBehavior value=\"2\"/>", 20)}});
    const std::string archive = ZipPlayerProject(folder, "show.zip", {{"Tessarine.script", MakeDocument("")}});
    struct Case {
        std::string project;
        std::string frame;
        std::string folder; // within the temporary folder
        int status;
        std::string image; // written, or "" for none
    };
    // One run succeeds in nested folders that do not exist yet, one cannot make its folder, and
    // one ends before its frame. A shell sees only the low eight bits of an exit code, so -1 would
    // show as 255.
    const Case cases[] = {
        {archive, "2", "new/deeper/frames", 0, "new/deeper/frames/show.png"},
        {archive, "2", "taken/frames", 255, ""},
        {shortArchive, "30", "short", 255, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const RunResult run =
            PlayOnce(folder, c.project, "+automatedtesting " + c.frame + " " + ShellQuote(folder.Disk(c.folder)));
        EXPECT_EQ(run.status, c.status) << run.printed;
        if (!c.image.empty()) {
            EXPECT_TRUE(folder.Exists(c.image));
            continue;
        }
        // Both failures must give this same reason, with the requested frame number, on the output
        // and in the log.
        const std::string reason = "The automated-testing frame " + c.frame + " was not written";
        EXPECT_NE(run.printed.find(reason), std::string::npos) << run.printed;
        EXPECT_NE(run.log.find(reason), std::string::npos) << run.log;
    }
}

TEST(PlayerRunPeerGpuTest, AProjectWithoutItsSceneSaysWhy)
{
    TempFolder folder;
    const std::string empty = ZipPlayerProject(folder, "empty.zip", {{"Tessarine.script", MakeDocument("", 1000, 0)}});
    const std::string two = ZipPlayerProject(folder, "two.zip", {{"Tessarine.script", MakeDocument("", 1000, 2)}});
    struct Case {
        std::string project;
        std::string arguments;
        std::string reason;
    };
    // With no +scene argument the player looks for scene 0, so the project without scenes fails on
    // that one. Scene numbers start at 0: with two scenes, 3 is out of range.
    const Case cases[] = {
        {empty, "", "No scene 0 in the project: it holds 0 scenes."},
        {two, "+scene 3", "No scene 3 in the project: it holds 2 scenes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // No +automatedtesting is given here, so no frame number ends the run: the player has to
        // stop by itself once the scene is not found.
        const RunResult run = PlayOnce(folder, c.project, c.arguments);
        EXPECT_EQ(run.status, 255);
        EXPECT_NE(run.printed.find(c.reason), std::string::npos) << run.printed;
        EXPECT_NE(run.log.find(c.reason), std::string::npos) << run.log;
    }
}
