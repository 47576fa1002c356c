/*
 * Checks SHA-1 digests, their text reports, file hashing and HMAC-SHA1 against known results. A
 * digest is built by Reset, any number of Update or HashFile calls, then Final, after which
 * GetHash and ReportHash can read it. The tests reuse one hashing object over many messages, so
 * they also show that nothing carries over from one to the next.
 */
#include "core/system/HmacSha1.h"
#include "core/system/Sha1.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine::Core;

namespace {

// Writes the high half of each byte first, in lower case without spaces, to match the expected
// strings; 0xa9 becomes "a9".
std::string Hex(const uint8_t* bytes, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) out += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]};
    return out;
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The piece size must be above zero or the loop never advances. An empty message makes no Update
// call, so Final directly follows Reset. The digest stays in sha for the caller to report.
std::string Sha1Hex(Sha1& sha, const std::string& message, size_t piece)
{
    sha.Reset();
    for (size_t i = 0; i < message.size(); i += piece)
        sha.Update(Bytes(message) + i, std::min(piece, message.size() - i));
    sha.Final();
    uint8_t digest[Sha1::kDigestSize];
    sha.GetHash(digest);
    return Hex(digest, sizeof(digest));
}

TEST(Sha1Test, StandardVectorsInAnyPieces)
{
    // The second message has 56 bytes: with the padding byte and 8-byte length it no longer fits
    // one 64-byte block, so Final needs a second.
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    Sha1 sha;
    // Pieces of 63 drift across the block boundary, 64 matches it, 1000 spans several blocks and 1
    // << 20 exceeds every message. A million bytes in pieces of 63 end with a single byte.
    for (const auto& c : cases)
        for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(1000), size_t(1) << 20}) {
            if (piece == 1 && c.message.size() > 1000) continue;
            EXPECT_EQ(Sha1Hex(sha, c.message, piece), c.digest) << c.message.size() << " in " << piece;
        }
}

TEST(Sha1Test, ReportsAndFiles)
{
    Sha1 sha;
    // Run only to leave a finished digest in sha for the reports below.
    Sha1Hex(sha, "abc", 3);
    std::string hex, digits, unknown;
    sha.ReportHash(&hex, Sha1::ReportHex);
    sha.ReportHash(&digits, Sha1::ReportDigits);
    sha.ReportHash(&unknown, 2);
    sha.ReportHash(nullptr, 0);
    EXPECT_EQ(hex, "A9 99 3E 36 47 06 81 6A BA 3E 25 71 78 50 C2 6C 9C D0 D8 9D");
    // Bytes are printed in decimal without padding: a9 99 3e 36 is 169 153 62 54, cut here after
    // twelve characters.
    EXPECT_EQ(digits.substr(0, 12), "169 153 62 5");
    EXPECT_EQ(unknown, "Error: Unknown report type!");

    TessTest::TempFolder folder;
    sha.Reset();
    EXPECT_FALSE(sha.HashFile(nullptr));
    EXPECT_FALSE(sha.HashFile(folder.Disk("missing").c_str()));
    // Longer than one read block, not a whole number of them.
    const std::string content(20001, 'a');
    folder.Write("a.bin", content);
    // No Reset follows the two failed calls, so they must have left the state untouched. HashFile
    // only feeds the data; Final is still up to the caller.
    ASSERT_TRUE(sha.HashFile(folder.Disk("a.bin").c_str()));
    sha.Final();
    uint8_t digest[Sha1::kDigestSize];
    sha.GetHash(digest);
    Sha1 reference;
    EXPECT_EQ(Hex(digest, sizeof(digest)), Sha1Hex(reference, content, content.size()));
}

TEST(HmacSha1Test, Rfc2202Cases)
{
    // The bytes 0x01 to 0x19.
    std::string key4;
    for (int i = 1; i <= 25; ++i) key4 += char(i);
    const struct {
        std::string key, message;
        const char* code;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {key4, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    // Keys of 80 bytes exceed the 64-byte block and are hashed first, shorter ones are
    // zero-padded; a single object takes both kinds in turn.
    HmacSha1 hmac;
    for (const auto& c : cases) {
        uint8_t code[Sha1::kDigestSize];
        hmac.Compute(Bytes(c.message), c.message.size(), Bytes(c.key), c.key.size(), code);
        EXPECT_EQ(Hex(code, sizeof(code)), c.code) << c.message;
    }
}

} // namespace
