// The byte file: memory, disk and stream back-ends, byte order, the first
// error closing the file.
#include "sdk/c4dfile/BufferedFile.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/GeString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

// The process id keeps concurrent runs apart. Within one process, each test has to pass its own
// name.
std::string BufferedTempPath(const char* name)
{
    return std::string("/tmp/c4d_buffered_") + std::to_string(::getpid()) + "_" + name;
}

// Opening truncates, so a path can be reused and holds exactly these bytes. The stream is flushed
// and closed on return, before a test opens the file.
void BufferedWriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> BufferedReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The factor 7 runs through all 256 byte values, and i >> 8 shifts each following block: index 1
// gives 7, index 257 gives 8. Data misplaced by a multiple of 256 is therefore noticed as well.
std::vector<uint8_t> BufferedPattern(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 7 + (i >> 8));
    return bytes;
}

// Joins the chunks in index order until there is no further chunk or its data is null. The result
// is a copy, so it stays usable after ReleaseMemoryBlock.
std::vector<uint8_t> BufferedBlockBytes(const MemoryBlock& block)
{
    std::vector<uint8_t> bytes;
    const uint8_t* data = nullptr;
    int32_t size = 0;
    for (int32_t i = 0; GetMemoryBlockChunk(block, i, data, size) && data; ++i) bytes.insert(bytes.end(), data, data + size);
    return bytes;
}

