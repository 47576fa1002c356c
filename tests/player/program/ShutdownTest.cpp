// What the player leaves behind: "+deleteSource" and the "+logfile" sink.
#include "PlayerTestSupport.h"

#include "core/system/LogMessage.h"
#include "player/LogFile.h"

#include <gtest/gtest.h>

using namespace Tessarine;
using namespace TessTest;

TEST(ShutdownTest, DeleteSourceDeletesOnlyANamedDocumentNeverTheProgram)
{
    TempFolder folder;
    folder.Write("show.zip", "project");
    folder.Write("bin/player", "program");
    struct Case {
        std::vector<std::string> args;
        bool projectKept;
    };
    const Case cases[] = {
        {{"+document", folder.Disk("show.zip"), "+deleteSource", "1"}, false},
        {{"+document", folder.Disk("show.zip"), "+deleteSource", "0"}, true},
        {{"+deleteSource", "1"}, true},                                         // the program is the project
        {{"+document", folder.Disk("bin/player"), "+deleteSource", "1"}, true}, // named, but the program
        {{"+document", folder.Disk("bin/../bin/player"), "+deletesource", "1"}, true},
    };
    for (const Case& c : cases) {
        folder.Write("show.zip", "project");
        TestApplication app;
        app.SetExecutablePath(folder.Disk("bin/player"));
        ASSERT_TRUE(app.InitWith(c.args));
        app.Shutdown();
        EXPECT_EQ(folder.Exists("show.zip"), c.projectKept) << c.args[0];
        EXPECT_TRUE(folder.Exists("bin/player")) << c.args[0];
    }
}

TEST(ShutdownTest, LogFileGetsEachMessageWithCrLf)
{
    TempFolder folder;
    const std::string path = folder.Disk("player.log");
    {
        TestApplication app;
        ASSERT_TRUE(app.InitWith({"+logfile", path}));
        EXPECT_EQ(app.GetLogFilePath(), path);
        TESS_LOG(0, "Application\\Test", "") << "first";
        TESS_LOG(2, "Application\\Test", "x == y") << "second";
        TESS_LOG(0, "Application\\Test", "") << "";
    }
    // Gone with the application.
    TESS_LOG(0, "Application\\Test", "") << "after";
    EXPECT_EQ(folder.Read("player.log"), "first\r\nsecond\r\n");

    // A file that cannot be opened loses the record, and the callback never
    // takes a record from the others.
    FXApplication::LogFile::SetPath(folder.Disk("missing/folder/x.log"));
    EXPECT_FALSE(FXApplication::LogFile::WriteLogFileCallback(0, "", 0, "", "lost"));
    FXApplication::LogFile::SetPath("");
}
