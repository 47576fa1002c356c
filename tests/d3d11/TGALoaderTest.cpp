// The TGA reader on pictures made by hand: header refusals, the kinds and
// depths it decodes, rows placed by the origin, caller buffers with a pitch,
// and run-length streams that end early or describe too many pixels.
#include "ImageReaderTestSupport.h"

#include "d3d11/TGALoader.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace TessTest;
using Tessarine::D3D11::TGALoader;

namespace {

const char* const kInvalid = "Invalid TGA - must be type 2 or 10.";

bool Decode(const std::vector<uint8_t>& file, std::vector<uint8_t>* pixels = nullptr, uint32_t pitch = 0,
            TGALoader* loader = nullptr)
{
    TGALoader local;
    ByteStream stream(file);
    return (loader ? loader : &local)->Load(nullptr, *stream, pixels ? pixels->data() : nullptr, pitch);
}

TEST(TGALoaderTest, RefusedHeadersWarnOnce)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    std::vector<uint8_t> twoMapTypes = TgaHeader(2, 1, 1, 24) + std::vector<uint8_t>{1, 2, 3};
    twoMapTypes[1] = 2;
    const Case cases[] = {
        {"no picture (type 0)", TgaHeader(0, 1, 1, 24) + std::vector<uint8_t>{1, 2, 3}},
        {"Huffman-coded type 32", TgaHeader(32, 1, 1, 8) + std::vector<uint8_t>{9}},
        {"colour-map type 2", twoMapTypes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(Decode(c.file));
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].message, kInvalid);
        EXPECT_EQ(log.Records()[0].file, "TGALoader");
        EXPECT_EQ(log.Records()[0].level, 1);
    }
}

TEST(TGALoaderTest, OtherFailuresAreSilent)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"short header", std::vector<uint8_t>{0, 0, 2, 0, 0}},
        {"short tail", std::vector<uint8_t>{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}},
        {"zero width", TgaHeader(2, 0, 1, 24)},
        {"zero height", TgaHeader(10, 1, 0, 24)},
        {"12 bits uncompressed", TgaHeader(2, 1, 1, 12) + std::vector<uint8_t>{0, 0}},
        {"grey of 16 bits", TgaHeader(3, 1, 1, 16) + std::vector<uint8_t>{0, 0}},
        {"8 bits run-length", TgaHeader(10, 2, 1, 8) + std::vector<uint8_t>{0x81, 7}},
        {"truncated pixels", TgaHeader(2, 2, 2, 24) + std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}},
        {"truncated 32-bit row", TgaHeader(2, 2, 1, 32) + std::vector<uint8_t>{1, 2, 3, 4, 5}},
        {"run ends early", TgaHeader(10, 2, 2, 24) + std::vector<uint8_t>{0x81, 1, 2, 3}},
        {"literal ends early", TgaHeader(10, 2, 1, 24) + std::vector<uint8_t>{1, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(Decode(c.file));
        EXPECT_TRUE(log.Records().empty());
    }
}

TEST(TGALoaderTest, FilesTooShortForTheirPixelsAreRefusedBeforeDecoding)
{
    // Nothing past the header is read and a caller's buffer stays untouched:
    // the size check comes before any allocation or pixel.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool accepted;
    };
    const std::vector<uint8_t> fiveBytes = {1, 2, 3, 4, 5};
    const Case cases[] = {
        // 23 bytes asking for 65535 x 65535 pixels (17 GB of output).
        {"huge uncompressed", TgaHeader(2, 65535, 65535, 32) + fiveBytes, false},
        {"huge run-length", TgaHeader(10, 65535, 65535, 24) + fiveBytes, false},
        {"uncompressed one byte short", TgaHeader(2, 2, 2, 24) + std::vector<uint8_t>(11, 7), false},
        {"grey one byte short", TgaHeader(2, 3, 1, 8) + std::vector<uint8_t>{1, 2}, false},
        // 256 pixels need two packets of at most 128.
        {"run-length one packet short", TgaHeader(10, 256, 1, 24) + std::vector<uint8_t>{0xFF, 1, 2, 3, 0xFF, 4, 5}, false},
        {"run-length at the densest", TgaHeader(10, 256, 1, 24) + std::vector<uint8_t>{0xFF, 1, 2, 3, 0xFF, 4, 5, 6},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        TGALoader loader;
        ByteStream stream(c.file);
        EXPECT_EQ(loader.Load(nullptr, *stream, nullptr, 0), c.accepted);
        EXPECT_TRUE(log.Records().empty());
        if (!c.accepted) {
            EXPECT_EQ((*stream).Tell(), 18u);
            EXPECT_NE(loader.m_width, 0u); // the header was read
        }
        if (loader.m_width <= 256) {
            std::vector<uint8_t> pixels(size_t(loader.m_width) * loader.m_height * 4, 0xEE);
            ByteStream again(c.file);
            EXPECT_EQ(loader.Load(nullptr, *again, pixels.data(), 0), c.accepted);
            if (!c.accepted) {
                EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0xEE));
            }
        }
    }
}

