/*
 * Checks the path and file helpers against a temporary folder: shaping paths, testing and creating
 * folders, listing, copying, and comparing file times. Expected results are fixed in tables or
 * read back from disk, and several requests use a different letter case from the file on disk. The
 * copy test also pins the log records, so the wording and level of those messages are part of what
 * is checked.
 */
#include "core/system/FileUtils.h"
#include "platform/os/FileSystem.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace Tessarine::Core;

TEST(FileUtilsTest, FolderPathsAndBackslashes)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"C:/data", "C:\\data\\"}, {"C:\\data\\", "C:\\data\\"}, {"", "\\"}, {"a/b/", "a\\b\\"},
    };
    for (const auto& c : cases) {
        // The old text must be replaced, not extended.
        std::string out = "old";
        MakeFolderPath(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
    }
    // Input and output are the same string here, so MakeFolderPath must not clear its output
    // before it has read the input.
    std::string same = "x/y";
    MakeFolderPath(same, same);
    EXPECT_EQ(same, "x\\y\\");
    std::string path = "a/b\\c/";
    ToBackslashes(path);
    EXPECT_EQ(path, "a\\b\\c\\");
}

TEST(FileUtilsTest, ExistsAndIsFolder)
{
    TessTest::TempFolder temp;
    temp.Write("Dir/File.txt", "x");
    // IsFolderPath is also true for a path where nothing exists, so it does not prove that a
    // folder is there; FileExists has to answer that. A trailing backslash after a file name makes
    // the path count as a folder path that does not exist.
    const struct { const char* path; bool exists; bool folder; } cases[] = {
        {"missing", false, true}, {"dir\\file.TXT", true, false}, {"DIR", true, true},
        {"dir\\file.txt\\", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(temp.Engine(c.path)), c.exists) << c.path;
        EXPECT_EQ(IsFolderPath(temp.Engine(c.path)), c.folder) << c.path;
    }
}

TEST(FileUtilsTest, CreateDirectoryPathMakesEveryLevel)
{
    TessTest::TempFolder temp;
    // Only the first level exists, and in another case. The new levels must go inside A rather
    // than into a second folder named a.
    temp.MakeFolder("A");
    EXPECT_TRUE(CreateDirectoryPath(temp.Engine("a\\b\\c")));
    EXPECT_TRUE(temp.Exists("A/b/c"));
    // A path that already exists in full counts as success.
    EXPECT_TRUE(CreateDirectoryPath(temp.Engine("a\\b\\c")));
    EXPECT_TRUE(CreateDirectoryPath(temp.Engine("x\\y\\")));
    EXPECT_TRUE(temp.Exists("x/y"));
}

// Flattens the listing into path and folder-flag pairs, which std::find can compare directly. It
// also expects ListFiles to succeed on each call, even for a missing folder, which simply gives an
// empty list.
std::vector<std::pair<std::string, bool>> List(const std::string& folder, const std::string& pattern,
                                               bool recursive)
{
    Tessarine::DynamicArray<FileListEntry> list;
    EXPECT_TRUE(ListFiles(folder, pattern, list, recursive));
    std::vector<std::pair<std::string, bool>> out;
    for (const FileListEntry& entry : list) out.emplace_back(entry.path, entry.isFolder);
    return out;
}

TEST(FileUtilsTest, ListFilesFiltersFilesAndFoldersAlike)
{
    TessTest::TempFolder temp;
    temp.Write("x.png", "");
    temp.Write("y.txt", "");
    temp.Write("dir.png/z.PNG", "");
    temp.Write("dir.png/w.txt", "");
    temp.Write("dir.png/deep.png/v.png", "");
    temp.Write("other/q.png", "");
    const std::string root = temp.Engine() + "\\";

    // The pattern decides which folders are entered as well as which entries are listed: other
    // does not match *.png, so other/q.png is left out. z.PNG matches despite its case and keeps
    // its spelling from disk.
    auto entries = List(root, "*.png", true);
    const std::vector<std::pair<std::string, bool>> expected = {
        {root + "x.png", false}, {root + "dir.png", true}, {root + "dir.png\\z.PNG", false},
        {root + "dir.png\\deep.png", true}, {root + "dir.png\\deep.png\\v.png", false}};
    // Sibling order is not fixed, so the count and the membership of each entry are checked
    // instead of the sequence.
    EXPECT_EQ(entries.size(), expected.size());
    for (const auto& e : expected) EXPECT_NE(std::find(entries.begin(), entries.end(), e), entries.end()) << e.first;
    // A subfolder's contents follow its own entry.
    auto position = [&](const std::string& p) {
        return std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.first == p; });
    };
    EXPECT_LT(position(root + "dir.png"), position(root + "dir.png\\z.PNG"));
    EXPECT_LT(position(root + "dir.png\\deep.png"), position(root + "dir.png\\deep.png\\v.png"));

    // "*.*" also matches names without a dot, such as other. The root holds 4 entries; dir.png
    // adds 3, deep.png 1 and other 1, which makes 9 for the recursive call.
    EXPECT_EQ(List(root, "*.*", false).size(), 4u);
    EXPECT_EQ(List(root, "*.*", true).size(), 9u);
    EXPECT_TRUE(List(temp.Engine("missing"), "*.*", true).empty());
    // Without a trailing separator the name follows the folder directly.
    const auto joined = List(temp.Engine("other"), "*.*", false);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].first, temp.Engine("otherq.png"));
}

