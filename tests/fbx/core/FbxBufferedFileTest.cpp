// Memory and buffered files: random seek, read and write sequences beside Python's results,
// write batching, the 64-bit positions, failed writes and long formatted texts.
#include "sdk/fbx/core/FbxBufferedFile.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxMemoryFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

namespace Tessarine::fbx {
namespace {

// Turns a hex field into bytes: "5a" becomes 5 << 4 | 10 = 90. A lone "-" stands for no bytes,
// since the stream extraction used by the replay can't read an empty field. An odd last digit is
// ignored.
std::vector<uint8_t> FilesFromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    if (hex == "-") return bytes;
    // Handles lower-case digits only; 'A' would give a negative value.
    const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    return bytes;
}

// The Python peer's records, read once per run.
const std::vector<std::string>& FilesPeerLines()
{
    // A function-local static runs its initializer once, so the tests of one process share a
    // single run of the script.
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        std::istringstream in(
                TessTest::ShellOutput("python3 " + TessTest::SourceDir() + "/tests/tools/fbx_file_ops.py"));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }();
    return lines;
}

// The records of one section ("FILE" or "MEMORY"), and the data bytes.
std::vector<std::string> FilesSection(const std::string& name, std::vector<uint8_t>& data, std::string& header)
{
    std::vector<std::string> section;
    bool inside = false;
    for (const std::string& line : FilesPeerLines()) {
        // Taken wherever the line stands, inside the wanted section or not; with several such
        // lines the last one wins.
        if (line.rfind("DATA ", 0) == 0) data = FilesFromHex(line.substr(5));
        // Any header closes the section before it and is not a record itself. Write records begin
        // with "W " and so don't match "WRITE".
        if (line.rfind("FILE", 0) == 0 || line.rfind("MEMORY", 0) == 0 || line.rfind("WRITE", 0) == 0) {
            inside = line.rfind(name, 0) == 0;
            if (inside) header = line;
            continue;
        }
        if (inside) section.push_back(line);
    }
    return section;
}

// Replays the records on a file object; sizes and the final bytes are read back only from files
// that report them (`sized`).
void FilesReplay(FbxFileAccess& file, const std::vector<std::string>& records, const char* what, bool sized = true)
{
    // A failed ASSERT below leaves only this function; the calling test continues after it.
    int step = 0;
    for (const std::string& record : records) {
        std::istringstream in(record);
        std::string kind;
        in >> kind;
        // Cut to 40 characters because a record can carry a long run of hex digits.
        SCOPED_TRACE(std::string(what) + " step " + std::to_string(step++) + ": " + record.substr(0, 40));
        if (kind == "S") {
            int origin, result;
            int64_t offset, position;
            in >> origin >> offset >> result >> position;
            EXPECT_EQ(file.Seek(offset, origin), result);
            // Fatal, unlike the result check above: from a wrong position every later step would
            // fail as well.
            ASSERT_EQ(file.Tell(), position);
        } else if (kind == "R") {
            size_t count;
            std::string hex;
            int64_t position;
            in >> count >> hex >> position;
            // The extra byte keeps the vector from being empty, so data() points at real storage
            // even for a count of 0.
            std::vector<uint8_t> got(count + 1);
            const size_t n = file.Read(got.data(), count);
            // Shrinking to the returned count lets the comparison below check the number of bytes
            // along with their values, as for a read cut short by the end of the file.
            got.resize(n);
            ASSERT_EQ(got, FilesFromHex(hex));
            ASSERT_EQ(file.Tell(), position);
        } else if (kind == "W") {
            std::string hex;
            int64_t position, size;
            in >> hex >> position >> size;
            const std::vector<uint8_t> bytes = FilesFromHex(hex);
            ASSERT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size());
            ASSERT_EQ(file.Tell(), position);
            // The write replays on file objects pass false here and compare the file's bytes after
            // closing instead.
            if (sized) {
                ASSERT_EQ(file.GetSize(), size);
            }
        } else if (kind == "END" && sized) {
            std::string hex;
            in >> hex;
            void* buffer = nullptr;
            // Asked for only now, because earlier writes may have moved the storage.
            file.GetBuffer(&buffer);
            const std::vector<uint8_t> want = FilesFromHex(hex);
            ASSERT_EQ(file.GetSize(), int64_t(want.size()));
            EXPECT_EQ(std::memcmp(buffer, want.data(), want.size()), 0);
        }
    }
}

