/*
 * Drives FileStream over real files in a temporary folder and checks what lands on disk. Files are
 * set up with slash paths and then mostly opened through temp.Engine paths, sometimes in another
 * letter case, so path translation is exercised along with the stream. Search folders and the
 * fallback are set by free functions and outlive a single stream, so a test that pushes a folder
 * pops it before it ends. Plain transfers return the byte count and move the position at once;
 * overlapped ones return 0 and move it in WaitForAsync.
 */
#include "core/system/FileStream.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace Tessarine::Core;

TEST(FileStreamTest, NormalisePathFoldsSeparatorPairs)
{
    // Each pair of neighbouring separators becomes one backslash, and the result is not folded
    // again: three backslashes give two (one pair plus one left over), and four also give two. A
    // lone slash turns into a backslash, and letter case is kept.
    const struct { const char* in; const char* out; } cases[] = {
        {"a//b", "a\\b"},           {"a\\\\\\b", "a\\\\b"},   {"ABC", "ABC"},
        {"a/\\b", "a\\b"},          {"\\\\\\\\", "\\\\"},     {"", ""},
        {"C:/x/y.png", "C:\\x\\y.png"},
    };
    for (const auto& c : cases) {
        std::string path = c.in;
        NormalisePath(path);
        EXPECT_EQ(path, c.out) << c.in;
    }
}

std::string OpenAndRead(const std::string& path, std::string* opened = nullptr)
{
    FileStream stream;
    if (!stream.Open(path, true, false)) return "<none>";
    if (opened) *opened = stream.GetPath();
    std::string text(stream.GetSize(), '\0');
    stream.Read(text.data(), text.size());
    return text;
}

// Every candidate exists with its own contents; removing the one that opened
// shows the next in the search order.
TEST(FileStreamTest, OpenSearchesPushedFoldersNewestFirstThenThePathThenTheFallback)
{
    TessTest::TempFolder temp;
    // Listed in the expected search order, which the loop below relies on. Within a pushed folder
    // the full relative path comes before the bare file name, so b/tex/x.png beats b/x.png.
    const char* candidates[] = {"b/tex/x.png", "b/x.png", "a/tex/x.png", "a/x.png", "tex/x.png",
                                "fallback/tex/x.png"};
    // Each file holds its own name, so the text read back tells which candidate was opened.
    for (const char* candidate : candidates) temp.Write(candidate, candidate);
    TessTest::CurrentFolder current(temp.Disk());

    PushSearchFolder(temp.Engine("a") + "\\");
    PushSearchFolder(temp.Engine("b") + "\\");
    SetFallbackFolder(temp.Engine("fallback") + "\\");
    for (const char* candidate : candidates) {
        std::string opened;
        EXPECT_EQ(OpenAndRead("tex\\x.png", &opened), candidate);
        // Only tex/x.png starts with 't'. It is opened by the path as given, so GetPath reports it
        // relative; the others come back with their folder in front.
        std::string expected = candidate[0] == 't' ? std::string(candidate) : temp.Engine(candidate);
        NormalisePath(expected);
        EXPECT_EQ(opened, expected);
        ::unlink(temp.Disk(candidate).c_str());
    }
    EXPECT_EQ(OpenAndRead("tex\\x.png"), "<none>");
    SetFallbackFolder("");
    PopSearchFolder();
    PopSearchFolder();
    PopSearchFolder();   // one too many: harmless
}

TEST(FileStreamTest, OpenDropsTheDriveUnderASearchFolderAndIgnoresCase)
{
    TessTest::TempFolder temp;
    temp.Write("s/Data/X.png", "in search folder");
    temp.Write("Media/Tex.PNG", "on disk");

    PushSearchFolder(temp.Engine("s") + "\\");
    std::string opened;
    // The drive is cut before the search folder goes in front, giving s\data\x.png. GetPath keeps
    // the requested spelling although the disk has Data/X.png.
    EXPECT_EQ(OpenAndRead("C:\\data\\x.png", &opened), "in search folder");
    EXPECT_EQ(opened, temp.Engine("s\\data\\x.png"));
    PopSearchFolder();

    EXPECT_EQ(OpenAndRead(temp.Engine("media\\tex.png")), "on disk");
    EXPECT_EQ(OpenAndRead(temp.Engine("media//TEX.png")), "on disk");
}

