#include "core/math/Crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <zlib.h>

using namespace Tessarine::Core;

namespace {

TEST(Crc32Test, ReferenceValues)
{
    EXPECT_EQ(Crc32("abc"), 0x2C17398Cu);
    EXPECT_EQ(Crc32(""), 0u);
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
    // A zero byte with a zero start stays zero: no initial inversion.
    EXPECT_EQ(Crc32(std::string_view("\0\0", 2)), 0u);
    EXPECT_EQ(Crc32(std::string_view("\x01", 1)), 0x04C11DB7u);
}

uint8_t Reverse8(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r |= uint8_t(((b >> i) & 1) << (7 - i));
    return r;
}

uint32_t Reverse32(uint32_t v)
{
    uint32_t r = 0;
    for (int i = 0; i < 32; ++i) r |= ((v >> i) & 1u) << (31 - i);
    return r;
}

// zlib's crc32 is the same polynomial taken least significant bit first,
// with inversions: over bit-reversed bytes, started so that its inner value
// is 0 and with its final inversion undone, it gives our value bit-reversed.
TEST(Crc32ZlibPeerTest, MatchesZlibOnReflectedInput)
{
    std::mt19937 random(3);
    for (size_t length : {1u, 2u, 3u, 17u, 256u, 4099u}) {
        std::vector<uint8_t> bytes(length), reflected(length);
        for (size_t i = 0; i < length; ++i) {
            bytes[i] = uint8_t(random());
            reflected[i] = Reverse8(bytes[i]);
        }
        const uint32_t zlib = ~uint32_t(::crc32(0xFFFFFFFFul, reflected.data(), uInt(length)));
        EXPECT_EQ(Crc32(bytes.data(), length), Reverse32(zlib)) << length;
    }
}

} // namespace