TEST(FbxBufferedFile, ReadsAndSeeksAsPythonFile)
{
    std::vector<uint8_t> data;
    std::string header;
    const std::vector<std::string> records = FilesSection("FILE", data, header);
    ASSERT_EQ(data.size(), 20000u);
    // Without this check, empty script output would replay nothing and the test would pass.
    ASSERT_GT(records.size(), 300u);
    TessTest::TempFolder folder;
    ASSERT_TRUE(TessTest::WriteBytes(folder.Disk("data.bin"), data));

    FbxBufferedFileAccess file;
    // Set before opening. The 20,000 bytes are nearly five buffers of 4096, so the replay can't be
    // served from one fill.
    file.SetCapacity(4096);
    ASSERT_TRUE(file.OpenPath(folder.Engine("data.bin").c_str(), FbxFileAccess::ModeRead));
    EXPECT_EQ(file.GetCapacity(), 4096u);
    FilesReplay(file, records, "buffered");

    // The plain file object answers alike.
    FbxFileAccess plain;
    ASSERT_TRUE(plain.OpenPath(folder.Engine("data.bin").c_str(), FbxFileAccess::ModeRead));
    FilesReplay(plain, records, "plain");
}

TEST(FbxBufferedFile, WritesSeeksAndReadsAsPythonFile)
{
    std::vector<uint8_t> data;
    std::string header;
    const std::vector<std::string> records = FilesSection("WRITE", data, header);
    ASSERT_GT(records.size(), 100u);
    // The last record is "END " followed by the whole expected content in hex; substr(4) skips the
    // word and its space.
    const std::vector<uint8_t> want = FilesFromHex(records.back().substr(4));
    TessTest::TempFolder folder;
    {
        FbxBufferedFileAccess file;
        ASSERT_TRUE(file.OpenPath(folder.Engine("buffered.bin").c_str(), FbxFileAccess::ModeWriteUpdate));
        FilesReplay(file, records, "buffered", false);
        // Bytes still pending reach the disk here at the latest, so the file is compared only
        // after a successful close.
        EXPECT_TRUE(file.Close());
    }
    EXPECT_TRUE(TessTest::ReadBytes(folder.Disk("buffered.bin")) == want);
    {
        FbxFileAccess file;
        ASSERT_TRUE(file.OpenPath(folder.Engine("plain.bin").c_str(), FbxFileAccess::ModeWriteUpdate));
        FilesReplay(file, records, "plain", false);
        EXPECT_TRUE(file.Close());
    }
    EXPECT_TRUE(TessTest::ReadBytes(folder.Disk("plain.bin")) == want);
}

TEST(FbxMemoryFile, OperationsAsPythonModel)
{
    std::vector<uint8_t> data;
    std::string header;
    const std::vector<std::string> records = FilesSection("MEMORY", data, header);
    // The header reads "MEMORY " and then the starting size; substr(7) skips the word and its
    // space.
    const size_t size = std::stoul(header.substr(7));
    ASSERT_GT(records.size(), 300u);
    void* buffer = MemAllocate(size);
    std::memcpy(buffer, data.data(), size);
    FbxMemoryFileAccess file;
    ASSERT_TRUE(file.Attach(buffer, size));
    FilesReplay(file, records, "memory");
    // Fetched again before Close, since growth may have replaced the block allocated above. Close
    // doesn't free an attached block, so the test releases it.
    file.GetBuffer(&buffer);
    file.Close();
    MemRelease(buffer);
}

