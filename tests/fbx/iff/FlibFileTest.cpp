// FLIB file access: names open as plain files unless the caller allows the other kinds, memory blocks bounded
// by their size, seeks and push-back, empty and folder inputs, reopening, and files written through a
// temporary file that replaces the named one only when the write went through.
#include "sdk/fbx/components/iff/awIffFile.h"
#include "sdk/fbx/components/iff/flibFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace FlibFileCases {

using namespace Tessarine::fbx;

std::string flibtRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void flibtWrite(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> flibtList(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Restores the working folder when it goes.
struct flibtWorkingFolder {
    explicit flibtWorkingFolder(const std::string& folder) : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~flibtWorkingFolder() { std::filesystem::current_path(previous); }
    std::filesystem::path previous;
};

TEST(FlibFile, EveryNameIsAPlainFileWithoutTheCallersFlag)
{
    TessTest::TempFolder folder;
    const std::string marker = folder.Disk("ran");
    {
        // Nothing runs, nothing is created: the name is a (missing) plain file.
        for (const std::string& name : {"pipe:touch " + marker, "|touch " + marker, "zcat@drv:touch " + marker}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(flibOpen(name.c_str(), "r"), nullptr);
            EXPECT_EQ(flibGetError(), flibErrSystem);
            EXPECT_EQ(flibOpen(name.c_str(), "w"), nullptr);
            awIffFile4 file;
            EXPECT_FALSE(file.open(name.c_str(), "w"));
        }
        EXPECT_FALSE(std::filesystem::exists(marker));
    }
    // In a working folder, each of these names is written and read back as the file of that very name.
    flibtWorkingFolder here(folder.Disk());
    const std::vector<std::string> names = {"pipe:touch x", "|touch x", "fd:0", "fd:1", "mem:4096,16", "mem:4096",
                                            "stdin", "stdout", "mmap:plain", "cache.Z", "a.Z.b", "drv@zcat:file"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        flibFile* out = flibOpen(name.c_str(), "w");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->flags & (flibFlagSequential | flibFlagMemory | flibFlagStandard | flibFlagDriver), 0u);
        ASSERT_EQ(flibWrite(out, "\x1F\x9D" "data", 6), 6);
        ASSERT_EQ(flibClose(out), 0);
        EXPECT_EQ(flibtRead(folder.Disk() + "/" + name), "\x1F\x9D" "data");
        flibFile* in = flibOpen(name.c_str(), "r");
        ASSERT_NE(in, nullptr);
        char bytes[8] = {};
        // Input that looks compressed is read as it is.
        EXPECT_EQ(flibRead(in, bytes, 8), 6);
        EXPECT_EQ(std::string(bytes, 6), "\x1F\x9D" "data");
        EXPECT_EQ(flibClose(in), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Disk("x")));
    EXPECT_EQ(flibtList(folder.Disk()).size(), names.size());
}

TEST(FlibFile, CommandsAndFiltersOnlyWithTheCallersFlag)
{
    TessTest::TempFolder folder;
    // A command's output, started without a shell.
    for (const char* name : {"pipe:echo hello", "|echo hello"}) {
        SCOPED_TRACE(name);
        flibFile* file = flibOpen(name, "r", flibNameAllowKinds);
        ASSERT_NE(file, nullptr);
        EXPECT_NE(file->flags & flibFlagSequential, 0u);
        EXPECT_GT(file->childProcess, 0);
        char bytes[16] = {};
        EXPECT_EQ(flibRead(file, bytes, sizeof bytes), 6);
        EXPECT_EQ(std::string(bytes, 6), "hello\n");
        EXPECT_EQ(flibClose(file), 0);
    }
    // Shell syntax has no meaning; over-long command lines are refused.
    EXPECT_EQ(flibOpen(("pipe:touch " + folder.Disk("made") + " > " + folder.Disk("redirected")).c_str(), "r",
                       flibNameAllowKinds),
              nullptr);
    EXPECT_EQ(flibOpen(("pipe:echo " + std::string(520, 'x')).c_str(), "r", flibNameAllowKinds), nullptr);
    EXPECT_EQ(flibOpen((std::string(600, 'd') + ":file").c_str(), "r", flibNameAllowKinds), nullptr);
    EXPECT_EQ(flibGetError(), flibErrArguments);
    EXPECT_TRUE(flibtList(folder.Disk()).empty());

    // Compressed input is decompressed through "zcat" only when filters are allowed.
    const std::string path = folder.Disk("hello.Z");
    flibtWrite(path, std::string("\x1f\x9d\x90\x68\xca\xb0\x61\xf3\x06", 9));
    char bytes[16] = {};
    flibFile* raw = flibOpen(path.c_str(), "r", flibNameAllowKinds);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(flibRead(raw, bytes, sizeof bytes), 9);
    EXPECT_EQ(flibClose(raw), 0);
    if (!std::filesystem::exists("/usr/bin/zcat") && !std::filesystem::exists("/bin/zcat")) GTEST_SKIP() << "no zcat";
    flibFile* filtered = flibOpen(path.c_str(), "r", flibNameAllowFilters);
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(flibRead(filtered, bytes, sizeof bytes), 5);
    EXPECT_EQ(std::string(bytes, 5), "hello");
    EXPECT_EQ(flibClose(filtered), 0);
}

TEST(FlibFile, MemoryBlocksNeedTheFlagAndASize)
{
    std::vector<unsigned char> block(64, 0xEE);
    const auto address = std::to_string(reinterpret_cast<uintptr_t>(block.data()));
    // Without a size nothing would bound the copies: refused.
    EXPECT_EQ(flibOpen(("mem:" + address).c_str(), "r", flibNameAllowKinds), nullptr);
    EXPECT_EQ(flibGetError(), flibErrArguments);
    EXPECT_EQ(flib8Open(("mem:" + address + ",").c_str(), "w", flibNameAllowKinds), nullptr);

    // Writes stop at the end of the block (the 16 bytes after it are untouched).
    const std::string name = "mem:" + address + ",48";
    flib8File* out = flib8Open(name.c_str(), "w", flibNameAllowKinds);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out->flags & flibFlagMemory, 0u);
    const std::string payload(60, 'p');
    EXPECT_EQ(flib8Write(out, payload.data(), 60), 48);
    EXPECT_EQ(flibGetError(), flibErrOverrun);
    EXPECT_EQ(flib8Close(out), 0);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 48), std::string(48, 'p'));
    EXPECT_EQ(std::vector<unsigned char>(block.begin() + 48, block.end()), std::vector<unsigned char>(16, 0xEE));

    // Reads stop there too; seeks from the end use the block's size.
    flibFile* in = flibOpen(name.c_str(), "r", flibNameAllowKinds);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(flibSeek(in, 10, 2), 0);
    EXPECT_EQ(flibTell(in), 38);
    char bytes[64];
    EXPECT_EQ(flibRead(in, bytes, 64), 10);
    EXPECT_EQ(flibClose(in), 0);

    // An IFF group in memory is walked in place.
    std::vector<unsigned char> iff(64, 0);
    const std::string group = std::string("FOR4") + std::string("\0\0\0\x10", 4) + "TYPE" + "DATA" + std::string("\0\0\0\x04", 4) + "wxyz";
    std::copy(group.begin(), group.end(), iff.begin());
    const std::string iffName = "mem:" + std::to_string(reinterpret_cast<uintptr_t>(iff.data())) + "," + std::to_string(group.size());
    awIffFile4 file;
    ASSERT_TRUE(file.open(iffName.c_str(), "r", flibNameAllowKinds));
    awIffTag tag;
    awIffTag type;
    int32_t size = 0;
    ASSERT_EQ(file.nextChunk(tag, size), flibChunkIsGroup);
    ASSERT_EQ(file.enterGroup(type), 0);
    const void* data = file.readChunk(tag, size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data, iff.data() + 20);
    EXPECT_EQ(file.nextChunk(tag, size), flibEndOfGroup);
    // A pointer past the block is refused.
    EXPECT_EQ(file.readPointer(100), nullptr);
    EXPECT_EQ(file.lastError(), flibErrSize);
}