TEST(TGALoaderTest, UncompressedPixelsBecomeRgbaWithTheRowsPlacedByTheOrigin)
{
    // 2 x 2, 24 bits: first file pixel B 10, G 20, R 30. From the top left
    // it is the first texel; from the bottom left (the usual origin) the
    // file's first row is the picture's bottom.
    const std::vector<uint8_t> pixels = {10, 20, 30, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<uint8_t> topLeft(16, 0xEE);
    TGALoader loader;
    ASSERT_TRUE(Decode(TgaHeader(2, 2, 2, 24, 0x20) + pixels, &topLeft, 0, &loader));
    EXPECT_EQ(topLeft, (std::vector<uint8_t>{30, 20, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255}));
    EXPECT_EQ(loader.m_width, 2u);
    EXPECT_EQ(loader.m_height, 2u);
    EXPECT_EQ(loader.m_bitsPerPixel, 24u);
    EXPECT_EQ(loader.m_outputSize, 16u);
    std::vector<uint8_t> bottomLeft(16);
    ASSERT_TRUE(Decode(TgaHeader(2, 2, 2, 24) + pixels, &bottomLeft));
    EXPECT_EQ(bottomLeft, (std::vector<uint8_t>{6, 5, 4, 255, 9, 8, 7, 255, 30, 20, 10, 255, 3, 2, 1, 255}));
    // Right to left (bit 4): the file's first pixel of a row is its last.
    std::vector<uint8_t> topRight(16);
    ASSERT_TRUE(Decode(TgaHeader(2, 2, 2, 24, 0x30) + pixels, &topRight));
    EXPECT_EQ(topRight, (std::vector<uint8_t>{3, 2, 1, 255, 30, 20, 10, 255, 9, 8, 7, 255, 6, 5, 4, 255}));

    // 8-bit grey (type 2 of 8 bits, as this reader always took it, and type
    // 3) becomes grey, grey, grey, 255.
    for (uint8_t type : {uint8_t(2), uint8_t(3)}) {
        std::vector<uint8_t> grey(8);
        ASSERT_TRUE(Decode(TgaHeader(type, 2, 1, 8) + std::vector<uint8_t>{40, 200}, &grey));
        EXPECT_EQ(grey, (std::vector<uint8_t>{40, 40, 40, 255, 200, 200, 200, 255}));
    }

    // 32 bits keep their alpha, named by the descriptor or not.
    for (uint8_t descriptor : {uint8_t(0), uint8_t(8)}) {
        std::vector<uint8_t> alpha(4);
        ASSERT_TRUE(Decode(TgaHeader(2, 1, 1, 32, descriptor) + std::vector<uint8_t>{1, 2, 3, 4}, &alpha));
        EXPECT_EQ(alpha, (std::vector<uint8_t>{3, 2, 1, 4}));
    }
}

TEST(TGALoaderTest, EveryKindIsRead)
{
    // One pixel each (two for the run-length grey), read as red, green,
    // blue, alpha; none writes a record.
    std::vector<uint8_t> withId = TgaHeader(2, 1, 1, 24) + std::vector<uint8_t>{7, 7, 1, 2, 3};
    withId[0] = 2; // two identification bytes before the pixels
    std::vector<uint8_t> origin = TgaHeader(2, 1, 1, 24) + std::vector<uint8_t>{1, 2, 3};
    origin[8] = 5; // the screen position the picture was made for
    // A colour map of two 24-bit entries (B, G, R), pixel 1.
    std::vector<uint8_t> mapped = TgaHeader(1, 1, 1, 8) + std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 1};
    mapped[1] = 1, mapped[5] = 2, mapped[7] = 24;
    std::vector<uint8_t> mappedRuns = TgaHeader(9, 2, 1, 8) + std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 0x81, 0};
    mappedRuns[1] = 1, mappedRuns[5] = 2, mappedRuns[7] = 24;
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<uint8_t> rgba;
    } cases[] = {
        {"identification field", withId, {3, 2, 1, 255}},
        {"origin", origin, {3, 2, 1, 255}},
        {"colour-mapped", mapped, {60, 50, 40, 255}},
        {"colour-mapped run-length", mappedRuns, {30, 20, 10, 255, 30, 20, 10, 255}},
        {"run-length grey", TgaHeader(11, 2, 1, 8) + std::vector<uint8_t>{0x81, 9}, {9, 9, 9, 255, 9, 9, 9, 255}},
        // 5-5-5: red 31, green 0, blue 16.
        {"16 bits", TgaHeader(2, 1, 1, 16) + std::vector<uint8_t>{0x10, 0x7C}, {255, 0, 131, 255}},
        // A packet running past the picture is cut at its end.
        {"run past the picture", TgaHeader(10, 2, 1, 24) + std::vector<uint8_t>{0x82, 1, 2, 3},
         {3, 2, 1, 255, 3, 2, 1, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::vector<uint8_t> pixels(c.rgba.size(), 0xEE);
        ASSERT_TRUE(Decode(c.file, &pixels));
        EXPECT_EQ(pixels, c.rgba);
        EXPECT_TRUE(log.Records().empty());
    }
}

TEST(TGALoaderTest, CallerPitchIsHonouredAndTooSmallAPitchRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        uint8_t firstRow[4], secondRow[4];
    };
    const Case cases[] = {
        {"uncompressed", TgaHeader(2, 1, 2, 24) + std::vector<uint8_t>{1, 2, 3, 4, 5, 6}, {6, 5, 4, 255}, {3, 2, 1, 255}},
        {"run-length", TgaHeader(10, 1, 2, 24) + std::vector<uint8_t>{1, 1, 2, 3, 4, 5, 6}, {6, 5, 4, 255}, {3, 2, 1, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pixels(2 * 12, 0xEE); // rows of 12 bytes
        ASSERT_TRUE(Decode(c.file, &pixels, 12));
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), std::vector<uint8_t>(c.firstRow, c.firstRow + 4));
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 12, pixels.begin() + 16),
                  std::vector<uint8_t>(c.secondRow, c.secondRow + 4));
        // The bytes past each row's pixels stay untouched.
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 4, pixels.begin() + 12), std::vector<uint8_t>(8, 0xEE));
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 16, pixels.end()), std::vector<uint8_t>(8, 0xEE));

        std::vector<uint8_t> small(8);
        EXPECT_FALSE(Decode(c.file, &small, 2));
    }
}

TEST(TGALoaderTest, RunLengthPacketsFromTheBottomLeft)
{
    // 3 x 2, 32 bits: a run of two, then four literals.
    const auto file = TgaHeader(10, 3, 2, 32) +
                      std::vector<uint8_t>{0x81, 1, 2, 3, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    std::vector<uint8_t> pixels(24);
    ASSERT_TRUE(Decode(file, &pixels));
    // File row 0 (run, run, first literal) becomes the last row.
    const std::vector<uint8_t> expected = {11, 10, 9, 12, 15, 14, 13, 16, 19, 18, 17, 20,
                                           3, 2, 1, 4, 3, 2, 1, 4, 7, 6, 5, 8};
    EXPECT_EQ(pixels, expected);
}

} // namespace