TEST(FbxMemoryFile, EdgeCases)
{
    // Lives on the stack, so nothing here may make the file grow: the only write after Attach is
    // one that must be refused.
    char ten[10] = {'a', 'b', ' ', 'c', 'd', 'e', '\n', 'f', 'g', 'h'};
    FbxMemoryFileAccess file;
    char out[32];
    // Closed: every answer is neutral.
    EXPECT_EQ(file.Read(out, 4), 0u);
    EXPECT_EQ(file.Write(out, 4), 0u);
    EXPECT_EQ(file.ReadString(out, 8), nullptr);
    EXPECT_FALSE(file.IsEndOfFile());
    EXPECT_FALSE(file.Print("x"));
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_FALSE(file.Attach(nullptr, 4));

    ASSERT_TRUE(file.Attach(ten, sizeof ten));
    EXPECT_EQ(file.GetMode(), FbxFileAccess::ModeWriteUpdate);
    EXPECT_EQ(file.GetError(), 0);
    file.ClearError();
    EXPECT_FALSE(file.OpenPath("x", 1));
    EXPECT_FALSE(file.Truncate(0));
    // Seeking past the end succeeds but stops at the size: asked for 20, the position is 10.
    EXPECT_EQ(file.Seek(20, 0), 0);
    EXPECT_EQ(file.Tell(), 10);
    EXPECT_EQ(file.Read(out, 4), 0u);
    EXPECT_TRUE(file.IsEndOfFile());

    // An offset beyond 32 bits is not cut to its low bits (which would give 3).
    EXPECT_EQ(file.Seek((int64_t(1) << 32) + 3, 0), 0);
    EXPECT_EQ(file.Tell(), 10);
    // Before the start: refused, the position stays.
    EXPECT_EQ(file.Seek(-11, 2), -1);
    EXPECT_EQ(file.Seek(INT64_MIN, 1), -1);
    EXPECT_EQ(file.Tell(), 10);
    // Origins are 0 for the start, 1 for the current position and 2 for the end; 9 is none of
    // them.
    EXPECT_EQ(file.Seek(-1, 9), -1);

    // ReadString: a space stops it unread; a line feed is kept and ends it.
    file.Seek(0, 0);
    EXPECT_STREQ(file.ReadString(out, sizeof out, true), "ab");
    EXPECT_EQ(file.Tell(), 2);
    // Still standing on the space, the call returns an empty text rather than null, which is kept
    // for the end of the file.
    EXPECT_STREQ(file.ReadString(out, sizeof out, true), "");
    EXPECT_EQ(file.Tell(), 2);
    EXPECT_STREQ(file.ReadString(out, sizeof out), " cde\n");
    // The size includes the terminator: 3 leaves room for two characters, and 1 for none, so the
    // next call consumes nothing and "h" is still there.
    EXPECT_STREQ(file.ReadString(out, 3), "fg");
    EXPECT_STREQ(file.ReadString(out, 1), "");
    EXPECT_STREQ(file.ReadString(out, sizeof out), "h");
    EXPECT_EQ(file.ReadString(out, sizeof out), nullptr);

    // A write whose end would wrap around 64 bits changes nothing.
    file.Seek(5, 0);
    // 5 + (SIZE_MAX - 2) wraps around to 2, which would look as if it fitted into the ten bytes.
    EXPECT_EQ(file.Write(out, SIZE_MAX - 2), 0u);
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_EQ(file.Tell(), 5);
    file.Close();
    EXPECT_EQ(file.GetSize(), 0);
}

TEST(FbxMemoryFile, GrowsAndPrintsLongTextsWhole)
{
    FbxMemoryFileAccess file;
    void* buffer = MemAllocate(10);
    std::memset(buffer, 'x', 10);
    ASSERT_TRUE(file.Attach(buffer, 10));
    // Five bytes from offset 8 end at 13, three past the attached block, so the file has to grow.
    file.Seek(8, 0);
    EXPECT_EQ(file.Write("12345", 5), 5u);
    EXPECT_EQ(file.GetSize(), 13);
    file.GetBuffer(&buffer);
    EXPECT_EQ(std::string(static_cast<char*>(buffer), 13), "xxxxxxxx12345");

    // Longer than the 16,384-byte format buffer: written whole, nothing past any buffer.
    const std::string text(40000, 'q');
    EXPECT_TRUE(file.Print("<%s|%d>", text.c_str(), 7));
    // The 4 counts "<", "|", "7" and ">": 13 + 40000 + 4 = 40017.
    EXPECT_EQ(file.GetSize(), int64_t(13 + text.size() + 4));
    file.GetBuffer(&buffer);
    const std::string all(static_cast<char*>(buffer), size_t(file.GetSize()));
    EXPECT_EQ(all.substr(13), "<" + text + "|7>");
    file.Close();
    MemRelease(buffer);
}

