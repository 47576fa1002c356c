// Path text rules as tables, the system's folders, folder creation and deletion.
#include "sdk/fbx/core/FbxPathTools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/os/FileSystem.h"
#include "support/TempFolder.h"

namespace Tessarine::fbx {
namespace {

// Checks the path tools in two layers: rules that only rewrite text run as tables of input and
// expected output, and calls that reach the disk run inside a temporary folder. PathsText turns a
// result into a std::string so that comparisons go by characters. PathsEngine and the folder
// helper give disk paths the drive-letter form the tools take, and Platform::MapPath leads back to
// the disk for checks with std::filesystem. The temporary-folder override and the current folder
// belong to the whole process, so the test that changes them also puts them back.
std::string PathsText(const FbxText& text) { return text.GetChars(); }

// A disk path in the form the rules take as absolute.
std::string PathsEngine(const std::string& disk)
{
    // "/tmp/x" becomes "C:\tmp\x". The drive is needed because the text rules count a path with a
    // single leading separator as relative.
    std::string out = "C:" + disk;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

TEST(FbxPathTools, CleanTable)
{
    // A ".." cancels the piece before it. In "a/../.." the first cancels "a" and the second stays,
    // giving "..", while a path with a drive or server cannot climb past its root and becomes
    // empty, as "C:/.." does. "/a//b/" loses its leading, doubled and trailing separators.
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
            {"a/b/../c", "a\\c"},
            {"./x", "x"},
            {"../x", "..\\x"},
            {"C:/a/./b", "C:\\a\\b"},
            {"C:", "C:\\"},
            {"C:\\", "C:\\"},
            {"//server/share/x", "\\\\server\\share\\x"},
            {"C:/..", ""},
            {"\\\\srv\\..\\..", ""},
            {"//", "\\\\"},
            {"/a//b/", "a\\b"},
            {"a/../..", ".."},
            {"a\\b/c\\d", "a\\b\\c\\d"},
            {"", ""},
            {".", ""},
            {"C:a/../../b", ""},
            {"d:/x/y/../../z", "d:\\z"},
    };
    for (const auto& row : rows) EXPECT_EQ(PathsText(FbxPathTools::Clean(row.in)), row.out) << row.in;
}

TEST(FbxPathTools, NameRulesTable)
{
    // An empty or null folder still puts a slash before the name, giving "/f"; cleaning then drops
    // it, giving "f". A name with its own drive or server replaces the folder, and a null name
    // gives an empty text.
    const struct {
        const char* folder;
        const char* name;
        bool clean;
        const char* out;
    } joins[] = {
            {"", "f", false, "/f"},       {"a\\", "f", false, "a\\f"},        {"a/", "f", false, "a/f"},
            {"a", "C:/f", false, "C:/f"}, {"a", "//srv/f", false, "//srv/f"}, {"a/b", "../f", true, "a\\f"},
            {"", "f", true, "f"},         {nullptr, "f", false, "/f"},        {"a", nullptr, false, ""},
    };
    for (const auto& row : joins)
        EXPECT_EQ(PathsText(FbxPathTools::Join(row.folder, row.name, row.clean)), row.out)
                << (row.folder ? row.folder : "null") << " + " << (row.name ? row.name : "null");

    // A forward slash decides the split even when a backslash comes later, so "a\b/c\d" has the
    // file name "c\d". Only a dot inside the file name starts an extension: "dir.old/file" has
    // none, and ".hidden" is all extension with an empty base.
    const struct {
        const char* path;
        const char* folder;
        const char* file;
        const char* base;
        const char* extension;
    } parts[] = {
            {"a\\b/c\\d", "a\\b", "c\\d", "c\\d", ""},
            {"dir.old/file", "dir.old", "file", "file", ""},
            {"C:\\x\\y.tar.gz", "C:\\x", "y.tar.gz", "y.tar", "gz"},
            {"name", "", "name", "name", ""},
            {"/a.b", "", "a.b", "a", "b"},
            {"a/.hidden", "a", ".hidden", "", "hidden"},
    };
    for (const auto& row : parts) {
        EXPECT_EQ(PathsText(FbxPathTools::GetFolderName(row.path)), row.folder) << row.path;
        EXPECT_EQ(PathsText(FbxPathTools::GetFileName(row.path)), row.file) << row.path;
        // Passing false leaves off only the last extension, so "y.tar.gz" gives "y.tar".
        EXPECT_EQ(PathsText(FbxPathTools::GetFileName(row.path, false)), row.base) << row.path;
        EXPECT_EQ(PathsText(FbxPathTools::GetExtension(row.path)), row.extension) << row.path;
    }

    // The new extension is passed with its dot, whereas GetExtension returns it without one.
    // "file/file" has the same text as folder and as name, so a replacement that searched for the
    // name from the front would change the wrong piece. An empty extension strips the old one
    // together with its dot.
    const struct {
        const char* path;
        const char* extension;
        const char* out;
    } changes[] = {
            {"dir.old/file", ".txt", "dir.old/file.txt"},
            {"a/b.fbx", ".obj", "a/b.obj"},
            {"a\\b.tar.gz", ".zip", "a\\b.tar.zip"},
            {"file/file", ".txt", "file/file.txt"},
            {"x.fbx", "", "x"},
    };
    for (const auto& row : changes)
        EXPECT_EQ(PathsText(FbxPathTools::ChangeExtension(row.path, row.extension)), row.out) << row.path;

    // Relative by the text rules; a disk path of this system all the same when it starts at the root.
    const struct {
        const char* path;
        bool relative;
        bool disk;
    } relatives[] = {{"a:b", false, false}, {"\\\\srv", false, false}, {"//srv", false, false},
                     {"a/b", true, false},  {"\\a", true, false},      {"/a", true, true},
                     {"/", true, true},     {"", true, false},        {nullptr, false, false}};
    for (const auto& row : relatives) {
        // The two answers are not opposites: "/a" is true for both, while "a:b" and null are false
        // for both. A false from IsRelative therefore does not prove that there is an absolute
        // path.
        EXPECT_EQ(FbxPathTools::IsRelative(row.path), row.relative) << (row.path ? row.path : "null");
        EXPECT_EQ(FbxPathTools::IsDiskPath(row.path), row.disk) << (row.path ? row.path : "null");
    }
}

TEST(FbxPathTools, SystemFolders)
{
    // Temporary-folder override: at most 259 bytes, a failed set keeps the previous one.
    const std::string ok(259, 'a');
    // Gives the refused call below a known earlier value to leave in place.
    EXPECT_TRUE(FbxPathTools::SetTempFolder("C:\\first"));
    EXPECT_FALSE(FbxPathTools::SetTempFolder(std::string(260, 'b').c_str()));
    EXPECT_EQ(PathsText(FbxPathTools::GetTempFolder()), "C:\\first");
    EXPECT_TRUE(FbxPathTools::SetTempFolder(ok.c_str()));
    EXPECT_EQ(PathsText(FbxPathTools::GetTempFolder()), ok);
    // An empty text clears the override, so the next read returns the system's own folder and
    // later tests in this process start without one.
    EXPECT_TRUE(FbxPathTools::SetTempFolder(""));
    const std::string system = PathsText(FbxPathTools::GetTempFolder());
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(system.back(), '\\');
    EXPECT_FALSE(FbxPathTools::IsRelative(system.c_str()));
    EXPECT_TRUE(FbxPathTools::FolderExists(system.c_str()));

    const std::string app = PathsText(FbxPathTools::GetApplicationFolder());
    ASSERT_FALSE(app.empty());
    EXPECT_EQ(app.back(), '\\');
    // The link names the running executable. parent_path drops the final separator, so one is
    // added to match the folder's trailing separator.
    EXPECT_EQ(Platform::MapPath(app), std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/");

    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(PathsText(FbxPathTools::GetCurrentFolder()), PathsEngine(cwd));
    // A relative path is put after the current folder and then cleaned: "a" and ".." cancel,
    // leaving "\b\c". The next path has a drive, so the current folder plays no part in it.
    EXPECT_EQ(PathsText(FbxPathTools::GetFullPath("a\\..\\b/c")), PathsEngine(cwd) + "\\b\\c");
    EXPECT_EQ(PathsText(FbxPathTools::GetFullPath("D:/x/../y")), "D:\\y");
    EXPECT_EQ(PathsText(FbxPathTools::GetEnvironmentVariable(nullptr)), "");
    // An unset variable and a null name both read as an empty text, so the result alone cannot
    // tell them apart.
    EXPECT_EQ(PathsText(FbxPathTools::GetEnvironmentVariable("FBX_PATHS_SURELY_UNSET")), "");
    ::setenv("FBX_PATHS_SET", "v1", 1);
    EXPECT_EQ(PathsText(FbxPathTools::GetEnvironmentVariable("FBX_PATHS_SET")), "v1");

    // The current folder changes only to the whole path asked for.
    TessTest::TempFolder folder;
    std::string deep = folder.Disk();
    while (deep.size() <= 260) deep += "/abcdefghij";
    // The loop adds 11 characters a pass until the path is longer than 260. Creating the folder
    // for real rules out a missing folder as the cause of the refusal.
    std::filesystem::create_directories(deep);
    EXPECT_FALSE(FbxPathTools::SetCurrentFolder(deep.c_str()));
    EXPECT_FALSE(FbxPathTools::SetCurrentFolder(nullptr));
    EXPECT_EQ(std::filesystem::current_path().string(), cwd);
    {
        // The inner scope brings the old folder back when it ends, also when the ASSERT below
        // returns early.
        TessTest::CurrentFolder restore(cwd);
        ASSERT_TRUE(FbxPathTools::SetCurrentFolder(folder.Engine().c_str()));
        EXPECT_EQ(std::filesystem::current_path().string(), folder.Disk());
    }
    EXPECT_EQ(std::filesystem::current_path().string(), cwd);
}

TEST(FbxPathTools, RelativePaths)
{
    TessTest::TempFolder folder;
    const std::string root = folder.Engine();
    // Each base folder outside the shared part costs one "..": from "a\b\" to "a\c\f.txt" only "b"
    // is left, giving "..\c\f.txt". The third row shows that "a" and "A" count as the same folder.
    const struct {
        std::string base, file, out;
    } rows[] = {
            {root + "\\a\\b\\", root + "\\a\\c\\f.txt", "..\\c\\f.txt"},
            {root + "\\a\\", root + "\\a\\f.txt", "f.txt"},
            {root + "\\a\\", root + "\\A\\sub\\f.txt", "sub\\f.txt"},
            {root + "\\a\\b\\c\\", root + "\\f", "..\\..\\..\\f"},
            // Without a separator at its end the base's last piece is taken for a file name.
            {root + "\\a\\b", root + "\\a\\c\\f", "c\\f"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PathsText(FbxPathTools::GetRelativeFilePath(row.base.c_str(), row.file.c_str())), row.out)
                << row.base << " -> " << row.file;
    // Here the base is a file: "x.fbx" is dropped, one step leaves "a", and the result uses
    // forward slashes, unlike the table above.
    EXPECT_EQ(PathsText(FbxPathTools::GetRelativePath((root + "\\a\\x.fbx").c_str(), (root + "\\b\\y.png").c_str())),
              "../b/y.png");
}

TEST(FbxPathTools, CreateAndDeleteFolders)
{
    TessTest::TempFolder folder;
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_FALSE(FbxPathTools::CreateFolder(nullptr));
    EXPECT_FALSE(FbxPathTools::CreateFolder(""));
    // One call makes all the missing parents, drops the "." piece and takes both separators.
    EXPECT_TRUE(FbxPathTools::CreateFolder((folder.Engine() + "\\x\\.\\y/z").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Disk("x/y/z")));
    // A path that differs from an existing folder only in case must succeed too.
    EXPECT_TRUE(FbxPathTools::CreateFolder((folder.Engine() + "\\X\\Y").c_str()));
    EXPECT_EQ(std::filesystem::current_path().string(), cwd);
    folder.Write("file", "f");
    // A plain file blocks creation both as the last piece and as a parent.
    EXPECT_FALSE(FbxPathTools::CreateFolder(folder.Engine("file").c_str()));
    EXPECT_FALSE(FbxPathTools::CreateFolder(folder.Engine("file\\sub").c_str()));
    EXPECT_TRUE(FbxPathTools::FolderExists(folder.Engine("x\\y").c_str()));
    EXPECT_FALSE(FbxPathTools::FolderExists(folder.Engine("file").c_str()));
    EXPECT_TRUE(FbxPathTools::IsFolderEmpty(folder.Engine("x\\y\\z").c_str()));
    EXPECT_FALSE(FbxPathTools::IsFolderEmpty(folder.Engine("x").c_str()));
    // A missing folder counts as empty, so true from IsFolderEmpty does not prove that the folder
    // exists.
    EXPECT_TRUE(FbxPathTools::IsFolderEmpty(folder.Engine("missing").c_str()));

    // A tree with files, folders and links to things outside it.
    folder.Write("outside/keep.txt", "keep");
    folder.Write("lone.txt", "lone");
    folder.Write("tree/a.txt", "a");
    folder.Write("tree/sub/b.txt", "b");
    folder.Write("tree/sub/deeper/c.txt", "c");
    std::filesystem::create_directory_symlink(folder.Disk("outside"), folder.Disk("tree/sub/to-outside"));
    std::filesystem::create_symlink(folder.Disk("lone.txt"), folder.Disk("tree/to-lone"));
    // This link has no target, so a check that follows it finds nothing. The link itself must
    // still go, since a folder that holds an entry cannot be removed.
    std::filesystem::create_directory_symlink(folder.Disk("missing"), folder.Disk("tree/dangling"));
    std::filesystem::create_directory_symlink(folder.Disk("tree"), folder.Disk("tree-link"));

    // A link given as the folder is refused and its target left alone.
    EXPECT_FALSE(FbxPathTools::DeleteFolderTree(folder.Engine("tree-link").c_str()));
    EXPECT_TRUE(folder.Exists("tree/a.txt"));

    EXPECT_TRUE(FbxPathTools::DeleteFolderTree(folder.Engine("TREE").c_str()));
    EXPECT_FALSE(folder.Exists("tree"));
    // The tree held links to this file's folder and to lone.txt. Both contents surviving shows
    // that links are removed and not followed.
    EXPECT_EQ(folder.Read("outside/keep.txt"), "keep");
    EXPECT_EQ(folder.Read("lone.txt"), "lone");

    // Each of these returns false: a bare name, null, a text of 1001 characters, a missing folder
    // and a plain file.
    EXPECT_FALSE(FbxPathTools::DeleteFolderTree("a"));
    EXPECT_FALSE(FbxPathTools::DeleteFolderTree(nullptr));
    EXPECT_FALSE(FbxPathTools::DeleteFolderTree(std::string(1001, 'a').c_str()));
    EXPECT_FALSE(FbxPathTools::DeleteFolderTree(folder.Engine("missing").c_str()));
    EXPECT_FALSE(FbxPathTools::DeleteFolderTree(folder.Engine("lone.txt").c_str()));
}

TEST(FbxPathTools, TemporaryNamesAreCreatedExclusively)
{
    TessTest::TempFolder folder;
    const std::string a = PathsText(FbxPathTools::GenerateTempFileName(folder.Engine().c_str(), "fbx"));
    // The trailing separator must not change where the file lands, and the same folder and prefix
    // must still give a second name.
    const std::string b = PathsText(FbxPathTools::GenerateTempFileName((folder.Engine() + "\\").c_str(), "fbx"));
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    // A reverse search limited to position 0 can match only at the start, so this tests the
    // prefix.
    EXPECT_EQ(a.rfind(folder.Engine() + "\\fbx", 0), 0u) << a;
    EXPECT_EQ(PathsText(FbxPathTools::GetExtension(a.c_str())), "tmp");
    // Each name is a new empty file already, so no one else can take it.
    EXPECT_TRUE(std::filesystem::is_regular_file(Platform::MapPath(a)));
    EXPECT_EQ(std::filesystem::file_size(Platform::MapPath(b)), 0u);
    // Failure is reported as an empty text: for a missing folder, a prefix holding a separator,
    // and an empty folder.
    EXPECT_EQ(PathsText(FbxPathTools::GenerateTempFileName(folder.Engine("missing").c_str(), "fbx")), "");
    EXPECT_EQ(PathsText(FbxPathTools::GenerateTempFileName(folder.Engine().c_str(), "a/b")), "");
    EXPECT_EQ(PathsText(FbxPathTools::GenerateTempFileName("", "fbx")), "");
}

} // namespace
} // namespace Tessarine::fbx
