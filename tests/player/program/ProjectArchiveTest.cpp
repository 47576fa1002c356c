// Opening the project: the archive named by "+document" or appended to the
// program, its password, the saved document beside the program, the
// project's settings, and loading the document into the first player.
#include "PlayerTestSupport.h"

#include "core/system/FileStream.h"
#include "core/system/Stream.h"
#include "core/system/ZipUtils.h"
#include "player/ArchivePassword.h"
#include "player/DocumentPlayer.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace Tessarine;
using namespace TessTest;

namespace {

const std::string kSettings = "<Title value=\"Show\"/>\n<EndBehavior value=\"0\"/>\n<ShowSetup value=\"1\"/>\n"
                              "<WidescreenMode value=\"3\"/>\n";

std::string DocumentText(const FXApplication::Application& app)
{
    Core::MemStream* text = app.GetDocumentText();
    if (!text || text->GetSize() == 0) return "<none>";
    return std::string(reinterpret_cast<const char*>(text->GetData()), size_t(text->GetSize()) - 1);
}

// Reads a file of the current project archive by name.
std::string ReadThroughArchive(const std::string& name)
{
    Core::FileStream stream;
    if (!stream.Open(name, true, false)) return "<missing>";
    std::string out(size_t(stream.GetSize()), '\0');
    stream.Read(out.data(), out.size());
    return out;
}

class ProjectArchivePeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The saved document lives beside the program: a program path in
        // the temporary folder keeps it away from the build.
        m_app.SetExecutablePath(m_folder.Disk("bin/tessarine-player"));
        m_folder.MakeFolder("bin");
    }

    TempFolder m_folder;
    TestApplication m_app;
};

} // namespace

TEST_F(ProjectArchivePeerTest, DefaultPasswordOpensTheArchiveAndNeverReachesTheLog)
{
    const std::string password = FXApplication::ArchivePassword::GetDefault();
    const std::string document = MakeDocument(kSettings);
    const std::string archive =
        ZipProject(m_folder, "show.zip", {{"Tessarine.script", document}, {"images/a.txt", "asset"}}, password);

    LogCapture log;
    ASSERT_TRUE(m_app.InitWith({"+document", archive}));
    EXPECT_EQ(m_app.GetArchivePassword(), password);
    ASSERT_TRUE(m_app.OpenProjectFile()) << (m_app.m_messages.empty() ? "" : m_app.m_messages[0]);
    EXPECT_EQ(DocumentText(m_app), document);
    EXPECT_EQ(Core::g_currentZipFile, m_app.GetProjectArchive());
    EXPECT_EQ(ReadThroughArchive("images\\A.TXT"), "asset");

    const FXApplication::LaunchSettings& settings = m_app.GetLaunchSettings();
    EXPECT_EQ(settings.m_windowTitle, "Show");
    EXPECT_EQ(settings.m_widescreenMode, 3);
    EXPECT_TRUE(settings.m_showSetupDialog);
    EXPECT_FALSE(settings.m_looping);
    EXPECT_EQ(m_app.GetProjectSettings().m_title, "Show");

    for (const LogRecord& record : log.Records()) {
        EXPECT_EQ(record.message.find(password), std::string::npos) << record.message;
        EXPECT_EQ(record.condition.find(password), std::string::npos) << record.condition;
    }
    EXPECT_EQ(log.Output().find(password), std::string::npos);
}

TEST_F(ProjectArchivePeerTest, GivenPasswordAndWrongPassword)
{
    const std::string archive =
        ZipProject(m_folder, "given.zip", {{"Tessarine.script", MakeDocument(kSettings)}}, "Other-Pass 42");

    TestApplication wrong;
    wrong.SetExecutablePath(m_folder.Disk("bin/tessarine-player"));
    ASSERT_TRUE(wrong.InitWith({"+document", archive}));
    EXPECT_FALSE(wrong.OpenProjectFile());
    EXPECT_EQ(wrong.m_messages, std::vector<std::string>{"Unable to open Tessarine.Script."});

    ASSERT_TRUE(m_app.InitWith({"+document", archive, "+PASSWORD", "Other-Pass 42"}));
    EXPECT_TRUE(m_app.OpenProjectFile());
    EXPECT_TRUE(m_app.m_messages.empty());
}