// A stream over its own copy of the bytes, standing in for an external source. The position
// persists between uses, so a second reader would continue where the first stopped.
class BufferedVectorStream : public ByteStream
{
public:
    explicit BufferedVectorStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    int64_t Read(void* destination, int64_t count) override
    {
        // Cut to what is left: with 10 bytes and position 8, a request for 4 returns 2. Turning
        // that into an error is left to the file on top.
        const int64_t n = std::min<int64_t>(count, int64_t(m_bytes.size()) - m_at);
        std::memcpy(destination, m_bytes.data() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    bool Seek(int64_t offset, int32_t origin) override
    {
        // Origin 0 is absolute; any other origin counts from the current position. Standing
        // exactly at the end is allowed.
        m_at = origin == 0 ? offset : m_at + offset;
        return m_at >= 0 && m_at <= int64_t(m_bytes.size());
    }
    int64_t Size() override { return int64_t(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_at = 0;
};

// Reads of 4 bytes from a 10-byte file, on every read back-end: the third
// meets the end, records -3 and closes the file for good.
TEST(BufferedFileTest, ShortReadRecordsAndCloses)
{
    const std::vector<uint8_t> bytes = BufferedPattern(10);
    const std::string path = BufferedTempPath("ten");
    BufferedWriteFile(path, bytes);
    BufferedVectorStream stream(bytes);
    for (int backEnd = 0; backEnd < 3; ++backEnd) {
        SCOPED_TRACE(backEnd);
        BufferedFile file;
        const bool opened = backEnd == 0   ? file.OpenMemory(bytes.data(), 10, 1)
                            : backEnd == 1 ? file.OpenDisk(path, 1, 1)
                                           : file.OpenStream(&stream, 1);
        ASSERT_TRUE(opened);
        uint8_t out[4] = {};
        EXPECT_EQ(file.Read(out, 4), 4);
        EXPECT_EQ(file.Read(out, 4), 4);
        EXPECT_EQ(0, std::memcmp(out, bytes.data() + 4, 4));
        // Two bytes are left, but a plain read is all or nothing: it returns 0, not 2.
        EXPECT_EQ(file.Read(out, 4), 0);
        EXPECT_EQ(file.GetError(), C4D_FILE_SHORT_READ);
        EXPECT_FALSE(file.IsOpen());
        // A single byte would still have been available. The read fails because the file is
        // closed, and the first error stays recorded.
        EXPECT_EQ(file.Read(out, 1), 0);
        EXPECT_EQ(file.GetError(), C4D_FILE_SHORT_READ);
    }
    std::remove(path.c_str());
}

TEST(BufferedFileTest, SeekLimitsAndCountZero)
{
    const std::vector<uint8_t> bytes = BufferedPattern(10);
    BufferedFile file;
    ASSERT_TRUE(file.OpenMemory(bytes.data(), 10, 1));
    uint8_t b = 0;
    // For a count of zero the plain form returns 1, meaning success. With the third argument set,
    // the result is the number of bytes read, which is 0.
    EXPECT_EQ(file.Read(&b, 0), 1);
    EXPECT_EQ(file.Read(&b, 0, true), 0);
    // A position equal to the length is valid; 11, one further, is refused below.
    EXPECT_TRUE(file.Seek(10, 0));
    // Origin 2 counts from the current position, not from the end: 10 - 3 = 7. That is why -1 with
    // the same origin fails below on a file still at position 0.
    EXPECT_TRUE(file.Seek(-3, 2));
    EXPECT_EQ(file.GetPosition(), 7);
    EXPECT_EQ(file.GetLength(), 10);
    EXPECT_FALSE(file.Seek(11, 0));
    EXPECT_EQ(file.GetError(), C4D_FILE_NOT_ALLOWED);

    // An error closes a file for good, so each further refusal needs a freshly opened one.
    BufferedFile other;
    ASSERT_TRUE(other.OpenMemory(bytes.data(), 10, 1));
    // Origin 1 is refused, although offset 1 lies within the ten bytes.
    EXPECT_FALSE(other.Seek(1, 1));
    EXPECT_EQ(other.GetError(), C4D_FILE_NOT_ALLOWED);
    BufferedFile negative;
    ASSERT_TRUE(negative.OpenMemory(bytes.data(), 10, 1));
    EXPECT_FALSE(negative.Seek(-1, 2));
    EXPECT_EQ(negative.GetError(), C4D_FILE_NOT_ALLOWED);
    BufferedFile writeOnly;
    EXPECT_FALSE(writeOnly.OpenDisk(BufferedTempPath("mode"), 6, 1));
    EXPECT_EQ(writeOnly.GetError(), C4D_FILE_NOT_ALLOWED);
}

// Raw numbers in both byte orders, NaN and infinity sanitised both ways.
TEST(BufferedFileTest, RawNumbersByteOrder)
{
    struct Case {
        int32_t order;
        std::vector<uint8_t> bytes;
    };
    // Each row holds 26 bytes: an int32, an int16, an int64, a float and a double. Order 1 puts
    // the high byte first and order 2 the low byte; 1.5f is 3F C0 00 00 in the first and reversed
    // in the second.
    const Case cases[] = {
        {1, {0, 0, 0, 1, 0x12, 0x34, 1, 2, 3, 4, 5, 6, 7, 8, 0x3F, 0xC0, 0, 0, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
        {2, {1, 0, 0, 0, 0x34, 0x12, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        MemoryBlock block;
        block.flags = MemoryBlockWrite;
        BufferedFile out;
        ASSERT_TRUE(out.OpenMemoryWrite(block, c.order));
        EXPECT_TRUE(out.WriteInt32(1));
        EXPECT_TRUE(out.WriteInt16(0x1234));
        EXPECT_TRUE(out.WriteInt64(0x0102030405060708));
        EXPECT_TRUE(out.WriteFloat(1.5f));
        EXPECT_TRUE(out.WriteDouble(1.5));
        ASSERT_TRUE(out.Close());
        const std::vector<uint8_t> written = BufferedBlockBytes(block);
        EXPECT_EQ(written, c.bytes);

        BufferedFile in;
        ASSERT_TRUE(in.OpenMemory(written.data(), int64_t(written.size()), c.order));
        int32_t i32 = 0;
        int16_t i16 = 0;
        int64_t i64 = 0;
        float f = 0;
        double d = 0;
        // Must read in the order of the writes above, since nothing in the bytes marks the types.
        EXPECT_TRUE(in.ReadInt32(i32) && in.ReadInt16(i16) && in.ReadInt64(i64) && in.ReadFloat(f) && in.ReadDouble(d));
        EXPECT_EQ(i32, 1);
        EXPECT_EQ(i16, 0x1234);
        EXPECT_EQ(i64, 0x0102030405060708);
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(d, 1.5);
        ReleaseMemoryBlock(block);
    }

    const double specials[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    for (double special : specials) {
        uint8_t raw[8];
        uint64_t bits = 0;
        std::memcpy(&bits, &special, 8);
        // Shifting lays the bytes out high byte first on any machine, matching the order 1 used to
        // open them.
        for (int i = 0; i < 8; ++i) raw[i] = uint8_t(bits >> (56 - 8 * i));
        BufferedFile in;
        ASSERT_TRUE(in.OpenMemory(raw, 8, 1));
        // Starts at 1 so that the 0.0 must come from the read.
        double d = 1;
        EXPECT_TRUE(in.ReadDouble(d));
        EXPECT_EQ(d, 0.0);

        MemoryBlock block;
        block.flags = MemoryBlockWrite;
        BufferedFile out;
        ASSERT_TRUE(out.OpenMemoryWrite(block, 1));
        EXPECT_TRUE(out.WriteDouble(special));
        EXPECT_TRUE(out.WriteFloat(float(special)));
        ASSERT_TRUE(out.Close());
        // Eight bytes for the double and four for the float, all zero, which is how 0.0 is stored.
        EXPECT_EQ(BufferedBlockBytes(block), std::vector<uint8_t>(12, 0));
        ReleaseMemoryBlock(block);
    }
}

// Writes into a file name's memory block arrive in chunks that concatenate
// to exactly what was written, across many chunk boundaries.
TEST(BufferedFileTest, MemoryWriteThroughFileName)
{
    GeFilename name;
    name.SetMemoryBlock(nullptr, 0);
    ASSERT_NE(name.GetMemoryBlock(), nullptr);
    // Refers to the block inside the file name, so the name has to stay alive while the block is
    // used.
    MemoryBlock& block = *name.GetMemoryBlock();
    block.flags = MemoryBlockWrite;
    const std::vector<uint8_t> bytes = BufferedPattern(700001);
    BufferedFile out;
    ASSERT_TRUE(out.Open(name, 2, 1));
    size_t at = 0;
    // The piece sizes run 1, 4, 13, 40, 121 and so on, wrapping to stay between 1 and 70001, so
    // writes meet chunk boundaries at irregular offsets. The last piece is cut to what remains.
    for (size_t piece = 1; at < bytes.size(); piece = piece * 3 % 70001 + 1) {
        const size_t n = std::min(piece, bytes.size() - at);
        ASSERT_TRUE(out.Write(bytes.data() + at, int32_t(n)));
        at += n;
    }
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(BufferedBlockBytes(block), bytes);
    // Confirms that the output really spread over several chunks; otherwise no boundary would have
    // been tested.
    EXPECT_GT(block.writeBuffer->last, 1);

    // A name that names a block for reading reads it.
    GeFilename reading;
    std::vector<uint8_t> source = BufferedPattern(64);
    reading.SetMemoryBlock(source.data(), 64);
    BufferedFile in;
    ASSERT_TRUE(in.Open(reading, 1, 1));
    uint8_t got[64];
    EXPECT_EQ(in.Read(got, 64), 64);
    EXPECT_EQ(0, std::memcmp(got, source.data(), 64));
}

// Disk files: the read buffer cut to the file, reads larger than the
// buffer, rewriting in place, append and read-write modes.
TEST(BufferedFileTest, DiskModes)
{
    const std::string path = BufferedTempPath("disk");
    const std::vector<uint8_t> hundred = BufferedPattern(100);
    BufferedWriteFile(path, hundred);
    {
        BufferedFile file;
        ASSERT_TRUE(file.OpenDisk(path, 1, 1));
        uint8_t out[40];
        EXPECT_EQ(file.Read(out, 40), 40);
        EXPECT_EQ(file.Read(out, 40), 40);
        EXPECT_EQ(0, std::memcmp(out, hundred.data() + 40, 40));
        // 80 of the 100 bytes are consumed, so 20 cannot satisfy a request for 40.
        EXPECT_EQ(file.Read(out, 40), 0);
        EXPECT_EQ(file.GetError(), C4D_FILE_SHORT_READ);
    }
    const std::vector<uint8_t> big = BufferedPattern(15000);
    BufferedWriteFile(path, big);
    {
        BufferedFile file;
        ASSERT_TRUE(file.OpenDisk(path, 5, 1));
        std::vector<uint8_t> out(20000);
        // With the third argument set, a short read returns what there is and records no error.
        // The file therefore stays open for the seeks below.
        EXPECT_EQ(file.Read(out.data(), 20000, true), 15000);
        EXPECT_EQ(file.GetError(), 0);
        EXPECT_EQ(0, std::memcmp(out.data(), big.data(), 15000));
        // Back and forth through the buffer.
        EXPECT_TRUE(file.Seek(14990, 0));
        uint8_t tail[10];
        EXPECT_EQ(file.Read(tail, 10), 10);
        EXPECT_EQ(0, std::memcmp(tail, big.data() + 14990, 10));
        EXPECT_TRUE(file.Seek(3, 0));
        EXPECT_EQ(file.Read(tail, 10), 10);
        EXPECT_EQ(0, std::memcmp(tail, big.data() + 3, 10));
    }
    {
        BufferedFile file;
        // Mode 2 discards the old content: the 15000-byte file ends up with only the 10 bytes
        // written here. Seeking back and writing two bytes replaces them in place without
        // shortening the file.
        ASSERT_TRUE(file.OpenDisk(path, 2, 1));
        EXPECT_TRUE(file.Write(hundred.data(), 10));
        EXPECT_TRUE(file.Seek(0, 0));
        const uint8_t two[2] = {0xAA, 0xBB};
        EXPECT_TRUE(file.Write(two, 2));
        EXPECT_TRUE(file.Close());
        std::vector<uint8_t> expected(hundred.begin(), hundred.begin() + 10);
        expected[0] = 0xAA;
        expected[1] = 0xBB;
        EXPECT_EQ(BufferedReadFile(path), expected);
    }
    {
        BufferedFile file;
        ASSERT_TRUE(file.OpenDisk(path, 0, 1));
        // Mode 0 starts at the end of the existing 10 bytes, so 20000 more make 20010.
        EXPECT_EQ(file.GetPosition(), 10);
        const std::vector<uint8_t> more = BufferedPattern(20000);
        EXPECT_TRUE(file.Write(more.data(), 20000));
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(BufferedReadFile(path).size(), 20010u);
    }
    {
        BufferedFile file;
        // Mode 3 keeps the content and allows both directions. The write leaves the position at 9,
        // so a seek back to 5 is needed before the value can be read.
        ASSERT_TRUE(file.OpenDisk(path, 3, 1));
        EXPECT_EQ(file.GetLength(), 20010);
        EXPECT_TRUE(file.Seek(5, 0));
        EXPECT_TRUE(file.WriteInt32(0x01020304));
        EXPECT_TRUE(file.Seek(5, 0));
        int32_t v = 0;
        EXPECT_TRUE(file.ReadInt32(v));
        EXPECT_EQ(v, 0x01020304);
        EXPECT_TRUE(file.Close());
    }
    std::remove(path.c_str());
}

// A file name's text never carries a stream or channel: names that look
// like the old pointer-carrying ones are plain paths.
TEST(BufferedFileTest, PointerLikeNamesArePlainPaths)
{
    for (const char* text : {"?ipc: 0x1234", "?_is: 0x7fff00001000", "?ipc:0"}) {
        GeFilename name;
        name.SetName(GeString(text, EncodingCodePage));
        BufferedFile file;
        EXPECT_FALSE(file.Open(name, 1, 1)) << text;
        // The error is the one a missing disk file gives, as with the nonexistent path below, so
        // the text was treated as a path.
        EXPECT_EQ(file.GetError(), C4D_FILE_CANNOT_OPEN) << text;
    }
    BufferedFile missing;
    EXPECT_FALSE(missing.OpenDisk("/nonexistent/folder/file.c4d", 1, 1));
    EXPECT_EQ(missing.GetError(), C4D_FILE_CANNOT_OPEN);
}

TEST(BufferedFileTest, WrongModeOperations)
{
    const std::vector<uint8_t> bytes = BufferedPattern(8);
    BufferedFile reading;
    ASSERT_TRUE(reading.OpenMemory(bytes.data(), 8, 1));
    EXPECT_FALSE(reading.Write(bytes.data(), 1));
    EXPECT_EQ(reading.GetError(), C4D_FILE_NOT_ALLOWED);

    MemoryBlock block;
    block.flags = MemoryBlockWrite;
    BufferedFile writing;
    ASSERT_TRUE(writing.OpenMemoryWrite(block, 1));
    EXPECT_TRUE(writing.Write(bytes.data(), 8));
    uint8_t b;
    // A write-only file refuses reads even though it holds 8 bytes by now.
    EXPECT_EQ(writing.Read(&b, 1), 0);
    EXPECT_EQ(writing.GetError(), C4D_FILE_NOT_ALLOWED);
    // The first error discards the memory output.
    EXPECT_EQ(block.writeBuffer, nullptr);

    BufferedFile closed;
    // Asking a file that was never opened for its position returns 0 and records an error.
    EXPECT_EQ(closed.GetPosition(), 0);
    EXPECT_EQ(closed.GetError(), C4D_FILE_NOT_ALLOWED);
    // A separate object, because the previous one already carries an error. Closing without ever
    // opening counts as success.
    BufferedFile neverOpened;
    EXPECT_TRUE(neverOpened.Close());
}

} // namespace