TEST(FileStreamTest, FailedOpenLeavesTheStreamClosedAndLogsNothing)
{
    TessTest::TempFolder temp;
    temp.MakeFolder("folder");
    TessTest::LogCapture log;
    FileStream stream;
    EXPECT_FALSE(stream.Open(temp.Engine("missing.png"), true, false));
    EXPECT_FALSE(stream.Open(temp.Engine("folder"), true, false));
    EXPECT_FALSE(stream.OpenDirect(temp.Engine("missing.png"), true, false));
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_TRUE(stream.GetPath().empty());
    EXPECT_TRUE(log.Records().empty());
    char byte;
    // On a closed stream, transfers, size and seek all give 0, and Close may be repeated.
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
    EXPECT_EQ(stream.Write(&byte, 1), 0u);
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(stream.Seek(5, Stream::SeekSet), 0u);
    stream.Close();
    stream.Close();
}

TEST(FileStreamTest, OpenDirectIgnoresSearchFolders)
{
    TessTest::TempFolder temp;
    temp.Write("s/x.png", "searched");
    temp.Write("d/x.png", "direct");
    PushSearchFolder(temp.Engine("s") + "\\");
    FileStream stream;
    ASSERT_TRUE(stream.OpenDirect(temp.Disk("d//x.png"), true, false));
    EXPECT_EQ(stream.GetPath(), temp.Engine("d\\x.png").substr(2));
    // "direct" has 6 bytes and "searched" has 8, so the size shows which file was opened.
    EXPECT_EQ(stream.GetSize(), 6u);
    PopSearchFolder();
}

TEST(FileStreamTest, CreateTruncatesOrKeepsTheContents)
{
    TessTest::TempFolder temp;
    temp.Write("keep.txt", "0123456789");
    temp.Write("Trunc.txt", "0123456789");
    {
        FileStream stream;
        ASSERT_TRUE(stream.Create(temp.Engine("keep.txt"), false, false));
        // Keeping the contents does not mean appending: the position starts at 0, so "ab" replaces
        // the first two bytes and the read that follows continues at offset 2 with "234".
        EXPECT_EQ(stream.Tell(), 0u);
        EXPECT_EQ(stream.GetSize(), 10u);
        EXPECT_EQ(stream.Write("ab", 2), 2u);
        char buffer[3];
        EXPECT_EQ(stream.Read(buffer, 3), 3u);   // read and write
        EXPECT_EQ(std::string(buffer, 3), "234");
    }
    EXPECT_EQ(temp.Read("keep.txt"), "ab23456789");
    {
        FileStream stream;
        // The name differs from Trunc.txt only in case, so the existing file must be reused and no
        // second one may appear beside it.
        ASSERT_TRUE(stream.Create(temp.Engine("trunc.txt"), true, false));
        EXPECT_EQ(stream.GetSize(), 0u);
        EXPECT_EQ(stream.Write("new", 3), 3u);
        stream.Close();
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_TRUE(stream.GetPath().empty());
    }
    EXPECT_EQ(temp.Read("Trunc.txt"), "new");
    EXPECT_FALSE(temp.Exists("trunc.txt"));

    temp.MakeFolder("folder");
    FileStream stream;
    EXPECT_FALSE(stream.Create(temp.Engine("folder"), true, false));
    EXPECT_TRUE(temp.Exists("folder"));
}

TEST(FileStreamTest, SeekMovesByOriginAndIgnoresABadOne)
{
    TessTest::TempFolder temp;
    temp.Write("f.bin", "0123456789");
    FileStream stream;
    ASSERT_TRUE(stream.Open(temp.Engine("f.bin"), false, false));
    EXPECT_EQ(stream.Seek(4, Stream::SeekSet), 4u);
    EXPECT_EQ(stream.Seek(2, Stream::SeekCurrent), 6u);
    // Offsets count from the end of the 10 bytes: 10 - 1 = 9.
    EXPECT_EQ(stream.Seek(-1, Stream::SeekEnd), 9u);
    EXPECT_EQ(stream.Seek(3, 3), 9u);
    // 9 - 20 would fall before the start, so the position stays at 9, just as it does for the
    // unknown origin above.
    EXPECT_EQ(stream.Seek(-20, Stream::SeekCurrent), 9u);
    EXPECT_EQ(stream.Tell(), 9u);
}