TEST_F(ProjectArchivePeerTest, PlainArchiveWithNoPassword)
{
    const std::string archive = ZipProject(m_folder, "plain.zip", {{"Tessarine.script", MakeDocument(kSettings)}}, "");
    ASSERT_TRUE(m_app.InitWith({"+nopassword", "+document", archive}));
    EXPECT_EQ(m_app.GetArchivePassword(), "");
    ASSERT_TRUE(m_app.OpenProjectFile());
    EXPECT_EQ(m_app.GetProjectArchive()->password, "");
    EXPECT_EQ(DocumentText(m_app), MakeDocument(kSettings));

    // An encrypted archive cannot be read without its password.
    const std::string locked = ZipProject(m_folder, "locked.zip", {{"Tessarine.script", "x"}}, "pw");
    TestApplication other;
    other.SetExecutablePath(m_folder.Disk("bin/tessarine-player"));
    ASSERT_TRUE(other.InitWith({"+document", locked, "+nopassword"}));
    EXPECT_FALSE(other.OpenProjectFile());
}

TEST_F(ProjectArchivePeerTest, EnvironmentSettingReplacesTheBuiltInPassword)
{
    const char* previous = std::getenv(FXApplication::ArchivePassword::kEnvironmentVariable);
    const std::string kept = previous ? previous : "";
    setenv(FXApplication::ArchivePassword::kEnvironmentVariable, "from-the-environment", 1);
    const std::string archive =
        ZipProject(m_folder, "env.zip", {{"Tessarine.script", MakeDocument(kSettings)}}, "from-the-environment");
    const bool initialised = m_app.InitWith({"+document", archive});
    if (previous)
        setenv(FXApplication::ArchivePassword::kEnvironmentVariable, kept.c_str(), 1);
    else
        unsetenv(FXApplication::ArchivePassword::kEnvironmentVariable);
    ASSERT_TRUE(initialised);
    EXPECT_TRUE(m_app.OpenProjectFile());
}

TEST_F(ProjectArchivePeerTest, ArchiveAppendedToACopyOfThePlayer)
{
    const std::string program = m_folder.Disk("bin/show-player");
    std::filesystem::copy_file(TessTest::PlayerProgram(), program);
    const std::string archive = ZipProject(m_folder, "appended.zip",
                                           {{"Tessarine.script", MakeDocument(kSettings)}, {"data.txt", "inside"}},
                                           FXApplication::ArchivePassword::GetDefault());
    ASSERT_TRUE(AppendFile(program, archive));

    m_app.SetExecutablePath(program);
    ASSERT_TRUE(m_app.InitWith({}));
    EXPECT_EQ(m_app.GetLaunchSettings().m_documentPath, program);
    EXPECT_FALSE(m_app.GetLaunchSettings().m_documentFromCommandLine);
    ASSERT_TRUE(m_app.OpenProjectFile()) << (m_app.m_messages.empty() ? "" : m_app.m_messages[0]);
    EXPECT_EQ(DocumentText(m_app), MakeDocument(kSettings));
    EXPECT_EQ(ReadThroughArchive("data.txt"), "inside");
}

TEST_F(ProjectArchivePeerTest, SavedDocumentBesideTheProgramComesFirst)
{
    const std::string archive = ZipProject(m_folder, "saved.zip", {{"Tessarine.script", MakeDocument(kSettings)}},
                                           FXApplication::ArchivePassword::GetDefault());
    const std::string saved = MakeDocument("<Title value=\"Saved\"/>\n");
    m_folder.Write("bin/savedDocument.script", saved);
    EXPECT_EQ(m_app.GetSavedDocumentPath(), m_folder.Disk("bin/savedDocument.script"));
    ASSERT_TRUE(m_app.InitWith({"+document", archive}));
    ASSERT_TRUE(m_app.OpenProjectFile());
    EXPECT_EQ(DocumentText(m_app), saved);
    EXPECT_EQ(m_app.GetLaunchSettings().m_windowTitle, "Saved");
    // The archive stays the current one for the assets.
    EXPECT_EQ(Core::g_currentZipFile, m_app.GetProjectArchive());

    // An empty saved document is an empty text (one NUL byte).
    m_folder.Write("bin/savedDocument.script", "");
    TestApplication empty;
    empty.SetExecutablePath(m_folder.Disk("bin/tessarine-player"));
    ASSERT_TRUE(empty.InitWith({"+document", archive}));
    ASSERT_TRUE(empty.OpenProjectFile());
    EXPECT_EQ(empty.GetDocumentText()->GetSize(), 1u);
}

