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
        line = "junk";
        s.ReadLine(line, c.keep);
        EXPECT_EQ(line, ""); // at the end: empty, nothing read
    }
}

TEST(MemStreamTest, WriteStringAndPrintf)
{
    MemStream s;
    s.WriteString("x\ny", true);
    ASSERT_EQ(s.GetSize(), 5u);
    EXPECT_EQ(std::memcmp(s.GetData(), "x\r\ny\0", 5), 0);

    MemStream p;
    p.Printf("<a n=\"%d\">\n", 7);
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
    EXPECT_EQ(s.Seek(-1, 2), 9u);
    EXPECT_EQ(s.Seek(-1, 0), 10u); // negative target counts as above the size
    EXPECT_EQ(s.Seek(3, 0), 3u);
    EXPECT_EQ(s.Seek(5, 7), 3u);   // unknown origin: unchanged
    EXPECT_EQ(s.Seek(100, 1), 10u);

    uint32_t v = 0;
    s.Seek(0, 0);
    EXPECT_EQ(s.Read32(v), 4u);
    EXPECT_EQ(v, 0x07070707u);
}

TEST(MemStreamTest, GrowthRule)
{
    MemStream s;
    std::vector<uint8_t> data(1 << 21, 1);
    EXPECT_EQ(s.Write(data.data(), 100), 100u);
    EXPECT_EQ(s.GetCapacity(), 16484u);
    EXPECT_EQ(s.GetSize(), 100u);
    s.Seek(0, 0);
    EXPECT_EQ(s.Write(data.data(), 1), 1u);
    EXPECT_EQ(s.GetSize(), 1u); // a write cuts the contents after its last byte

    struct Case {
        uint64_t end, capacity;
    } cases[] = {{16384, 32768}, {1048576, 1572864}, {500000, 1000000}};
    for (auto c : cases) {
        MemStream g;
        g.Write(data.data(), c.end);
        EXPECT_EQ(g.GetCapacity(), c.capacity) << c.end;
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
