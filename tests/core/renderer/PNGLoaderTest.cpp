// The PNG loader on files built here: output layouts, transparency, the
// destination at a pitch, stored and gzip-wrapped streams, and the
// header-driven sizes it must refuse without reading or writing out of bounds.

#include "core/renderer/PNGLoader.h"
#include "core/system/Stream.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::Core;

namespace {

// Most significant byte first, as PNG stores its integers. The braces build a string of exactly
// four chars, so zero bytes are kept: 5 gives 00 00 00 05.
std::string Big32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string Chunk(const std::string& type, const std::string& data)
{
    // The checksum covers the type and the data but not the length, so the two are joined first
    // and the length is put in front afterwards.
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return Big32(uint32_t(data.size())) + body + Big32(uint32_t(crc));
}

std::string Zlib(const std::string& raw)
{
    // compress takes the buffer's capacity in size and leaves the length written there, which is
    // why the string is cut back after the call.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
    out.resize(size);
    return out;
}

// A zlib stream of stored blocks, or a gzip member with a file name.
std::string Stored(const std::string& raw)
{
    std::string out = "\x78\x01";
    // The test for at == 0 lets empty input through once, giving a single final block of length 0.
    // Otherwise blocks hold up to 1000 bytes: 3640 bytes become three of 1000 and one of 640, and
    // the last carries the final flag.
    for (size_t at = 0; at < raw.size() || at == 0; at += 1000) {
        const size_t n = std::min<size_t>(1000, raw.size() - at);
        out += char(at + n >= raw.size() ? 1 : 0);
        // A stored block gives its length low byte first and then the complement of that length.
        // For 1000 the four bytes are E8 03 17 FC.
        out += char(n & 0xFF);
        out += char(n >> 8);
        out += char(~n & 0xFF);
        out += char((~n >> 8) & 0xFF);
        out += raw.substr(at, n);
        if (n == 0) break;
    }
    return out + "\0\0\0\0";
}

std::string Gzip(const std::string& raw)
{
    const std::string z = Zlib(raw);
    // Leaving off the first 2 and the last 4 bytes strips the zlib header and checksum, so bare
    // deflate data follows the zero that ends the name. No gzip trailer is added, so the loader
    // has to manage without one.
    return std::string("\x1F\x8B\x08\x08\0\0\0\0\0\x03", 10) + "name.raw" + '\0' + z.substr(2, z.size() - 6);
}

std::string Ihdr(uint32_t width, uint32_t height, int depth, int type, int interlace = 0)
{
    // The two zeros are the compression and filter methods, which brings the chunk's data to the
    // 13 bytes PNG prescribes.
    return Chunk("IHDR", Big32(width) + Big32(height) + char(depth) + char(type) + '\0' + '\0' + char(interlace));
}

std::string Png(const std::string& ihdr, const std::string& middle, const std::string& idat)
{
    // The middle chunks go between IHDR and IDAT, the place PNG requires for PLTE and tRNS.
    return "\x89PNG\r\n\x1A\n" + ihdr + middle + Chunk("IDAT", idat) + Chunk("IEND", "");
}

bool Load(PngImage& image, const std::string& file, uint8_t* destination = nullptr, uint32_t pitch = 0)
{
    // The stream gets its own heap copy, which this helper does not delete. The stream itself ends
    // with this call, so tests that look at the pixels afterwards rely on the image not needing
    // it.
    uint8_t* block = new uint8_t[file.size() + 1];
    std::memcpy(block, file.data(), file.size());
    MemStream stream;
    stream.Open(block, file.size(), true);
    return image.Load(stream, destination, pitch);
}

TEST(PngLoaderTest, OutputLayouts)
{
    PngImage rgba;
    // The explicit length 5 is needed because the row starts with a zero, filter type 0, which
    // would end a plain literal at once.
    ASSERT_TRUE(Load(rgba, Png(Ihdr(1, 1, 8, 6), "", Zlib(std::string("\0\x11\x22\x33\x44", 5)))));
    EXPECT_EQ(rgba.m_bitsPerPixel, 32u);
    EXPECT_EQ(rgba.m_channelCount, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rgba.m_pixels), 4), "\x11\x22\x33\x44");

    PngImage rgb16; // alpha 65535, samples little-endian
    ASSERT_TRUE(Load(rgb16, Png(Ihdr(1, 1, 16, 2), "", Zlib(std::string("\0\x01\x02\x03\x04\x05\x06", 7)))));
    EXPECT_EQ(rgb16.m_bitsPerPixel, 64u);
    // The file holds 01 02 for red and the loader gives 02 01. The missing alpha is filled with FF
    // FF, which turns three 16-bit channels into 64 bits per pixel.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rgb16.m_pixels), 8), "\x02\x01\x04\x03\x06\x05\xFF\xFF");

    PngImage grey1;
    ASSERT_TRUE(Load(grey1, Png(Ihdr(10, 1, 1, 0), "", Zlib(std::string("\0\xA5\x40", 3)))));
    EXPECT_EQ(grey1.m_bitsPerPixel, 8u);
    // One-bit samples are read from the high bit down and widened to 0 or 255: A5 is 10100101, and
    // 40 supplies the last two pixels, 0 and 1. The remaining six bits are padding.
    const uint8_t expected[10] = {255, 0, 255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(std::memcmp(grey1.m_pixels, expected, 10), 0);
}

