// The container's media folder, the paths beside the file, template folders and embedded files,
// on files written into a temporary folder.
#include "sdk/fbx/io/FbxFieldFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxXRefResolver.h"
#include "support/TempFolder.h"

namespace Tessarine::fbx {
namespace {

// A binary file "scene.fbx" with one "Video" record per name, each holding "Filename" and a "Content"
// field filled by FieldWriteEmbeddedFile (source file, the name).
class FbxFieldFileMediaTest : public ::testing::Test {
protected:
    // The scene is opened by its disk path, which the media folder takes in the engine's absolute form.
    std::string Scene() const { return temp.Disk("scene.fbx"); }
    std::string MediaFolder() const { return "C:" + temp.Disk("scene.fbm") + "/"; }

    // Writes the scene; each video embeds the given source file (a path) and names it `name`.
    bool WriteScene(const std::vector<std::pair<std::string, std::string>>& videos, bool binary = true)
    {
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        if (!file.OpenForWrite(Scene().c_str(), nullptr, 7400, binary, false)) return false;
        file.WritePreamble();
        file.BeginBody();
        for (const auto& [source, name] : videos) {
            file.FieldWriteBegin("Video");
            file.FieldWriteBlockBegin();
            file.FieldWriteStringField("Filename", name.c_str());
            file.FieldWriteBegin("Content");
            embedResults.push_back(file.FieldWriteEmbeddedFile(source.c_str(), source.c_str()));
            file.FieldWriteEnd();
            file.FieldWriteBlockEnd();
            file.FieldWriteEnd();
        }
        return file.CloseFile() && status.GetCode() == 0;
    }

    // Opens the scene and makes the index-th video's "Content" current.
    bool OpenContent(FbxFieldFile& file, int index)
    {
        if (!file.OpenFile(Scene().c_str(), nullptr, nullptr) || !file.OpenProject()) return false;
        return MoveToContent(file, index);
    }
    static bool MoveToContent(FbxFieldFile& file, int index)
    {
        if (!file.FieldReadBeginAt("Video", index) || !file.FieldReadBlockBegin()) return false;
        return file.FieldReadBegin("Content");
    }
    static void LeaveContent(FbxFieldFile& file)
    {
        file.FieldReadEnd();
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
    }

    TessTest::TempFolder temp;
    std::vector<bool> embedResults;
};

TEST_F(FbxFieldFileMediaTest, MediaFolderChosenCreatedAndKept)
{
    ASSERT_TRUE(WriteScene({}));
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    EXPECT_STREQ(file.GetMediaFolder(true), ""); // nothing open: no folder to put media beside
    ASSERT_TRUE(file.OpenFile(Scene().c_str(), nullptr, nullptr));

    EXPECT_STREQ(file.GetMediaFolder(false), "");
    EXPECT_FALSE(temp.Exists("scene.fbm"));
    EXPECT_EQ(std::string(file.GetMediaFolder(true)), MediaFolder());
    EXPECT_TRUE(std::filesystem::is_directory(temp.Disk("scene.fbm")));
    EXPECT_EQ(std::string(file.GetMediaFolder(false)), MediaFolder()); // kept for the file
    EXPECT_EQ(std::string(file.GetMediaFolder(true, temp.Engine("other").c_str())), MediaFolder());
    EXPECT_EQ(status.GetCode(), 0);

    // A preferred folder is taken as it is; a folder set by the caller as well.
    FbxFieldFile preferred(0, &status);
    ASSERT_TRUE(preferred.OpenFile(Scene().c_str(), nullptr, nullptr));
    EXPECT_EQ(std::string(preferred.GetMediaFolder(true, temp.Engine("extract").c_str())),
              temp.Engine("extract") + "/");
    EXPECT_TRUE(temp.Exists("extract"));
    FbxFieldFile given(0, &status);
    given.SetMediaFolder(temp.Engine("given/").c_str());
    EXPECT_EQ(std::string(given.GetMediaFolder(false)), temp.Engine("given/"));
    EXPECT_FALSE(temp.Exists("given"));
}

TEST_F(FbxFieldFileMediaTest, MediaFolderThroughResolverAndFailedCreation)
{
    ASSERT_TRUE(WriteScene({}));
    // The resolver finds a media folder kept in one of its folders.
    temp.MakeFolder("library/scene.fbm");
    FbxXRefResolver resolver;
    ASSERT_TRUE(resolver.AddFolder("library", temp.Engine("library").c_str()));
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(Scene().c_str(), nullptr, nullptr));
    file.SetXRefResolver(&resolver);
    EXPECT_EQ(std::string(file.GetMediaFolder(true)), temp.Engine("library\\scene.fbm") + "/");