TEST(FileStreamTest, OverlappedTransfersCompleteOnWait)
{
    TessTest::TempFolder temp;
    temp.Write("f.bin", "0123456789");
    FileStream stream;
    ASSERT_TRUE(stream.Open(temp.Engine("f.bin"), false, true));
    stream.Seek(2, Stream::SeekSet);
    char buffer[4] = {};
    // The buffer is already filled when Read returns 0, but the position stays at 2 until the wait
    // adds the 4 bytes.
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
    EXPECT_EQ(std::string(buffer, 4), "2345");
    EXPECT_EQ(stream.Tell(), 2u);
    stream.WaitForAsync();
    EXPECT_EQ(stream.Tell(), 6u);

    EXPECT_EQ(stream.Write("ab", 2), 0u);
    stream.WaitForAsync();
    EXPECT_EQ(stream.Tell(), 8u);
    stream.WaitForAsync();   // nothing pending
    EXPECT_EQ(stream.Tell(), 8u);

    EXPECT_TRUE(stream.WriteAsync("Z", 1, 0));
    stream.WaitForAsync();
    EXPECT_TRUE(stream.ReadAsync(buffer, 3, 7));
    // The earlier overlapped write put "ab" at offsets 6 and 7, so three bytes from 7 are "b89".
    EXPECT_EQ(std::string(buffer, 3), "b89");
    EXPECT_FALSE(stream.ReadAsync(nullptr, 3, 0));
    EXPECT_FALSE(stream.ReadAsync(buffer, 0, 0));
    stream.Close();
    EXPECT_EQ(temp.Read("f.bin"), "Z12345ab89");

    // Explicit-offset transfers need a stream opened for them.
    ASSERT_TRUE(stream.Open(temp.Engine("f.bin"), false, false));
    EXPECT_FALSE(stream.ReadAsync(buffer, 3, 0));
    EXPECT_FALSE(stream.WriteAsync("x", 1, 0));
}

TEST(FileStreamTest, SizesAndPositionsBeyondFourGiB)
{
    TessTest::TempFolder temp;
    const uint64_t size = (uint64_t(6) << 30) + 3;   // sparse: costs no disk
    {
        FileStream stream;
        ASSERT_TRUE(stream.Create(temp.Engine("big.bin"), true, false));
    }
    // Extends the empty file to 6 GiB + 3 bytes; the unwritten range reads back as zeros. The
    // stream above is closed by its scope first.
    ASSERT_EQ(::truncate(temp.Disk("big.bin").c_str(), off_t(size)), 0);

    const uint64_t far = (uint64_t(4) << 30) + 10;   // low half: 10
    FileStream stream;
    ASSERT_TRUE(stream.Open(temp.Engine("big.bin"), false, true));
    EXPECT_EQ(stream.GetSize(), size);
    EXPECT_EQ(stream.Seek(int64_t(far), Stream::SeekSet), far);
    EXPECT_EQ(stream.Write("far", 3), 0u);
    stream.WaitForAsync();
    EXPECT_EQ(stream.Tell(), far + 3);
    EXPECT_TRUE(stream.WriteAsync("high", 4, far + 100));
    stream.WaitForAsync();

    char buffer[4] = {};
    EXPECT_TRUE(stream.ReadAsync(buffer, 3, far));
    EXPECT_EQ(std::string(buffer, 3), "far");
    // If the high 32 bits of an offset were lost, "far" would have landed at 10, the low half of 4
    // GiB + 10. Zeros here show that it did not.
    EXPECT_TRUE(stream.ReadAsync(buffer, 4, 10));
    EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));   // nothing landed low
    EXPECT_TRUE(stream.ReadAsync(buffer, 4, far + 100));
    EXPECT_EQ(std::string(buffer, 4), "high");
    EXPECT_EQ(stream.Seek(-1, Stream::SeekEnd), size - 1);
}

} // namespace
