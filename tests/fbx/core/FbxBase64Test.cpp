// Base64 coder: RFC 4648 vectors, malformed input, buffer limits and a sweep against Python's base64 module.

#include "sdk/fbx/core/FbxBase64.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// The length of plain is taken through std::string, so a row can't hold a NUL byte; binary input
// has its own test.
struct Base64Vector {
    const char* plain;
    const char* encoded;
};

// RFC 4648, section 10.
const Base64Vector kBase64Rfc[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
};

// Decodes into a buffer of exactly the given capacity. On failure count is -1 and the returned
// string still has its full capacity, so callers check count before they look at the text.
std::string Base64Decoded(const char* text, int64_t capacity, int64_t* count)
{
    std::string buffer(static_cast<size_t>(capacity), '\0');
    *count = FbxBase64::Decode(buffer.data(), capacity, text);
    // A count of -1 cast to size_t would be a huge length, and resize would throw.
    if (*count >= 0) buffer.resize(static_cast<size_t>(*count));
    return buffer;
}

} // namespace

TEST(FbxBase64Test, RfcVectorsEncodeAndDecode)
{
    for (const Base64Vector& row : kBase64Rfc) {
        SCOPED_TRACE(row.plain);
        const auto size = static_cast<int64_t>(std::string(row.plain).size());
        FbxText encoded;
        ASSERT_TRUE(FbxBase64::Encode(encoded, row.plain, size));
        EXPECT_STREQ(encoded.GetChars(), row.encoded);
        EXPECT_EQ(FbxBase64::EncodedLength(size), encoded.GetLength());

        int64_t count = 0;
        // The capacity is the plain size with nothing to spare: "Zg==" has to fit into a single
        // byte.
        const std::string decoded = Base64Decoded(row.encoded, size, &count);
        EXPECT_EQ(count, size);
        EXPECT_EQ(decoded, row.plain);
    }
}

TEST(FbxBase64Test, BinaryBytesKeepNulsAndHighBytes)
{
    // Two groups of three without padding: 00 FF 10 gives "AP8Q" and 00 FB EF gives "APvv". The
    // first byte is NUL, so sizes come from sizeof and the result is compared with memcmp.
    const unsigned char bytes[] = {0x00, 0xFF, 0x10, 0x00, 0xFB, 0xEF};
    FbxText encoded;
    ASSERT_TRUE(FbxBase64::Encode(encoded, bytes, sizeof(bytes)));
    EXPECT_STREQ(encoded.GetChars(), "AP8QAPvv");
    unsigned char back[sizeof(bytes)] = {};
    EXPECT_EQ(FbxBase64::Decode(back, sizeof(back), encoded.GetChars()), 6);
    EXPECT_EQ(0, std::memcmp(back, bytes, sizeof(bytes)));
}

TEST(FbxBase64Test, MalformedInputAndShortBuffersAreRefused)
{
    const char* invalid[] = {
            "Zg",       // not a multiple of 4
            "Zm9",      // not a multiple of 4
            "Zm 9v",    // a space inside
            "Zm9v\n",   // a line break
            "Zm9-",     // URL-safe alphabet
            "Z===",     // padding in the second place
            "====",     // padding only
            "Zg==Zm8=", // padding before the last group
            "Zm=v",     // a data character after padding
            "Zm9\x80",  // a byte above 127
    };
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        int64_t count = 0;
        // 64 bytes is more than any row could need, so -1 can only come from the text itself.
        Base64Decoded(text, 64, &count);
        EXPECT_EQ(count, -1);
    }

    int64_t count = 0;
    // Eight characters without padding stand for six bytes, one more than the capacity; with one
    // "=" the same length stands for five.
    Base64Decoded("Zm9vYmFy", 5, &count);
    EXPECT_EQ(count, -1) << "six bytes into five";
    Base64Decoded("Zm9vYmE=", 5, &count);
    EXPECT_EQ(count, 5) << "a padded group needs only its own bytes";
    EXPECT_EQ(FbxBase64::Decode(nullptr, 0, ""), 0);
    EXPECT_EQ(FbxBase64::Decode(nullptr, 0, nullptr), 0);
    // Eight bytes would be enough for "foo", so the null destination is the only reason to refuse.
    EXPECT_EQ(FbxBase64::Decode(nullptr, 8, "Zm9v"), -1);
    EXPECT_EQ(FbxBase64::Decode(nullptr, 0, "Zm9vYmFy", 4), -1) << "a length counts characters";

    char limited[4] = {};
    // The length of 4 stops the decoder after the first group. The whole text would need six bytes
    // and fail with this capacity of 3.
    EXPECT_EQ(FbxBase64::Decode(limited, 3, "Zm9vYmFy", 4), 3);
    EXPECT_EQ(std::string(limited, 3), "foo");

    // Starts with text in it, to show that a failed encode empties the output instead of leaving
    // the old value.
    FbxText encoded("stale");
    EXPECT_FALSE(FbxBase64::Encode(encoded, nullptr, 3));
    EXPECT_TRUE(encoded.IsEmpty());
    EXPECT_FALSE(FbxBase64::Encode(encoded, "abc", -1));
    // Null is accepted when the size is zero, unlike the null with size 3 above.
    EXPECT_TRUE(FbxBase64::Encode(encoded, nullptr, 0));
    EXPECT_EQ(FbxBase64::EncodedLength(-1), -1);
    // Two groups of four give 2 * 3 = 6, an upper bound: padding can make the real count smaller.
    EXPECT_EQ(FbxBase64::DecodedCapacity(8), 6);
}

TEST(FbxBase64Test, RandomBytesMatchPythonAndRoundTrip)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(107);
    std::vector<std::string> inputs;
    // Lengths 0 to 69 reach every remainder modulo 3, thus every form of padding, with three
    // samples each: 210 inputs.
    for (int length = 0; length < 70; ++length) {
        for (int copy = 0; copy < 3; ++copy) {
            std::string bytes(static_cast<size_t>(length), '\0');
            for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
            inputs.push_back(bytes);
        }
    }
    TessTest::TempFolder folder;
    std::ostringstream hex;
    for (const std::string& bytes : inputs) {
        // The unsigned type matters: a negative char would be widened with its sign and print as
        // "ffffff80", cut to "ff" in pair.
        for (unsigned char b : bytes) {
            char pair[3];
            std::snprintf(pair, sizeof(pair), "%02x", b);
            hex << pair;
        }
        // An input of length 0 still writes an empty line, which keeps output lines paired with
        // inputs by position.
        hex << '\n';
    }
    folder.Write("input.txt", hex.str());
    const std::string output = TessTest::ShellOutput("python3 " + TessTest::SourceDir() + "/tests/tools/fbx_base64.py "
                                                     + folder.Disk("input.txt"));
    std::istringstream lines(output);
    for (const std::string& bytes : inputs) {
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected)) << "python gave fewer lines";
        FbxText encoded;
        ASSERT_TRUE(FbxBase64::Encode(encoded, bytes.data(), static_cast<int64_t>(bytes.size())));
        ASSERT_EQ(expected, encoded.GetChars()) << "length " << bytes.size();
        int64_t count = 0;
        const std::string decoded =
                Base64Decoded(encoded.GetChars(), FbxBase64::DecodedCapacity(encoded.GetLength()), &count);
        // The capacity counts whole groups: one byte encodes to four characters with capacity 3,
        // yet the count must be 1.
        ASSERT_EQ(count, static_cast<int64_t>(bytes.size()));
        ASSERT_EQ(decoded, bytes);
    }
}