    // A folder that cannot be made: code 1, the path is still given.
    temp.Write("blocked", "a file in the way");
    FbxFieldFile blocked(0, &status);
    ASSERT_TRUE(blocked.OpenFile(Scene().c_str(), nullptr, nullptr));
    EXPECT_EQ(std::string(blocked.GetMediaFolder(true, temp.Engine("blocked/media").c_str())),
              temp.Engine("blocked/media") + "/");
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_NE(std::string(status.GetMessage()).find("Unable to create directory"), std::string::npos);
}

TEST_F(FbxFieldFileMediaTest, PathsBesideTheFile)
{
    ASSERT_TRUE(WriteScene({}));
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(Scene().c_str(), nullptr, nullptr));
    const std::string folder = temp.Engine();
    const std::string diskFolder = "C:" + temp.Disk();
    const struct {
        const char* name;
        std::string joined;
    } rows[] = {
            {"take.tak", folder + "\\take.tak"},
            {"sub/../takes/./a.tak", folder + "\\takes\\a.tak"},
            {"C:\\abs\\b.tak", "C:\\abs\\b.tak"}, // an absolute name replaces the folder
    };
    for (const auto& row : rows) {
        EXPECT_EQ(std::string(file.BuildMediaFolderPath(row.name)), row.joined) << row.name;
        EXPECT_EQ(std::string(file.PathInFileFolder(row.name)), row.joined) << row.name;
    }
    EXPECT_EQ(std::string(file.PathInFileFolder("")), diskFolder + "/");
    EXPECT_EQ(std::string(file.MakeRelativeToFileFolder(temp.Engine("scene.fbm/a.png").c_str())), "scene.fbm\\a.png");
    EXPECT_EQ(std::string(file.MakeRelativePath(Scene().c_str())), "scene.fbx");
    // PathInFileFolder keeps its own text; the scratch text of the others is shared.
    const char* kept = file.PathInFileFolder("kept.tak");
    file.BuildMediaFolderPath("other.tak");
    EXPECT_EQ(std::string(kept), folder + "\\kept.tak");
}

TEST_F(FbxFieldFileMediaTest, PathsBesideAFileInTheCurrentFolder)
{
    // A file named without a folder lies in the current folder: its paths stay relative to it.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(temp.Disk());
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenForWrite("scene.fbx", nullptr, 7400, true, false));
    EXPECT_STREQ(file.PathInFileFolder(""), "./");
    EXPECT_STREQ(file.BuildMediaFolderPath("a/../take.tak"), "take.tak");
    EXPECT_STREQ(file.MakeRelativePath("scene.fbm/x.png"), "scene.fbm\\x.png");
    EXPECT_STREQ(file.GetMediaFolder(true), "scene.fbm/");
    EXPECT_TRUE(temp.Exists("scene.fbm"));
    file.Close();
    std::filesystem::current_path(previous);
}

TEST_F(FbxFieldFileMediaTest, TemplateFolders)
{
    ASSERT_TRUE(WriteScene({}));
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(Scene().c_str(), nullptr, nullptr));
    const std::string templates = MediaFolder() + "templates";
    EXPECT_EQ(std::string(file.GetContainerTemplateFolder("a.b.c", true)), templates + "/a/b");
    EXPECT_TRUE(std::filesystem::is_directory(temp.Disk("scene.fbm/templates/a/b")));
    EXPECT_EQ(std::string(file.GetContainerTemplateFolder("single", false)), templates);
    EXPECT_EQ(status.GetCode(), 0);

    // Parts that are empty or hold separators or a drive would leave the templates folder: refused.
    for (const char* name : {"", "a..b", "../x.y", "x.", ".x", "a/b.c", "a\\..\\..\\b.c", "C:.x", "..\\x.t"}) {
        FbxErrorState refused;
        FbxFieldFile other(0, &refused);
        ASSERT_TRUE(other.OpenFile(Scene().c_str(), nullptr, nullptr));
        EXPECT_STREQ(other.GetContainerTemplateFolder(name, true), "") << name;
        EXPECT_EQ(refused.GetCode(), FbxErrorState::InvalidParameter) << name;
    }
    EXPECT_FALSE(temp.Exists("x"));
    EXPECT_FALSE(temp.Exists("scene.fbm/templates/a/b/c"));
}