TEST_F(ProjectArchivePeerTest, StartUpFailures)
{
    // Not an archive.
    m_folder.Write("not.zip", "this is no archive");
    ASSERT_TRUE(m_app.InitWith({"+document", m_folder.Disk("not.zip")}));
    EXPECT_FALSE(m_app.OpenProjectFile());
    EXPECT_EQ(m_app.m_messages,
              std::vector<std::string>{"Unable to open project file. " + m_folder.Disk("not.zip") + " is no ZIP archive."});

    // An archive whose document entry is missing or empty.
    const std::string password = FXApplication::ArchivePassword::GetDefault();
    for (const auto& files : {std::vector<std::pair<std::string, std::string>>{{"other.txt", "x"}},
                              std::vector<std::pair<std::string, std::string>>{{"Tessarine.script", ""}}}) {
        const std::string archive = ZipProject(m_folder, "bad" + std::to_string(files[0].first.size()) + ".zip",
                                               files, password);
        TestApplication app;
        app.SetExecutablePath(m_folder.Disk("bin/tessarine-player"));
        ASSERT_TRUE(app.InitWith({"+document", archive}));
        EXPECT_FALSE(app.OpenProjectFile());
        EXPECT_EQ(app.m_messages, std::vector<std::string>{"Unable to open Tessarine.Script."});
    }
    // A project packed one folder down: the message says where the document is.
    {
        const std::string archive = ZipProject(m_folder, "nested.zip", {{"show/Tessarine.script", "<Tessarine/>"}},
                                               password);
        TestApplication app;
        app.SetExecutablePath(m_folder.Disk("bin/tessarine-player"));
        ASSERT_TRUE(app.InitWith({"+document", archive}));
        EXPECT_FALSE(app.OpenProjectFile());
        EXPECT_EQ(app.m_messages, std::vector<std::string>{"Unable to open Tessarine.Script. The archive holds it as "
                                                           "\"show\\Tessarine.script\": pack the project's files at "
                                                           "the top of the archive."});
    }

    // A document that does not parse.
    const std::string broken = ZipProject(m_folder, "broken.zip", {{"Tessarine.script", "this is no document"}}, password);
    TestApplication app;
    app.SetExecutablePath(m_folder.Disk("bin/tessarine-player"));
    ASSERT_TRUE(app.InitWith({"+document", broken}));
    ASSERT_TRUE(app.OpenProjectFile());
    EXPECT_EQ(app.LoadDocument(), 0);
    EXPECT_EQ(app.m_messages, std::vector<std::string>{"Invalid script in project file."});
}

TEST_F(ProjectArchivePeerTest, ProjectSettingsMeetTheCommandLine)
{
    const std::string password = FXApplication::ArchivePassword::GetDefault();
    struct Case {
        std::string settings;
        std::vector<std::string> args;
        bool dialog;
        bool looping;
        int32_t webcam;
    };
    const Case cases[] = {
        {"<ShowSetup value=\"1\"/><EndBehavior value=\"0\"/>", {"+nosetup", "1"}, false, false, -1},
        {"<ShowSetup value=\"0\"/><EndBehavior value=\"0\"/>", {}, false, false, -1},
        {"<EndBehavior value=\"1\"/>", {}, true, true, -1},
        {"<EndBehavior value=\"0\"/>", {"+looping", "1"}, true, true, -1},
        {"<EndBehavior value=\"0\"/><WebcamEnabled value=\"1\"/>", {"+directshowdevice", "3"}, true, false, 0},
        {"<EndBehavior value=\"0\"/>", {"+directshowdevice", "3"}, true, false, -1},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const std::string archive = ZipProject(m_folder, "case" + std::to_string(index++) + ".zip",
                                               {{"Tessarine.script", MakeDocument(c.settings)}}, password);
        TestApplication app;
        app.SetExecutablePath(m_folder.Disk("bin/tessarine-player"));
        std::vector<std::string> args = {"+document", archive};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_TRUE(app.InitWith(args));
        ASSERT_TRUE(app.OpenProjectFile());
        EXPECT_EQ(app.GetLaunchSettings().m_showSetupDialog, c.dialog);
        EXPECT_EQ(app.GetLaunchSettings().m_looping, c.looping);
        EXPECT_EQ(app.GetLaunchSettings().m_webcamDevice, c.webcam);
    }
}

