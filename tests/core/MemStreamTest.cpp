/*
 * Pins down how a memory stream splits lines, formats text, clamps reads and seeks, grows, and
 * treats blocks it owns or borrows. A stream gets its contents either from a block passed to Open
 * or from writes, and is then checked by position, size and raw bytes. Reads, writes and seeks
 * share one position, so the order of calls matters: what was written can be read back only after
 * a seek to its start.
 */
#include "core/system/Stream.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::Core;

namespace {

// A stream over a fixed text, for the helpers.
struct TextStream : MemStream {
    explicit TextStream(const std::vector<uint8_t>& bytes)
    {
        // An empty vector still gets a one-byte block, so Open receives a real pointer with size
        // 0. The copy is skipped then because data() of an empty vector may be null.
        auto* block = new uint8_t[bytes.size() ? bytes.size() : 1];
        if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
        Open(block, bytes.size(), true);
    }
};

TEST(MemStreamTest, ReadLineLineEnds)
{
    struct Case {
        std::vector<uint8_t> bytes;
        bool keep;
        std::vector<std::string> lines;
        // Shows how much the line end consumed: "ab" plus CR LF leaves the position at 4, while a
        // lone CR or LF leaves it at 3. With keep set, line ends stay in the text, CR LF folded to
        // one LF, and only the zero byte ends the line.
        uint64_t positionAfterFirst;
    } cases[] = {
        {{'a', 'b', 13, 10, 'c', 'd'}, false, {"ab", "cd"}, 4},
        {{'a', 'b', 13, 'c', 'd'}, false, {"ab", "cd"}, 3},
        {{'a', 'b', 10, 10, 'c', 'd'}, false, {"ab", "", "cd"}, 3},
        {{'a', 13, 10, 'b', 0, 'c'}, true, {"a\nb", "c"}, 5},
        {{'x', 0, 'y'}, false, {"x", "y"}, 2},
    };
    for (auto& c : cases) {
        TextStream s(c.bytes);
        std::string line;
        s.ReadLine(line, c.keep);
        EXPECT_EQ(line, c.lines[0]);
        EXPECT_EQ(s.Tell(), c.positionAfterFirst);
        for (size_t i = 1; i < c.lines.size(); ++i) {
            s.ReadLine(line, c.keep);
            EXPECT_EQ(line, c.lines[i]);
        }
        EXPECT_TRUE(s.IsEndOfStream());
        // Stale text makes sure ReadLine clears its output even when there is nothing left to
        // read.
        line = "junk";
        s.ReadLine(line, c.keep);
        EXPECT_EQ(line, ""); // at the end: empty, nothing read
    }
}

TEST(MemStreamTest, WriteStringAndPrintf)
{
    MemStream s;
    s.WriteString("x\ny", true);
    // Three characters, a CR added before the LF, and the terminating zero asked for by the second
    // argument: 5 bytes.
    ASSERT_EQ(s.GetSize(), 5u);
    EXPECT_EQ(std::memcmp(s.GetData(), "x\r\ny\0", 5), 0);

    MemStream p;
    p.Printf("<a n=\"%d\">\n", 7);
    // Printf expands the newline too but stores no terminating zero; one would show up here, since
    // the string is built from the full size.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.GetData()), size_t(p.GetSize())), "<a n=\"7\">\r\n");

    // Longer than the 32 KB scratch space: written whole.
    MemStream big;
    std::string text(40000, 'q');
    big.Printf("%s!", text.c_str());
    EXPECT_EQ(big.GetSize(), 40001u);
    EXPECT_EQ(big.GetData()[40000], '!');
}

TEST(MemStreamTest, ReadAndSeekClamp)
{
    TextStream s(std::vector<uint8_t>(10, 7));
    uint8_t buffer[20];
    EXPECT_EQ(s.Read(buffer, 20), 10u);
    EXPECT_EQ(s.Read(buffer, 20), 0u);
    // Origin 0 counts from the start, 1 from the current position and 2 from the end, so this is
    // 10 - 1 = 9.
    EXPECT_EQ(s.Seek(-1, 2), 9u);
    EXPECT_EQ(s.Seek(-1, 0), 10u); // negative target counts as above the size
    EXPECT_EQ(s.Seek(3, 0), 3u);
    EXPECT_EQ(s.Seek(5, 7), 3u);   // unknown origin: unchanged
    // From position 3 the target would be 103, which is clamped to the size.
    EXPECT_EQ(s.Seek(100, 1), 10u);

    uint32_t v = 0;
    s.Seek(0, 0);
    EXPECT_EQ(s.Read32(v), 4u);
    // Four equal bytes give the same value in either byte order.
    EXPECT_EQ(v, 0x07070707u);
}

TEST(MemStreamTest, GrowthRule)
{
    MemStream s;
    std::vector<uint8_t> data(1 << 21, 1);
    EXPECT_EQ(s.Write(data.data(), 100), 100u);
    // 100 bytes written plus 16384 spare.
    EXPECT_EQ(s.GetCapacity(), 16484u);
    EXPECT_EQ(s.GetSize(), 100u);
    s.Seek(0, 0);
    EXPECT_EQ(s.Write(data.data(), 1), 1u);
    EXPECT_EQ(s.GetSize(), 1u); // a write cuts the contents after its last byte

    struct Case {
        // The spare room equals the end of the write, held between 16384 and 524288: 500000
        // doubles to 1000000, while 1048576 gains only 524288.
        uint64_t end, capacity;
    } cases[] = {{16384, 32768}, {1048576, 1572864}, {500000, 1000000}};
    for (auto c : cases) {
        MemStream g;
        g.Write(data.data(), c.end);
        EXPECT_EQ(g.GetCapacity(), c.capacity) << c.end;
    }
}

TEST(MemStreamTest, WritesPastTheEndGrowTheContents)
{
    // A block of `start` bytes (0, 1, 2, ...), full to its capacity; a
    // write of `length` bytes (200 + i) at `at` reaching past its end.
    struct Case {
        const char* name;
        size_t start;
        bool owned;
        uint64_t at;
        size_t length;
    } cases[] = {
        {"empty stream", 0, true, 0, 40},
        {"at the end of an owned block", 10, true, 10, 30},
        {"across the end of an owned block", 10, true, 6, 30},
        {"across the end of a borrowed block", 10, false, 4, 30},
        {"past two growths at once", 100, true, 50, 3 * 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> borrowed(c.start);
        for (size_t i = 0; i < c.start; ++i) borrowed[i] = uint8_t(i);
        MemStream s;
        if (c.start) {
            uint8_t* block = borrowed.data();
            if (c.owned) {
                // The stream will free an owned block, so it needs its own array; the vector's
                // storage could not be handed over.
                block = new uint8_t[c.start];
                std::memcpy(block, borrowed.data(), c.start);
            }
            s.Open(block, c.start, c.owned);
        }
        std::vector<uint8_t> data(c.length);
        // The pattern wraps at 256, so byte 56 is 0 again.
        for (size_t i = 0; i < c.length; ++i) data[i] = uint8_t(200 + i);
        // The start must not exceed the current size, or the seek would be clamped and the later
        // offsets would be wrong.
        ASSERT_EQ(s.Seek(int64_t(c.at), Stream::SeekSet), c.at);
        ASSERT_EQ(s.Write(data.data(), data.size()), uint64_t(c.length));
        ASSERT_EQ(s.GetSize(), c.at + c.length);
        EXPECT_EQ(s.Tell(), s.GetSize());
        EXPECT_GE(s.GetCapacity(), s.GetSize());
        // Bytes before the write must survive the move to a larger block.
        for (size_t i = 0; i < c.at; ++i) ASSERT_EQ(s.GetData()[i], uint8_t(i)) << i;
        EXPECT_EQ(std::memcmp(s.GetData() + c.at, data.data(), c.length), 0);
        // Read back through the stream as a reader would.
        std::vector<uint8_t> back(c.length);
        s.Seek(int64_t(c.at), Stream::SeekSet);
        EXPECT_EQ(s.Read(back.data(), back.size()), uint64_t(c.length));
        EXPECT_EQ(back, data);
    }
}

TEST(MemStreamTest, BorrowedBlockIsNeverFreed)
{
    uint8_t borrowed[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        MemStream s;
        s.Open(borrowed, sizeof(borrowed), false);
        s.Seek(0, 2);
        std::vector<uint8_t> more(100, 9);
        EXPECT_EQ(s.Write(more.data(), more.size()), 100u); // grows: must not free the stack block
        EXPECT_EQ(s.GetSize(), 108u);
        EXPECT_NE(s.GetData(), borrowed);
        EXPECT_EQ(s.GetData()[7], 8);
        EXPECT_EQ(s.GetData()[8], 9);
    } // the grown block is freed here, the borrowed one is not
    EXPECT_EQ(borrowed[0], 1);
}

TEST(MemStreamTest, InvalidParameters)
{
    TessTest::LogCapture log(true);
    MemStream empty;
    uint8_t b[4];
    EXPECT_EQ(empty.Read(b, 4), 0u);
    TextStream s({1, 2, 3});
    EXPECT_EQ(s.Read(nullptr, 2), 0u);
    EXPECT_EQ(s.Read(b, 0), 0u);
    EXPECT_EQ(s.Write(nullptr, 2), 0u);
    EXPECT_EQ(s.Write(b, 0), 0u);
    // One record for each of the five refused calls: the read from the empty stream, then a null
    // pointer and a zero length for both Read and Write.
    ASSERT_EQ(log.Records().size(), 5u);
    for (const auto& r : log.Records()) {
        EXPECT_EQ(r.message, "invalid param");
        EXPECT_EQ(r.file, "System\\MemStream");
        EXPECT_EQ(r.condition, "false");
        EXPECT_EQ(r.level, 2);
    }
    EXPECT_EQ(s.Tell(), 0u);
}

} // namespace
