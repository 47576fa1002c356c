// The bounds-checked byte reader: values in both byte orders, in sequence
// and at offsets, and reads that do not fit.

#include "platform/os/ByteReader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

using Tessarine::Platform::ByteReader;

namespace {

const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x00, 0x00, 0x80, 0x3F};

TEST(ByteReaderTest, ReadsLittleEndianInSequenceAndBigEndianWhereAsked)
{
    ByteReader r(kBytes, sizeof kBytes);
    EXPECT_EQ(r.U8(), 0x01u);
    EXPECT_EQ(r.U16(), 0x0302u);
    EXPECT_EQ(r.Position(), 3u);
    r.Seek(0);
    EXPECT_EQ(r.U32(), 0x04030201u);
    EXPECT_EQ(r.U32BE(), 0x05060708u);
    EXPECT_FLOAT_EQ(r.F32(), 1.0f);
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_TRUE(r.Ok());
    r.Seek(0);
    EXPECT_EQ(r.U64(), 0x0807060504030201ull);
    EXPECT_EQ(r.U16BE(), 0x0000u);
    EXPECT_EQ(r.I32At(0), int32_t(0x04030201));
    EXPECT_EQ(r.U32BEAt(4), 0x05060708u);
    EXPECT_EQ(r.U64At(4), 0x3F80000008070605ull);
    EXPECT_FLOAT_EQ(r.F32At(8), 1.0f);
    EXPECT_EQ(r.Position(), 10u); // reads at an offset leave the position alone
    EXPECT_TRUE(r.Ok());
}

// Every read that does not fit yields zero, keeps the position and leaves
// the reader failed, including reads at offsets whose sum would wrap.
TEST(ByteReaderTest, ReadsPastTheEndFailAndStayFailed)
{
    struct Case {
        const char* what;
        size_t start; // position before the read
        uint64_t (*read)(ByteReader&);
    };
    const Case cases[] = {
        {"U32 with 2 left", 10, [](ByteReader& r) { return uint64_t(r.U32()); }},
        {"U64 with 4 left", 8, [](ByteReader& r) { return r.U64(); }},
        {"U16At at the last byte", 0, [](ByteReader& r) { return uint64_t(r.U16At(11)); }},
        {"U32At past the end", 0, [](ByteReader& r) { return uint64_t(r.U32At(100)); }},
        {"U32At whose end wraps", 0, [](ByteReader& r) { return uint64_t(r.U32At(SIZE_MAX - 1)); }},
        {"U64At overlapping the end", 4, [](ByteReader& r) { return r.U64At(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteReader r(kBytes, sizeof kBytes);
        ASSERT_TRUE(r.Seek(c.start));
        EXPECT_EQ(c.read(r), 0u);
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Position(), c.start);
        EXPECT_EQ(r.U8At(1), 0x02u); // later reads that fit still read
        EXPECT_FALSE(r.Ok());         // but the failure stays
    }
}

TEST(ByteReaderTest, TakeSkipAndSeekAreBounded)
{
    ByteReader r(kBytes, sizeof kBytes);
    const uint8_t* run = r.Take(4);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run[3], 0x04u);
    EXPECT_TRUE(r.Skip(8));
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_NE(r.Take(0), nullptr); // an empty run at the end is there
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Take(1), nullptr);
    EXPECT_FALSE(r.Ok());

    ByteReader s(kBytes, sizeof kBytes);
    EXPECT_FALSE(s.Skip(13));
    EXPECT_EQ(s.Position(), 0u);
    ByteReader t(kBytes, sizeof kBytes);
    EXPECT_TRUE(t.Seek(12));
    EXPECT_FALSE(t.Seek(13));
    EXPECT_EQ(t.Position(), 12u);

    // No data at all, whatever size is claimed.
    ByteReader none(nullptr, 64);
    EXPECT_EQ(none.Size(), 0u);
    EXPECT_EQ(none.U32(), 0u);
    EXPECT_FALSE(none.Ok());
}

} // namespace