TEST(FlibFile, SeeksPushBackAndSpecialInputs)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("bytes.bin");
    std::string content;
    for (int i = 0; i < 1000; ++i) content += char('a' + i % 26);
    flibtWrite(path, content);

    flibFile* file = flibOpen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->flags & flibFlagSequential, 0u);
    EXPECT_EQ(flibSeek(file, 10, 2), 0);
    EXPECT_EQ(flibTell(file), 990);
    char bytes[16] = {};
    EXPECT_EQ(flibRead(file, bytes, 16), 10);
    EXPECT_EQ(flibSeek(file, 100, 0), 0);
    EXPECT_EQ(flibSeek(file, 200, 1), 0); // a short forward move
    EXPECT_EQ(flibRead(file, bytes, 2), 2);
    EXPECT_EQ(std::string(bytes, 2), content.substr(300, 2));
    EXPECT_EQ(flibUnread(file, bytes, 2), 2);
    EXPECT_EQ(flibTell(file), 300);
    // Reopening for reading under the same name rewinds the same handle.
    EXPECT_EQ(flibReopen(nullptr, "r", file), file);
    EXPECT_EQ(flibTell(file), 0);
    // Under another name, the same handle on the other file.
    flibtWrite(folder.Disk("other.bin"), "other");
    EXPECT_EQ(flibReopen(folder.Disk("other.bin").c_str(), "r", file), file);
    EXPECT_EQ(flibRead(file, bytes, 16), 5);
    EXPECT_EQ(std::string(bytes, 5), "other");
    EXPECT_EQ(flibClose(file), 0);

    // A pipe: backward seeks are refused, forward ones read, pushed-back bytes come first.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], content.data(), 600), 600);
    ::close(ends[1]);
    flib8File* pipe = flib8Open(("fd:" + std::to_string(ends[0])).c_str(), "r", flibNameAllowKinds);
    ASSERT_NE(pipe, nullptr);
    EXPECT_NE(pipe->flags & flibFlagSequential, 0u);
    EXPECT_EQ(flib8Seek(pipe, 10, 2), flibErrSeekFromEnd);
    EXPECT_EQ(flib8Seek(pipe, 550, 0), 0);
    EXPECT_EQ(flib8Seek(pipe, 500, 0), flibErrBackSeek);
    EXPECT_EQ(flib8Read(pipe, bytes, 4), 4);
    EXPECT_EQ(flib8Unread(pipe, "XY", 2), 2);
    EXPECT_EQ(flib8Read(pipe, bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), "XY" + content.substr(554, 2));
    EXPECT_EQ(flib8Seek(pipe, 100, 1), flibErrOverrun); // past the end of the input
    EXPECT_EQ(flib8Close(pipe), 0);

    // An empty input cannot be opened for reading; a folder is no stream.
    flibtWrite(folder.Disk("empty.bin"), "");
    errno = 0;
    EXPECT_EQ(flibOpen(folder.Disk("empty.bin").c_str(), "r"), nullptr);
    EXPECT_EQ(flibGetError(), flibErrSystem);
    EXPECT_EQ(errno, EPIPE);
    EXPECT_EQ(flibOpen(folder.Disk().c_str(), "r"), nullptr);
    EXPECT_EQ(flibGetError(), flibErrNotStream);
    // A FIFO or device named as a plain file would block or never end: only regular files open.
    ASSERT_EQ(::mkfifo(folder.Disk("fifo").c_str(), 0600), 0);
    for (const char* mode : {"r", "w"}) {
        EXPECT_EQ(flibOpen(folder.Disk("fifo").c_str(), mode), nullptr);
        EXPECT_EQ(flibGetError(), flibErrNotStream);
    }
    EXPECT_EQ(flibOpen("/dev/zero", "r"), nullptr);
    EXPECT_EQ(flibOpen(path.c_str(), "a"), nullptr);
    EXPECT_EQ(flibGetError(), flibErrArguments);
    EXPECT_EQ(flibOpenHandleCount(), 0);
}