TEST(FileUtilsTest, CopyFileToReportsEveryOutcome)
{
    TessTest::TempFolder temp;
    temp.Write("src.txt", "source");
    temp.Write("old.txt", "old");
    TessTest::LogCapture log(true);

    EXPECT_FALSE(CopyFileTo(temp.Engine("missing.txt"), temp.Engine("t.txt"), true));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 1);
    EXPECT_EQ(log.Records()[0].file, "System\\FileUtils");
    EXPECT_EQ(log.Records()[0].condition, "");
    EXPECT_EQ(log.Records()[0].message, "CopyFile: source file does not exist: " + temp.Engine("missing.txt"));

    // Copying a file onto itself is refused, also when only the case differs. Opening the target
    // with truncation first would destroy the source, so the contents are checked as well.
    for (const std::string& target : {temp.Engine("src.txt"), temp.Engine("SRC.TXT")}) {
        log.Clear();
        EXPECT_FALSE(CopyFileTo(temp.Engine("src.txt"), target, true)) << target;
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].level, 2);
        EXPECT_EQ(log.Records()[0].condition, "false");
        EXPECT_EQ(log.Records()[0].message, "invalid param");
        EXPECT_EQ(temp.Read("src.txt"), "source");
    }

    log.Clear();
    // The last argument allows overwriting. With false, an existing target is kept and one level 1
    // record is logged.
    EXPECT_FALSE(CopyFileTo(temp.Engine("src.txt"), temp.Engine("old.txt"), false));
    EXPECT_EQ(temp.Read("old.txt"), "old");
    EXPECT_EQ(log.Count(1), 1u);

    EXPECT_TRUE(CopyFileTo(temp.Engine("src.txt"), temp.Engine("old.txt"), true));
    EXPECT_EQ(temp.Read("old.txt"), "source");
    // Missing target folders are created on the way, and a new target needs no permission to
    // overwrite.
    EXPECT_TRUE(CopyFileTo(temp.Engine("src.txt"), temp.Engine("new\\deeper\\t.txt"), false));
    EXPECT_EQ(temp.Read("new/deeper/t.txt"), "source");

    temp.MakeFolder("folder");
    EXPECT_FALSE(CopyFileTo(temp.Engine("src.txt"), temp.Engine("folder"), true));
    EXPECT_TRUE(temp.Exists("folder"));
}

TEST(FileUtilsTest, FullPathUsesBackslashes)
{
    TessTest::TempFolder temp;
    TessTest::CurrentFolder current(temp.Disk());
    std::string full;
    // sub is never created, so the ".." is resolved from the text of the path. The result has no
    // drive, which is why the expected engine path loses its first two characters.
    ASSERT_TRUE(GetFullPath(full, "sub/..\\file.txt"));
    EXPECT_EQ(full, temp.Engine("file.txt").substr(2));
    ASSERT_TRUE(GetFullPath(full, "C:\\a\\.\\b"));
    EXPECT_EQ(full, "\\a\\b");
    // A failed call must leave the output string as it was.
    full = "kept";
    EXPECT_FALSE(GetFullPath(full, ""));
    EXPECT_EQ(full, "kept");
}

TEST(FileUtilsTest, IsNotOlderThanComparesModificationTimes)
{
    TessTest::TempFolder temp;
    for (const char* name : {"old", "new", "same"}) temp.Write(name, name);
    // Times are set explicitly because files written moments apart may carry equal or
    // unpredictable stamps.
    Tessarine::Platform::SetLastWriteTime(temp.Engine("old"), 1000);
    Tessarine::Platform::SetLastWriteTime(temp.Engine("new"), 2000);
    Tessarine::Platform::SetLastWriteTime(temp.Engine("same"), 2000);
    // Equal times count as not older, and so does a missing file on either side. A true result
    // therefore does not show that both files exist.
    const struct { const char* first; const char* second; bool result; } cases[] = {
        {"old", "new", false}, {"new", "old", true}, {"same", "new", true},
        {"missing", "old", true}, {"old", "missing", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNotOlderThan(temp.Engine(c.first), temp.Engine(c.second)), c.result)
            << c.first << " " << c.second;
}

} // namespace