TEST_F(FbxFieldFileMediaTest, EmbeddedFileWrittenAndReadBack)
{
    // Binary files: over one copy piece, so that the content is copied in several pieces. ASCII files: the content
    // is split over values of at most the raw-data limit.
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        std::string bytes(binary ? 600000 : 5000, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 131) >> 3);
        temp.Write("source/tex.png", bytes);
        const std::string source = temp.Engine("source/tex.png");
        embedResults.clear();
        ASSERT_TRUE(WriteScene({{source, "C:\\artist\\textures\\tex.png"}, {source, "tex.png"}}, binary));
        ASSERT_EQ(embedResults, (std::vector<bool>{true, true}));

        FbxErrorState status;
        FbxFieldFile file(0, &status);
        ASSERT_TRUE(OpenContent(file, 0));
        EXPECT_EQ(file.IsBinary(), binary);
        EXPECT_EQ(file.FieldValueCount() > 1, !binary);
        FbxText name("C:\\artist\\textures\\tex.png");
        FbxText relative("textures\\tex.png");
        bool written = false;
        ASSERT_TRUE(file.FieldReadEmbeddedFile(name, relative, "", &written));
        EXPECT_TRUE(written);
        EXPECT_EQ(std::string(name.GetChars()), MediaFolder() + "tex.png");
        EXPECT_STREQ(relative.GetChars(), "scene.fbm\\tex.png");
        EXPECT_EQ(temp.Read("scene.fbm/tex.png"), bytes);
        LeaveContent(file);

        // The second video's "Content" is empty (the file was stored once); the extracted file stays.
        ASSERT_TRUE(MoveToContent(file, 1));
        EXPECT_EQ(file.FieldValueCount(), 0);
        FbxText again("tex.png");
        FbxText againRelative;
        ASSERT_TRUE(file.FieldReadEmbeddedFile(again, againRelative, nullptr, &written));
        EXPECT_FALSE(written);
        EXPECT_EQ(std::string(again.GetChars()), MediaFolder() + "tex.png");
        EXPECT_EQ(temp.Read("scene.fbm/tex.png"), bytes);
        EXPECT_EQ(status.GetCode(), 0);
        std::filesystem::remove_all(temp.Disk("scene.fbm"));
    }
}

TEST_F(FbxFieldFileMediaTest, EmbeddedFileWriteRefusals)
{
    temp.Write("a.bin", "abc");
    temp.MakeFolder("folder");
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenForWrite(Scene().c_str(), nullptr, 7400, true, false));
    file.WritePreamble();
    file.BeginBody();
    // No field open: the raw value cannot be begun.
    EXPECT_FALSE(file.FieldWriteEmbeddedFile(temp.Engine("a.bin").c_str(), nullptr));
    file.FieldWriteBegin("Content");
    EXPECT_FALSE(file.FieldWriteEmbeddedFile(temp.Engine("folder").c_str(), temp.Engine("a.bin").c_str()));
    EXPECT_FALSE(file.FieldWriteEmbeddedFile(temp.Engine("missing").c_str(), temp.Engine("gone").c_str()));
    // The second name stands in for a first one that does not open.
    EXPECT_TRUE(file.FieldWriteEmbeddedFile(temp.Engine("missing").c_str(), temp.Engine("a.bin").c_str()));
    file.FieldWriteEnd();
    EXPECT_TRUE(file.CloseFile());
}

TEST_F(FbxFieldFileMediaTest, EmbeddedNamesStayInsideTheMediaFolder)
{
    temp.Write("payload.bin", "payload");
    ASSERT_TRUE(WriteScene({{temp.Engine("payload.bin"), "x"}}));
    const std::string escape = "tess-media-escape-" + std::to_string(::getpid());
    const std::string outside = "/tmp/" + escape;
    ASSERT_FALSE(std::filesystem::exists(outside));

    // Names from the file give only their last component: whatever folders they name, the file lands in the
    // media folder.
    for (const std::string& stored : {"../" + escape, "/tmp/" + escape, "C:\\tmp\\" + escape, "..\\..\\" + escape}) {
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        ASSERT_TRUE(OpenContent(file, 0));
        FbxText name(stored.c_str());
        FbxText relative(stored.c_str());
        ASSERT_TRUE(file.FieldReadEmbeddedFile(name, relative, nullptr, nullptr)) << stored;
        EXPECT_EQ(std::string(name.GetChars()), MediaFolder() + escape) << stored;
        EXPECT_EQ(temp.Read("scene.fbm/" + escape), "payload");
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(temp.Exists(escape));

    // A name whose last component is no file name is refused with code 1 and writes nothing.
    for (const char* stored : {"", "dir/", "x/..", "..", "C:"}) {
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        ASSERT_TRUE(OpenContent(file, 0));
        FbxText name(stored);
        FbxText relative;
        EXPECT_FALSE(file.FieldReadEmbeddedFile(name, relative, nullptr, nullptr)) << stored;
        EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidParameter) << stored;
        EXPECT_STREQ(name.GetChars(), stored);
    }
    EXPECT_FALSE(temp.Exists("scene.fbm/dir"));
}

TEST_F(FbxFieldFileMediaTest, SecondaryFile)
{
    ASSERT_TRUE(WriteScene({}));
    FbxErrorState status;
    FbxFieldFile take(0, &status);
    EXPECT_FALSE(take.OpenSecondaryFile(temp.Engine("missing.tak").c_str(), nullptr));
    EXPECT_EQ(status.GetCode(), 1);
    const std::string message = status.GetMessage();
    EXPECT_EQ(message, "Unable to open file " + temp.Engine("missing.tak"));
    status.Clear();
    EXPECT_TRUE(take.OpenSecondaryFile(Scene().c_str(), nullptr));
    EXPECT_EQ(status.GetCode(), 0);
}

} // namespace
} // namespace Tessarine::fbx
