// SHA-1, HMAC-SHA1 and base64 against coreutils' sha1sum and base64 and
// OpenSSL's dgst, on random data.

#include "core/system/Base64.h"
#include "core/system/HmacSha1.h"
#include "core/system/Sha1.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace Tessarine::Core;
using TessTest::ShellOutput;
using TessTest::ShellQuote;

namespace {

// Takes the low byte of each draw. The standard fixes the sequence of mt19937, so with the
// constant seeds below a failure repeats with the same bytes.
std::string RandomBytes(std::mt19937& random, size_t n)
{
    std::string bytes(n, '\0');
    for (char& c : bytes) c = char(random() & 0xFF);
    return bytes;
}

std::string Hex(const uint8_t* bytes, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    // The high half of the byte goes first, in lower case, which is how sha1sum and openssl print
    // digests.
    for (size_t i = 0; i < n; ++i) out += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]};
    return out;
}

std::string Hex(const std::string& bytes) { return Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

// The first blank-separated word of the last line of a tool's output.
std::string LastWord(const std::string& output, bool last)
{
    // Trailing newlines go first, so that the search for the last newline finds the start of the
    // last line. Where nothing is found, npos + 1 wraps to 0: empty output gives an empty word and
    // a single line is taken whole. With last set, the word after the final blank is returned
    // instead of the first.
    std::string line = output.substr(0, output.find_last_not_of("\n") + 1);
    line = line.substr(line.find_last_of('\n') + 1);
    return last ? line.substr(line.find_last_of(' ') + 1) : line.substr(0, line.find(' '));
}

TEST(HashingPeerTest, Sha1MatchesSha1sum)
{
    if (TessTest::ShellStatus("sha1sum --version") != 0) GTEST_SKIP() << "sha1sum not available";
    std::mt19937 random(7);
    TessTest::TempFolder folder;
    std::string files, expected;
    // Sizes around SHA-1's padding: 0 hashes padding alone, 55 is the most that fits one 64-byte
    // block with the 0x80 byte and the 8-byte length, and 64 fills a block so that the padding
    // needs another.
    for (size_t size : {size_t(0), size_t(55), size_t(64), size_t(8000), size_t(123457)}) {
        const std::string path = folder.Disk("r" + std::to_string(size));
        folder.Write("r" + std::to_string(size), RandomBytes(random, size));
        Sha1 sha;
        ASSERT_TRUE(sha.HashFile(path.c_str()));
        sha.Final();
        uint8_t digest[Sha1::kDigestSize];
        sha.GetHash(digest);
        // Arguments and expected lines grow in the same order, because one sha1sum run prints its
        // lines in argument order. The path is quoted for the shell but stands bare in the
        // expected output.
        files += " " + ShellQuote(path);
        expected += Hex(digest, sizeof(digest)) + "  " + path + "\n";
    }
    EXPECT_EQ(ShellOutput("sha1sum" + files), expected);
}

TEST(HashingPeerTest, HmacSha1MatchesOpenssl)
{
    if (TessTest::ShellStatus("openssl version") != 0) GTEST_SKIP() << "openssl not available";
    std::mt19937 random(11);
    TessTest::TempFolder folder;
    // Keys around the block size; messages far beyond the old 4032-byte limit.
    const std::pair<size_t, size_t> cases[] = {{1, 10}, {63, 4032}, {64, 4033}, {65, 70000}, {200, 1}};
    // HMAC pads keys of up to 64 bytes with zeros and hashes longer ones first, so 63 and 64 take
    // one path and 65 and 200 the other.
    for (const auto& [keySize, messageSize] : cases) {
        const std::string key = RandomBytes(random, keySize);
        const std::string message = RandomBytes(random, messageSize);
        folder.Write("m", message);
        HmacSha1 hmac;
        uint8_t code[Sha1::kDigestSize];
        hmac.Compute(reinterpret_cast<const uint8_t*>(message.data()), message.size(),
                     reinterpret_cast<const uint8_t*>(key.data()), key.size(), code);
        // The key goes over as hex because random bytes may include NUL, which a command argument
        // cannot carry. openssl prints the digest as the last word, after the file name.
        const std::string expected = LastWord(
            ShellOutput("openssl dgst -sha1 -mac HMAC -macopt hexkey:" + Hex(key) + " " + ShellQuote(folder.Disk("m"))),
            true);
        EXPECT_EQ(Hex(code, sizeof(code)), expected) << keySize << " " << messageSize;
    }
    // A printable key through -hmac as it stands.
    folder.Write("m", "message");
    HmacSha1 hmac;
    uint8_t code[Sha1::kDigestSize];
    hmac.Compute(reinterpret_cast<const uint8_t*>("message"), 7, reinterpret_cast<const uint8_t*>("secret&key"), 10, code);
    EXPECT_EQ(Hex(code, sizeof(code)),
              LastWord(ShellOutput("openssl dgst -sha1 -hmac 'secret&key' " + ShellQuote(folder.Disk("m"))), true));
}

TEST(HashingPeerTest, Base64MatchesCoreutils)
{
    if (TessTest::ShellStatus("base64 --version") != 0) GTEST_SKIP() << "base64 not available";
    std::mt19937 random(3);
    TessTest::TempFolder folder;
    // 1 byte encodes with two padding characters; 2 and 4097 both leave a remainder of 2 modulo 3
    // and take one.
    for (size_t size : {size_t(1), size_t(2), size_t(4097)}) {
        const std::string bytes = RandomBytes(random, size);
        folder.Write("b", bytes);
        const std::string encoded = Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        // -w0 turns off line wrapping and with it the final newline, so echo supplies the one
        // expected here.
        EXPECT_EQ(encoded + "\n", ShellOutput("base64 -w0 " + ShellQuote(folder.Disk("b")) + "; echo")) << size;
        EXPECT_EQ(Base64Decode(encoded), bytes) << size;
    }
}

} // namespace
