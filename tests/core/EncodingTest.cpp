/*
 * Checks the Base64 and URL encoders against fixed texts, Base64 in both directions, including
 * bytes above 0x7F and a zero byte for the URL side.
 */
#include "core/system/Base64.h"
#include "core/system/UrlEncode.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine::Core;

namespace {

TEST(Base64Test, Rfc4648VectorsBothWays)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        const std::string text = plain;
        EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size()), encoded);
        EXPECT_EQ(Base64Decode(encoded), text);
    }
    // In groups of six bits these bytes are 62, 63, 62, 63, the two values whose characters are
    // neither letters nor digits.
    const uint8_t high[] = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(Base64Encode(high, 3), "+/+/");
    EXPECT_EQ(Base64Decode("+/+/"), std::string("\xFB\xFF\xBF"));
}

TEST(Base64Test, DecodeStopsAtForeignCharacters)
{
    // The space ends the decoding and is not skipped, so "YmFy" is lost.
    EXPECT_EQ(Base64Decode("Zm9v YmFy"), "foo");
    EXPECT_EQ(Base64Decode("Zm9vYmFy\n"), "foobar");
    EXPECT_EQ(Base64Decode("Zm9vY"), "foo"); // one character left over gives nothing
    EXPECT_EQ(Base64Decode("Zg==Zm8="), "f");
    EXPECT_EQ(Base64Decode("*"), "");
}

TEST(UrlEncodeTest, UnreservedStayEverythingElseEscaped)
{
    EXPECT_EQ(UrlEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(UrlEncode("a b+c\xE9/&=%"), "a%20b%2Bc%E9%2F%26%3D%25");
    // The length is given because a plain literal would end at the zero byte.
    EXPECT_EQ(UrlEncode(std::string("\0\xff", 2)), "%00%FF");
    EXPECT_EQ(HexByte(0x0A), "0A");
    EXPECT_EQ(HexByte(0xE9), "E9");
}

} // namespace