// A 4-bit palette with a three-entry transparency table; a grey colour key is ignored.
TEST(PngLoaderTest, TransparencyAppliesToPalettesOnly)
{
    const std::string palette = Chunk("PLTE", std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0\xD0\xE0\xF0", 15));
    PngImage image;
    ASSERT_TRUE(Load(image, Png(Ihdr(5, 1, 4, 3), palette + Chunk("tRNS", std::string("\x00\x7F\xFE", 3)),
                                Zlib(std::string("\0\x01\x23\x40", 4)))));
    // The bytes 01 23 40 hold the indices 0, 1, 2, 3, 4 and one padding nibble. Indices 3 and 4
    // lie past the three transparency entries and so become opaque.
    const uint8_t alphas[5] = {0, 0x7F, 0xFE, 255, 255};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(image.m_pixels[i * 4 + 3], alphas[i]) << i;
    EXPECT_EQ(image.m_pixels[4 * 4 + 0], 0xD0);

    PngImage grey;
    ASSERT_TRUE(Load(grey, Png(Ihdr(2, 1, 8, 0), Chunk("tRNS", std::string("\0\x05", 2)), Zlib(std::string("\0\x05\x06", 3)))));
    // The first sample equals the colour key 5, yet no alpha channel appears and the sample comes
    // through unchanged.
    EXPECT_EQ(grey.m_channelCount, 1u);
    EXPECT_EQ(grey.m_pixels[0], 5);
}

TEST(PngLoaderTest, StoredBlocksGzipAndDestinationPitch)
{
    std::string raw;
    for (int y = 0; y < 40; ++y) {
        raw += char(y % 5); // every filter type
        for (int x = 0; x < 30 * 3; ++x) raw += char(x * y + 7);
    }
    // The zlib form serves as the yardstick: this test shows that the other wrappings give the
    // same pixels, not that those pixels are right.
    PngImage reference;
    ASSERT_TRUE(Load(reference, Png(Ihdr(30, 40, 8, 2), "", Zlib(raw))));
    for (const std::string& stream : {Stored(raw), Gzip(raw)}) {
        PngImage image;
        const uint32_t pitch = 30 * 4 + 9;
        // The loader fills its own tightly packed pixels, 120 bytes a row, and also the
        // destination at 129 bytes a row. The 9 bytes between rows must keep their 0xEE.
        std::vector<uint8_t> destination(pitch * 40, 0xEE);
        ASSERT_TRUE(Load(image, Png(Ihdr(30, 40, 8, 2), Chunk("tEXt", "a\0b"), stream), destination.data(), pitch));
        EXPECT_EQ(std::memcmp(image.m_pixels, reference.m_pixels, 30 * 40 * 4), 0);
        for (int y = 0; y < 40; ++y) {
            EXPECT_EQ(std::memcmp(&destination[size_t(y) * pitch], reference.m_pixels + y * 120, 120), 0);
            for (uint32_t k = 120; k < pitch; ++k) ASSERT_EQ(destination[size_t(y) * pitch + k], 0xEE);
        }
    }
}

struct Refusal {
    const char* name;
    std::string file;
    // A null message demands that nothing at all is logged, which is stricter than skipping the
    // check.
    const char* message; // null: refused without a record
};

TEST(PngLoaderTest, RefusesHeaderDrivenSizes)
{
    // A filter byte and four samples, enough for one 8-bit RGBA pixel.
    const std::string row = Zlib(std::string("\0\0\0\0\0", 5));
    // Several cases sit just past a limit: 771 palette bytes are 257 entries of three, 257
    // transparency bytes are one too many, and 16385 is one more than the largest side. The other
    // dimension there is 1, so the side alone is what is excessive.
    const Refusal cases[] = {
        {"signature only", "\x89PNG\r\n\x1A\n", nullptr},
        {"bad signature", "\x89PNX\r\n\x1A\nxxxxxxxx", "Bad PNG header"},
        {"short", "\x89PN", "Failed to read PNG header"},
        {"palette over 256 entries", Png(Ihdr(1, 1, 8, 3), Chunk("PLTE", std::string(771, '\1')), row), "PNG palette too large"},
        {"transparency over 256", Png(Ihdr(1, 1, 8, 3), Chunk("PLTE", std::string(3, '\1')) + Chunk("tRNS", std::string(257, '\1')), row),
         "PNG transparency too large"},
        {"palette missing", Png(Ihdr(1, 1, 8, 3), "", row), nullptr},
        {"RGB depth 4", Png(Ihdr(1, 1, 4, 2), "", row), "Unsupported PNG bit depth"},
        {"RGBA depth 1", Png(Ihdr(1, 1, 1, 6), "", row), "Unsupported PNG bit depth"},
        {"grey alpha depth 2", Png(Ihdr(1, 1, 2, 4), "", row), "Unsupported PNG bit depth"},
        {"palette depth 16", Png(Ihdr(1, 1, 16, 3), Chunk("PLTE", std::string(3, '\1')), row), "Unsupported PNG bit depth"},
        {"grey depth 3", Png(Ihdr(1, 1, 3, 0), "", row), "Unsupported PNG bit depth"},
        {"colour type 5", Png(Ihdr(1, 1, 8, 5), "", row), "Unknown PNG format"},
        {"width x height x bpp overflows", Png(Ihdr(0x7FFFFFFF, 0x7FFFFFFF, 16, 6), "", row), "PNG image too large"},
        {"more pixels than the data can hold", Png(Ihdr(60000, 60000, 8, 6), "", row), "PNG image too large"},
        {"zero width", Png(Ihdr(0, 5, 8, 6), "", row), "PNG image too large"},
        {"wider than a texture", Png(Ihdr(16385, 1, 8, 0), "", row),
         "PNG image too large: 16385 x 1, past the 16384 pixels a texture's side can be"},
        {"taller than a texture", Png(Ihdr(1, 20000, 1, 0), "", row),
         "PNG image too large: 1 x 20000, past the 16384 pixels a texture's side can be"},
        {"chunk length over 2^31", "\x89PNG\r\n\x1A\n" + Big32(0x80000000u) + "IHDR", "Bad PNG chunk length"},
        {"no IEND after IDAT", ("\x89PNG\r\n\x1A\n" + Ihdr(1, 1, 8, 0) + Chunk("IDAT", row)), nullptr},
    };
    for (const Refusal& c : cases) {
        // A new capture for each case, opened before the load, keeps the records of one case from
        // answering for another.
        TessTest::LogCapture log(true);
        PngImage image;
        EXPECT_FALSE(Load(image, c.file)) << c.name;
        EXPECT_EQ(image.m_pixels, nullptr) << c.name;
        if (c.message) {
            EXPECT_TRUE(log.Contains(c.message)) << c.name;
        } else {
            EXPECT_TRUE(log.Records().empty()) << c.name;
        }
    }
}

// Compressed data that breaks off, points before the window or never ends
// its stored block: decoding stops at the end of the input.
TEST(PngLoaderTest, BrokenStreamsStayInsideTheirInput)
{
    // 64 rows of a filter byte and 256 sample bytes, 16448 bytes in all, matching the 64 x 64 RGBA
    // header used below.
    std::string raw;
    for (int y = 0; y < 64; ++y) {
        raw += '\0';
        for (int x = 0; x < 64 * 4; ++x) raw += char((x ^ y) * 3);
    }
    const std::string z = Zlib(raw);
    // The streams built from literals carry explicit lengths because they may contain zero bytes,
    // where a plain literal would end.
    const std::string streams[] = {
        z.substr(0, z.size() / 2),
        std::string("\x78\x01\x00\xFF\xFF\x00\x00", 7) + "abc",    // stored block longer than the data
        std::string("\x78\x9C\x63\x00\x02\x3E\x00", 7),             // a match reaching before the start
        std::string("\x78\x9C\x07", 3),                            // the reserved block type
        std::string("\x78\x9C\xFD\xFF\xFF\xFF\xFF", 7),            // a dynamic header with too many codes
    };
    TessTest::LogCapture log(true);
    for (const std::string& s : streams) {
        PngImage image;
        // The result is ignored on purpose: a broken stream may be refused or give a partial
        // picture. What counts is that the load returns without leaving its buffers.
        Load(image, Png(Ihdr(64, 64, 8, 6), "", s));
    }
}

} // namespace