TEST(FbxBufferedFile, CapacityRules)
{
    TessTest::TempFolder folder;
    folder.Write("a", "abc");
    // Sizes up to 32768 are used as asked, except that 0 gives 8192; from 32769 on, the rows
    // expect 33554432.
    const struct {
        uint32_t asked, used;
    } rows[] = {{16384, 16384}, {65536, 33554432}, {0, 8192}, {32768, 32768}, {32769, 33554432}, {100, 100}};
    for (const auto& row : rows) {
        FbxBufferedFileAccess file;
        file.SetCapacity(row.asked);
        ASSERT_TRUE(file.OpenPath(folder.Engine("a").c_str(), FbxFileAccess::ModeRead));
        EXPECT_EQ(file.GetCapacity(), row.used) << row.asked;
        // The file holds three bytes, but a buffered file opened for reading answers 0.
        EXPECT_EQ(file.GetSize(), 0);
    }
    FbxBufferedFileAccess file;
    // Refused for the mode alone: the same path has just been opened for reading.
    EXPECT_FALSE(file.OpenPath(folder.Engine("a").c_str(), FbxFileAccess::ModeAppend));
    EXPECT_FALSE(file.OpenPath(folder.Engine("missing").c_str(), FbxFileAccess::ModeRead));
    // A failed open for reading must not create the file.
    EXPECT_FALSE(folder.Exists("missing"));
}

TEST(FbxBufferedFile, WritesInWholeBuffers)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Engine("out.bin");
    std::vector<uint8_t> data(9000);
    // Neighbouring bytes differ and the pattern repeats only after 256, so a block shifted by a
    // few bytes shows up.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
    // Asks the file system, which sees only what has already left the buffer.
    const auto sizeOnDisk = [&] { return std::filesystem::file_size(folder.Disk("out.bin")); };

    FbxBufferedFileAccess file;
    ASSERT_TRUE(file.OpenPath(path.c_str(), FbxFileAccess::ModeWrite));
    EXPECT_EQ(file.Write(data.data(), 3000), 3000u);
    EXPECT_EQ(sizeOnDisk(), 0u);
    EXPECT_EQ(file.Write(data.data() + 3000, 3000), 3000u);
    EXPECT_EQ(sizeOnDisk(), 0u);
    // The total of 9000 passes the default capacity of 8192: one full buffer is written and 808
    // bytes stay pending.
    EXPECT_EQ(file.Write(data.data() + 6000, 3000), 3000u);
    EXPECT_EQ(sizeOnDisk(), 8192u);
    EXPECT_EQ(file.Tell(), 9000);
    // Back into the pending bytes: only the offset moves.
    EXPECT_EQ(file.Seek(8500, 0), 0);
    EXPECT_EQ(file.Write("Z", 1), 1u);
    data[8500] = 'Z';
    EXPECT_EQ(file.Tell(), 8501);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(TessTest::ReadBytes(folder.Disk("out.bin")), data);

    // A transfer of at least the capacity goes straight to the file.
    ASSERT_TRUE(file.OpenPath(path.c_str(), FbxFileAccess::ModeWrite));
    EXPECT_EQ(file.Write(data.data(), 9000), 9000u);
    EXPECT_EQ(sizeOnDisk(), 9000u);
    // Four bytes are far below the capacity, so they wait in the buffer until Close brings the
    // file to 9004.
    EXPECT_TRUE(file.Print("%s", "tail"));
    EXPECT_EQ(sizeOnDisk(), 9000u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(sizeOnDisk(), 9004u);
}

