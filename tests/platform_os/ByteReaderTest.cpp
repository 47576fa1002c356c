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

// The typed forms: signed and floating values in both orders, as a reader
// of each byte order must decode them whatever the host's order.
TEST(ByteReaderTest, DecodesSignedAndFloatingValuesInBothOrders)
{
    // -2 as 16 and 32 bits, 1.5 as a double and -2.5f as a float, little-endian then big-endian.
    const uint8_t little[] = {0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0x20, 0xC0};
    const uint8_t big[] = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0, 0xC0, 0x20, 0, 0};
    ByteReader le(little, sizeof little);
    EXPECT_EQ(le.I16(), -2);
    EXPECT_EQ(le.I32(), -2);
    EXPECT_DOUBLE_EQ(le.F64(), 1.5);
    EXPECT_FLOAT_EQ(le.F32(), -2.5f);
    EXPECT_EQ(le.Remaining(), 0u);
    ByteReader be(big, sizeof big);
    EXPECT_EQ(be.I16BE(), -2);
    EXPECT_EQ(be.I32BE(), -2);
    EXPECT_DOUBLE_EQ(be.F64BE(), 1.5);
    EXPECT_FLOAT_EQ(be.F32BE(), -2.5f);
    EXPECT_TRUE(le.Ok() && be.Ok());
    EXPECT_EQ(be.BeAt<int64_t>(6), 0x3FF8000000000000ll);
    EXPECT_DOUBLE_EQ(ByteReader::DecodeLe<double>(little + 6), 1.5);
    EXPECT_FLOAT_EQ(ByteReader::DecodeBe<float>(big + 14), -2.5f);
}

// A sub-range reads from its own start and ends at its own end; one that
// does not fit is empty and failed, and fails its parent too.
TEST(ByteReaderTest, SubRangesAndArraysAreBounded)
{
    ByteReader r(kBytes, sizeof kBytes);
    ByteReader part = r.Sub(4, 4);
    EXPECT_EQ(part.Size(), 4u);
    EXPECT_EQ(part.U32(), 0x08070605u);
    EXPECT_EQ(part.U8(), 0u);
    EXPECT_FALSE(part.Ok());
    EXPECT_TRUE(r.Ok());
    ByteReader outside = r.Sub(10, 3);
    EXPECT_EQ(outside.Size(), 0u);
    EXPECT_FALSE(outside.Ok());
    EXPECT_FALSE(r.Ok());

    uint16_t words[3] = {7, 7, 7};
    ByteReader a(kBytes, sizeof kBytes);
    ASSERT_TRUE(a.LeArray(words, 3));
    EXPECT_EQ(words[0], 0x0201u);
    EXPECT_EQ(words[2], 0x0605u);
    EXPECT_EQ(a.Position(), 6u);
    uint32_t longs[2] = {7, 7};
    EXPECT_FALSE(a.LeArray(longs, 2)); // 8 bytes with 6 left: nothing written, nothing moved
    EXPECT_EQ(longs[0], 7u);
    EXPECT_EQ(a.Position(), 6u);
    // A count whose byte size would wrap is refused before it is multiplied.
    ByteReader w(kBytes, sizeof kBytes);
    EXPECT_FALSE(w.LeArray(longs, SIZE_MAX / 2));
    EXPECT_FALSE(w.Ok());
}

} // namespace
