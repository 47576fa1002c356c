/*
 * Exercises the layer that takes engine paths, with drive letters, backslashes and any letter
 * case, and finds the matching files on a case-sensitive disk. Tests that touch the disk build
 * their files in a TempFolder, pass its Engine() paths to the functions, and check the outcome
 * through its Disk() paths or its own reads. Files are opened as integer handles, negative on
 * failure, and a handle that was opened has to be closed by the test. CurrentFolder switches the
 * working folder where relative paths are tested.
 */
#include "platform/os/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Tessarine::Platform;

TEST(FileSystemTest, MapsEnginePathsOntoTheDisk)
{
    // The mapping is purely textual: the drive is dropped, backslashes become slashes, and case is
    // left alone. A drive without a following separator leaves a relative path, so c:dir\x.png
    // becomes dir/x.png.
    const struct { const char* engine; const char* disk; } cases[] = {
        {"C:\\data\\x", "/data/x"},
        {"c:dir\\x.png", "dir/x.png"},
        {"a/b\\c", "a/b/c"},
        {"\\root", "/root"},
        {"C:", ""},
        {"", ""},
        {"1:x", "1:x"},   // only a letter makes a drive
        {"ab:c", "ab:c"},
    };
    for (const auto& c : cases) EXPECT_EQ(MapPath(c.engine), c.disk) << c.engine;
}