TEST_F(ProjectArchivePeerTest, LoadDocumentSelectsTheScene)
{
    const std::string archive = ZipProject(m_folder, "scenes.zip", {{"Tessarine.script", MakeDocument(kSettings, 750, 2)}},
                                           FXApplication::ArchivePassword::GetDefault());
    ASSERT_TRUE(m_app.InitWith({"+document", archive, "+scene", "1"}));
    ASSERT_TRUE(m_app.OpenProjectFile());
    const int32_t id = m_app.LoadDocument();
    ASSERT_EQ(id, 1);
    FXApplication::DocumentPlayer* player = m_app.FindPlayer(1);
    ASSERT_NE(player, nullptr);
    EXPECT_DOUBLE_EQ(player->m_sceneLength, 750.0);
    EXPECT_EQ(player->m_document->GetSettings().m_title, "Show");

    // A scene that does not exist ends start-up without a message.
    TestApplication missing;
    missing.SetExecutablePath(m_folder.Disk("bin/tessarine-player"));
    ASSERT_TRUE(missing.InitWith({"+document", archive, "+scene", "3"}));
    ASSERT_TRUE(missing.OpenProjectFile());
    EXPECT_EQ(missing.LoadDocument(), 0);
    EXPECT_TRUE(missing.m_messages.empty());
    EXPECT_EQ(missing.GetNumPlayers(), 0);
}

TEST_F(ProjectArchivePeerTest, ReferencedProjectsOpenLikeTheProject)
{
    const std::string password = FXApplication::ArchivePassword::GetDefault();
    const std::string reference = ZipProject(m_folder, "ref.zip", {{"Tessarine.script", MakeDocument("", 400)}}, password);
    std::string document = MakeDocument(kSettings);
    document.insert(document.find("<Scene"),
                    "<XRefDocuments>\n<XRefDocument filename=\"" + reference + "\"/>\n</XRefDocuments>\n");
    const std::string archive = ZipProject(m_folder, "main.zip", {{"Tessarine.script", document}}, password);
    ASSERT_TRUE(m_app.InitWith({"+document", archive}));
    ASSERT_TRUE(m_app.OpenProjectFile());
    ASSERT_EQ(m_app.LoadDocument(), 1);
    EXPECT_EQ(m_app.FindPlayer(1)->m_document->GetNumReferences(), 1);
}

TEST_F(ProjectArchivePeerTest, FurtherPlayersCopyTheFirstDocument)
{
    const std::string archive = ZipProject(m_folder, "instances.zip", {{"Tessarine.script", MakeDocument(kSettings, 640)}},
                                           FXApplication::ArchivePassword::GetDefault());
    ASSERT_TRUE(m_app.InitWith({"+document", archive}));
    ASSERT_TRUE(m_app.OpenProjectFile());
    // Without a player the first is loaded on the way.
    EXPECT_EQ(m_app.LoadDocumentInstance(), 2);
    ASSERT_EQ(m_app.GetNumPlayers(), 2);
    FXApplication::DocumentPlayer* copy = m_app.FindPlayer(2);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->m_document, m_app.FindPlayer(1)->m_document);
    EXPECT_DOUBLE_EQ(copy->m_sceneLength, 640.0);

    EXPECT_TRUE(m_app.RemovePlayer(1));
    EXPECT_FALSE(m_app.RemovePlayer(1));
    EXPECT_EQ(m_app.GetNumPlayers(), 1);
    EXPECT_EQ(m_app.FindPlayer(2), copy);
    EXPECT_FALSE(m_app.UpdateAndRenderPlayer(2)); // no device
}