TEST(FlibFile, WritingReplacesTheNamedFileOnlyWhenFinished)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("cache.mc");
    flibtWrite(path, "old content");

    // Abandoned, failed or deleted writes leave the old file as it was and no temporary file behind.
    {
        awIffFile4 file;
        ASSERT_TRUE(file.open(path.c_str(), "w"));
        ASSERT_EQ(file.beginGroup(awIffTag("FOR4"), awIffTag("CACH")), 0);
        ASSERT_EQ(file.writeChunk(awIffTag("VRSN"), 4, "0.1"), 0);
        EXPECT_EQ(file.closeAbandon(), 0);
    }
    EXPECT_EQ(flibtRead(path), "old content");
    {
        awIffFile4 file;
        ASSERT_TRUE(file.open(path.c_str(), "w"));
        ASSERT_EQ(file.beginGroup(awIffTag("FOR4"), awIffTag("CACH")), 0);
        ASSERT_EQ(file.beginChunk(awIffTag("VRSN"), 8), 0);
        ASSERT_EQ(file.writeChunkBytes("0.1", 4), 4);
        // The chunk is 4 bytes short of its size: the close fails.
        EXPECT_EQ(file.close(), -1);
        EXPECT_EQ(file.lastError(), flibErrSize);
    }
    EXPECT_EQ(flibtRead(path), "old content");
    {
        awIffFile4 file;
        ASSERT_TRUE(file.open(path.c_str(), "w"));
        file.setDeleteOnClose(true);
        ASSERT_EQ(file.beginGroup(awIffTag("FOR4"), awIffTag("CACH")), 0);
        EXPECT_EQ(file.close(), 0);
    }
    EXPECT_EQ(flibtRead(path), "old content");
    EXPECT_EQ(flibtList(folder.Disk()), std::vector<std::string>{"cache.mc"});

    // A finished write replaces it.
    {
        awIffFile4 file;
        ASSERT_TRUE(file.open(path.c_str(), "w"));
        ASSERT_EQ(file.beginGroup(awIffTag("FOR4"), awIffTag("CACH")), 0);
        ASSERT_EQ(file.writeChunk(awIffTag("VRSN"), 4, "0.1"), 0);
        EXPECT_EQ(file.close(), 0);
    }
    EXPECT_EQ(flibtRead(path), std::string("FOR4\0\0\0\x10" "CACHVRSN\0\0\0\x04" "0.1\0", 24));
    EXPECT_EQ(flibtList(folder.Disk()), std::vector<std::string>{"cache.mc"});
    // Whether a file can be written is answered without emptying or leaving anything.
    EXPECT_TRUE(flibCanWrite(path.c_str()));
    EXPECT_TRUE(flibCanWrite(folder.Disk("new.mc").c_str()));
    EXPECT_FALSE(flibCanWrite(folder.Disk("missing/new.mc").c_str()));
    EXPECT_EQ(flibtList(folder.Disk()), std::vector<std::string>{"cache.mc"});
    EXPECT_EQ(flibtRead(path).size(), 24u);
    EXPECT_FALSE(flibIsTerminal(path.c_str()));
    // Closing what is not open.
    awIffFile8 closed;
    EXPECT_EQ(closed.close(), -1);
}

TEST(FlibFile, StreamChunkWithoutEndMark)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("nomark.iff");
    flibtWrite(path, std::string("FOR4\x80\0\0\x02" "TYPEABCD\x80\0\0\x02" "abcdabcd", 24));
    awIffFile4 file;
    ASSERT_TRUE(file.open(path.c_str(), "r"));
    awIffTag tag;
    awIffTag type;
    int32_t size = 0;
    ASSERT_EQ(file.nextChunk(tag, size), flibChunkIsGroup);
    ASSERT_EQ(file.enterGroup(type), 0);
    ASSERT_EQ(file.nextChunk(tag, size), 0);
    char bytes[4];
    EXPECT_EQ(file.readChunkBytes(bytes, 4), 4);
    EXPECT_EQ(file.endChunkRead(), flibErrNoEndMark);
}

} // namespace FlibFileCases