TEST(FileSystemTest, FindsPathsWithoutRegardToCase)
{
    TessTest::TempFolder temp;
    temp.Write("Media/Tex.PNG", "pixels");

    // Each component is matched without regard to case, and the result carries the spelling found
    // on disk.
    EXPECT_EQ(ResolvePath(temp.Engine("media\\tex.png")), temp.Disk("Media/Tex.PNG"));
    FileInfo info;
    ASSERT_TRUE(GetFileInfo(temp.Engine("MEDIA\\TEX.png"), info));
    EXPECT_FALSE(info.isFolder);
    EXPECT_EQ(info.size, 6u);
    ASSERT_TRUE(GetFileInfo(temp.Engine("mEdIa"), info));
    EXPECT_TRUE(info.isFolder);

    const int handle = OpenFile(temp.Engine("media\\tex.png"), true);
    ASSERT_GE(handle, 0);
    char buffer[6];
    EXPECT_EQ(ReadFile(handle, buffer, 6), 6u);
    EXPECT_EQ(std::string(buffer, 6), "pixels");
    CloseFile(handle);

    std::vector<FolderEntry> entries;
    // The trailing separator is accepted, and the pattern ignores case just as the path does.
    ASSERT_TRUE(ListFolder(temp.Engine("MEDIA\\"), "*.png", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Tex.PNG");

    // A missing component stops the look-up; the mapped path comes back.
    EXPECT_EQ(ResolvePath(temp.Engine("media\\none\\tex.png")), temp.Disk("media/none/tex.png"));
    EXPECT_FALSE(GetFileInfo(temp.Engine("media\\none\\tex.png"), info));
    // A regular file in the middle of a path cannot be entered, so this fails like a missing
    // folder.
    EXPECT_LT(OpenFile(temp.Engine("media\\tex.png\\x"), true), 0);

    EXPECT_TRUE(DeleteFile(temp.Engine("MEDIA\\TEX.PNG")));
    EXPECT_FALSE(temp.Exists("Media/Tex.PNG"));
    EXPECT_FALSE(DeleteFile(temp.Engine("media")));   // folders are not deleted
}

TEST(FileSystemTest, PrefersTheExactNameAndResolvesRelativePaths)
{
    TessTest::TempFolder temp;
    temp.Write("a.txt", "lower");
    temp.Write("A.txt", "upper");
    temp.Write("Sub/B.txt", "b");
    // Both spellings exist, so an exact match has to win over whichever entry a case-blind search
    // meets first.
    EXPECT_EQ(ResolvePath(temp.Engine("A.txt")), temp.Disk("A.txt"));
    EXPECT_EQ(ResolvePath(temp.Engine("a.txt")), temp.Disk("a.txt"));

    TessTest::CurrentFolder current(temp.Disk());
    EXPECT_EQ(ResolvePath("sub\\b.TXT"), "Sub/B.txt");
    // The .. is kept rather than folded away, and every name is matched on its own, so sub and SUB
    // both come back as Sub.
    EXPECT_EQ(ResolvePath("C:sub\\..\\SUB\\b.txt"), "Sub/../Sub/B.txt");
}

TEST(FileSystemTest, CreatingKeepsTheNewNameInAnExistingFolder)
{
    TessTest::TempFolder temp;
    temp.MakeFolder("Media");
    // The existing parent is looked up without regard to case, while the new last name keeps the
    // case it was given.
    EXPECT_TRUE(CreateFolder(temp.Engine("media\\NewDir")));
    EXPECT_TRUE(temp.Exists("Media/NewDir"));
    EXPECT_FALSE(CreateFolder(temp.Engine("media\\newdir")));   // exists under another case
    EXPECT_FALSE(CreateFolder(temp.Engine("missing\\level")));  // one level only
    EXPECT_TRUE(CreateFolder(temp.Engine("MEDIA\\Trailing\\")));
    EXPECT_TRUE(temp.Exists("Media/Trailing"));

    int handle = CreateFile(temp.Engine("MEDIA\\newdir\\Out.TXT"), true);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(WriteFile(handle, "abc", 3), 3u);
    CloseFile(handle);
    EXPECT_EQ(temp.Read("Media/NewDir/Out.TXT"), "abc");

    // An existing file under another case is the one opened.
    handle = CreateFile(temp.Engine("media\\NEWDIR\\out.txt"), false);
    ASSERT_GE(handle, 0);
    // The file was opened without truncation, so one byte written at the start turns abc into Xbc.
    EXPECT_EQ(WriteFile(handle, "X", 1), 1u);
    CloseFile(handle);
    EXPECT_EQ(temp.Read("Media/NewDir/Out.TXT"), "Xbc");
    EXPECT_FALSE(temp.Exists("Media/NewDir/out.txt"));
}

TEST(FileSystemTest, CreatingOverSomethingThatIsNotAFileNeverRemovesIt)
{
    // A link to a device: creating with truncate opens the device and leaves
    // the link (and the device) in place; a regular file is still replaced.
    TessTest::TempFolder temp;
    ASSERT_EQ(::symlink("/dev/null", temp.Disk("sink").c_str()), 0);
    const int handle = CreateFile(temp.Engine("sink"), true);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(WriteFile(handle, "abc", 3), 3u);
    CloseFile(handle);
    char target[64] = {};
    // readlink does not terminate its result. The zeroed buffer and the byte held back keep target
    // a valid string for the comparison.
    ASSERT_GT(::readlink(temp.Disk("sink").c_str(), target, sizeof(target) - 1), 0);
    EXPECT_STREQ(target, "/dev/null");
    struct stat st;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // Still a character device, so it was not replaced by a regular file.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(FileSystemTest, OpeningRefusesFoldersAndMissingFiles)
{
    TessTest::TempFolder temp;
    temp.MakeFolder("dir");
    EXPECT_LT(OpenFile(temp.Engine("dir"), true), 0);
    EXPECT_LT(OpenFile(temp.Engine("nothing"), true), 0);
    EXPECT_LT(OpenFile("", true), 0);
    EXPECT_LT(CreateFile(temp.Engine("dir"), false), 0);
    EXPECT_LT(CreateFile(temp.Engine("no\\such\\folder\\x"), false), 0);
}

TEST(FileSystemTest, MatchesWindowsWildcards)
{
    // *.* also matches names without a dot, and tex.* matches plain tex but not texture. For *ana
    // the matcher has to retry: the first ana in banana ends before the name does, and only the
    // second one reaches the end.
    const struct { const char* pattern; const char* name; bool match; } cases[] = {
        {"*.*", "file.txt", true},   {"*.*", "noext", true},     {"*.*", ".hidden", true},
        {"*.png", "a.PNG", true},    {"*.PNG", "a.png", true},   {"*.png", "a.png.txt", false},
        {"*.png", "png", false},     {"?.txt", "a.txt", true},   {"?.txt", "ab.txt", false},
        {"a*b*c", "aXXbYYc", true},  {"a*b*c", "aXXbYY", false}, {"*", "", true},
        {"tex.*", "tex", true},      {"tex.*", "Tex.dds", true}, {"tex.*", "texture", false},
        {"*a", "banana", true},      {"*ana", "banana", true},   {"b*n", "banana", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FileSystemTest, ListsFolderEntriesWithTheirKind)
{
    TessTest::TempFolder temp;
    temp.Write("one.png", "1");
    temp.Write("two.txt", "2");
    temp.MakeFolder("sub.png");
    ::symlink(temp.Disk("sub.png").c_str(), temp.Disk("link.png").c_str());

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(temp.Engine(), "*.png", entries));
    // The folder's own order is not fixed, so the entries are sorted before being checked by
    // index.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "link.png");
    // The kind is that of the link's target, so a link to a folder counts as a folder.
    EXPECT_TRUE(entries[0].isFolder);
    EXPECT_EQ(entries[1].name, "one.png");
    EXPECT_FALSE(entries[1].isFolder);
    EXPECT_EQ(entries[2].name, "sub.png");
    EXPECT_TRUE(entries[2].isFolder);

    // The earlier listing left three entries here; clearing them is what makes the empty check
    // below meaningful.
    entries.clear();
    EXPECT_FALSE(ListFolder(temp.Engine("missing"), "*.*", entries));
    EXPECT_TRUE(entries.empty());
}

TEST(FileSystemTest, CopiesContentsAndTimeAndRefusesToReplaceItself)
{
    TessTest::TempFolder temp;
    // The three bytes after the 3 MiB run show whether a short last piece is copied too.
    temp.Write("src.bin", std::string(3 << 20, 'x') + "end");   // more than one buffer
    // A time far in the past separates a copied time from the one a newly written file would get.
    ASSERT_TRUE(SetLastWriteTime(temp.Engine("src.bin"), 1000000000));
    temp.Write("old.bin", "old");

    EXPECT_TRUE(CopyFile(temp.Engine("SRC.bin"), temp.Engine("copy.bin"), true));
    EXPECT_EQ(temp.Read("copy.bin"), temp.Read("src.bin"));
    int64_t seconds = 0;
    ASSERT_TRUE(GetLastWriteTime(temp.Engine("copy.bin"), seconds));
    EXPECT_EQ(seconds, 1000000000);

    // The last argument set to true refuses an existing target and leaves its contents alone;
    // false replaces them.
    EXPECT_FALSE(CopyFile(temp.Engine("src.bin"), temp.Engine("old.bin"), true));
    EXPECT_EQ(temp.Read("old.bin"), "old");
    EXPECT_TRUE(CopyFile(temp.Engine("src.bin"), temp.Engine("old.bin"), false));
    EXPECT_EQ(temp.Read("old.bin"), temp.Read("src.bin"));

    EXPECT_FALSE(CopyFile(temp.Engine("missing"), temp.Engine("x"), false));
    EXPECT_FALSE(temp.Exists("x"));
    temp.MakeFolder("dir");
    EXPECT_FALSE(CopyFile(temp.Engine("dir"), temp.Engine("x"), false));
    EXPECT_FALSE(CopyFile(temp.Engine("src.bin"), temp.Engine("dir"), false));

    const std::string before = temp.Read("src.bin");
    EXPECT_TRUE(IsSameFile(temp.Engine("src.bin"), temp.Engine("SRC.BIN")));
    // Both names lead to the same file, so this has to be noticed before the target is opened:
    // truncating it would empty the source before it was read.
    EXPECT_FALSE(CopyFile(temp.Engine("src.bin"), temp.Engine("Src.Bin"), false));
    EXPECT_EQ(temp.Read("src.bin"), before);
}

TEST(FileSystemTest, FullPathIsAbsoluteAndFolded)
{
    TessTest::TempFolder temp;
    TessTest::CurrentFolder current(temp.Disk());
    // Read back from the system instead of taken from temp, since the two can differ if the folder
    // is reached through a link.
    const std::string cwd = std::filesystem::current_path().string();
    // Folding works on the text, so the paths need not exist. Going above the root stays at the
    // root, doubled separators collapse and a trailing one is kept. In C:rel\..\.. the first ..
    // cancels rel and the second removes the last folder of the working path.
    const struct { const char* engine; std::string full; } cases[] = {
        {"C:\\data\\..\\x\\.\\y.png", "/x/y.png"},
        {"\\a\\\\b\\", "/a/b/"},
        {"C:\\..\\..", "/"},
        {"rel\\file.txt", cwd + "/rel/file.txt"},
        {"C:rel\\..\\..", std::filesystem::path(cwd).parent_path().string()},
    };
    for (const auto& c : cases) {
        std::string full;
        ASSERT_TRUE(GetFullPath(c.engine, full)) << c.engine;
        EXPECT_EQ(full, c.full) << c.engine;
    }
    std::string full = "unchanged";
    EXPECT_FALSE(GetFullPath("", full));
    // A bare drive maps to an empty path and is refused like one, and the output string is left as
    // it was.
    EXPECT_FALSE(GetFullPath("C:", full));
    EXPECT_EQ(full, "unchanged");
}

TEST(FileSystemTest, TransfersUseSixtyFourBitOffsets)
{
    TessTest::TempFolder temp;
    // Just over 5 GiB. Cut to 32 bits the size would read as 1 GiB + 7, so a narrowed value cannot
    // pass.
    const uint64_t big = (uint64_t(5) << 30) + 7;   // sparse: costs no disk
    int handle = CreateFile(temp.Engine("big.bin"), true);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(::ftruncate(handle, off_t(big)), 0);
    EXPECT_EQ(GetFileSize(handle), big);

    // Cut to 32 bits this offset would be 100, so a narrowed write would land near the start and
    // the later reads would miss it.
    const uint64_t far = (uint64_t(4) << 30) + 100;
    EXPECT_EQ(WriteFileAt(handle, "far", 3, far), 3u);
    // A write at an offset leaves the file position where it was.
    EXPECT_EQ(TellFile(handle), 0u);
    ASSERT_TRUE(SeekFile(handle, int64_t(far), 0));
    EXPECT_EQ(TellFile(handle), far);
    char buffer[3] = {};
    EXPECT_EQ(ReadFile(handle, buffer, 3), 0u);   // opened write only
    CloseFile(handle);

    handle = OpenFile(temp.Engine("big.bin"), true);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(ReadFileAt(handle, buffer, 3, far), 3u);
    EXPECT_EQ(std::string(buffer, 3), "far");
    EXPECT_EQ(ReadFileAt(handle, buffer, 3, far - 1), 3u);
    // The byte before the text lies in the hole and reads as zero. The explicit length is needed
    // because the literal starts with that zero.
    EXPECT_EQ(std::string(buffer, 3), std::string("\0fa", 3));
    // Origin 2 counts from the end and origin 0 from the start, so this leaves two bytes to read.
    ASSERT_TRUE(SeekFile(handle, -2, 2));
    EXPECT_EQ(TellFile(handle), big - 2);
    EXPECT_EQ(ReadFile(handle, buffer, 3), 2u);    // stops at the end
    // A seek to before the start or with an unknown origin is refused, and the position stays at
    // the end, where the last read left it.
    EXPECT_FALSE(SeekFile(handle, -1, 0));
    EXPECT_FALSE(SeekFile(handle, 0, 3));
    EXPECT_EQ(TellFile(handle), big);
    CloseFile(handle);

    // An invalid handle gives 0, the same as an empty file, so callers cannot tell the two apart
    // by the size.
    EXPECT_EQ(GetFileSize(-1), 0u);
    EXPECT_EQ(TellFile(-1), 0u);
    EXPECT_FALSE(SeekFile(-1, 0, 0));
}

TEST(FileSystemTest, SetsAndGetsTheLastWriteTime)
{
    TessTest::TempFolder temp;
    temp.Write("File.txt", "x");
    // Times are whole seconds, and both calls find the file under a different case than it was
    // written with.
    ASSERT_TRUE(SetLastWriteTime(temp.Engine("file.TXT"), 1234567890));
    int64_t seconds = 0;
    ASSERT_TRUE(GetLastWriteTime(temp.Engine("FILE.txt"), seconds));
    EXPECT_EQ(seconds, 1234567890);
    EXPECT_FALSE(SetLastWriteTime(temp.Engine("missing"), 1));
    EXPECT_FALSE(GetLastWriteTime(temp.Engine("missing"), seconds));
}

} // namespace