TEST(FbxBufferedFile, FailedWritesReportTheCountWritten)
{
    // On Linux this device opens normally but fails every write as if the disk were full.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::vector<uint8_t> data(20000, 0x5A);
    {
        FbxBufferedFileAccess file;
        ASSERT_TRUE(file.OpenPath("/dev/full", FbxFileAccess::ModeWrite));
        // At or above the capacity of 8192 the data skips the buffer, so the failure shows at once
        // and nothing counts as written.
        EXPECT_EQ(file.Write(data.data(), 10000), 0u);
        // Small writes are taken into the buffer until it must reach the file.
        EXPECT_EQ(file.Write(data.data(), 5000), 5000u);
        // After 5000 bytes there is room for 8192 - 5000 = 3192. Those are taken, the flush then
        // fails, and the other 1808 are not counted.
        EXPECT_EQ(file.Write(data.data(), 5000), 3192u);
        // The buffer is still full and can't be emptied, so not even ten bytes fit.
        EXPECT_EQ(file.Write(data.data(), 10), 0u);
        EXPECT_FALSE(file.Close());
    }
    FbxBufferedFileAccess file;
    ASSERT_TRUE(file.OpenPath("/dev/full", FbxFileAccess::ModeWrite));
    EXPECT_EQ(file.Write(data.data(), 100), 100u);
    // The write of 100 bytes looked successful because it only reached the buffer; Close is the
    // first call that can report the loss.
    EXPECT_FALSE(file.Close());
}

TEST(FbxBufferedFile, SeekWithinReadAheadAndReadString)
{
    TessTest::TempFolder folder;
    std::string text = "first line\r\nsecond\rthird\nword1 word2\n";
    // Pads the text to 10,000 bytes, more than one default buffer, so the first fill doesn't take
    // in the whole file.
    text += std::string(10000 - text.size(), '.');
    folder.Write("t.txt", text);
    FbxBufferedFileAccess file;
    ASSERT_TRUE(file.OpenPath(folder.Engine("t.txt").c_str(), FbxFileAccess::ModeRead));
    char out[64] = {};
    ASSERT_EQ(file.Read(out, 5), 5u);
    EXPECT_EQ(std::string(out, 5), "first");
    EXPECT_FALSE(file.IsEndOfFile());
    // The file underneath is emptied: a seek back within the read-ahead bytes never reads it.
    std::filesystem::resize_file(folder.Disk("t.txt"), 0);
    EXPECT_EQ(file.Seek(1, 0), 0);
    EXPECT_EQ(file.Tell(), 1);
    ASSERT_EQ(file.Read(out, 4), 4u);
    EXPECT_EQ(std::string(out, 4), "irst");
    // Relative to the logical position: 1 + 4 read = 5, and 5 - 2 = 3. Counting from the end of
    // the read-ahead would land thousands of bytes further on.
    EXPECT_EQ(file.Seek(-2, 1), 0);
    EXPECT_EQ(file.Tell(), 3);
    file.Close();

    // The file was cut to zero bytes above, so its content is written again.
    folder.Write("t.txt", text);
    ASSERT_TRUE(file.OpenPath(folder.Engine("t.txt").c_str(), FbxFileAccess::ModeRead));
    ASSERT_EQ(file.Read(out, 6), 6u);
    // Lines go on from the logical position, not from the end of the read-ahead.
    EXPECT_STREQ(file.ReadString(out, sizeof out), "line\r\n");
    EXPECT_EQ(file.Tell(), 12);
    // A lone carriage return ends a line and is kept, while "\r\n" in the line before counts as
    // one ending.
    EXPECT_STREQ(file.ReadString(out, sizeof out), "second\r");
    EXPECT_STREQ(file.ReadString(out, sizeof out), "third\n");
    EXPECT_STREQ(file.ReadString(out, sizeof out, true), "word1");
    // The space that stopped ReadString was left unread, so it is the first of these seven bytes.
    ASSERT_EQ(file.Read(out, 7), 7u);
    EXPECT_EQ(std::string(out, 7), " word2\n");
}

} // namespace
} // namespace Tessarine::fbx
