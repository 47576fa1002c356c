// The Radiance reader on files made by hand: header lines, row and column
// order, both scanline forms, the conversion of RGBE pixels, half floats,
// cube crosses and the malformed files it refuses.
#include "ImageReaderTestSupport.h"

#include "d3d11/RadianceHdr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TessTest;
using Tessarine::D3D11::DecodeRadianceHdr;
using Tessarine::D3D11::DetectCubeCross;
using Tessarine::D3D11::FloatToHalf;
using Tessarine::D3D11::RadianceImage;

namespace {

bool Decode(const std::vector<uint8_t>& file, RadianceImage& image)
{
    ByteStream stream(file);
    return DecodeRadianceHdr(*stream, image);
}

// Flat pixels: 2 x 2 with distinct red values 10, 20, 30, 40 (exponent 136:
// value c + 0.5).
const std::vector<uint8_t> kFourFlatPixels = {10, 0, 0, 136, 20, 0, 0, 136, 30, 0, 0, 136, 40, 0, 0, 136};

TEST(RadianceHdrTest, RowAndColumnOrderFollowTheResolutionLine)
{
    struct Case {
        const char* resolution;
        float reds[4]; // rows top first
    };
    // The reds stand in the file as 10, 20, 30, 40. For +Y and -X the first row lands at the
    // bottom and is filled from the right, giving 20, 10 below and 40, 30 above.
    const Case cases[] = {
        {"-Y 2 +X 2", {10.5f, 20.5f, 30.5f, 40.5f}},
        {"+Y 2 +X 2", {30.5f, 40.5f, 10.5f, 20.5f}},
        {"-Y 2 -X 2", {20.5f, 10.5f, 40.5f, 30.5f}},
        {"+Y\t2\t-X  2", {40.5f, 30.5f, 20.5f, 10.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        RadianceImage image;
        ASSERT_TRUE(Decode(HdrHeader(c.resolution) + kFourFlatPixels, image));
        ASSERT_EQ(image.m_width, 2u);
        ASSERT_EQ(image.m_height, 2u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(image.m_pixels[i * 3], c.reds[i]);
    }
}

TEST(RadianceHdrTest, HeaderLinesBeforeTheFormatAndTheResolution)
{
    RadianceImage image;
    // RGBE magic, comment lines, CR LF line ends.
    const auto file = Text("#?RGBE\r\n# made by hand\r\nEXPOSURE=1.0\r\nFORMAT=32-bit_rle_rgbe\r\n\r\n-Y 1 +X 1\r\n") +
                      std::vector<uint8_t>{128, 64, 0, 129};
    ASSERT_TRUE(Decode(file, image));
    // (128.5, 64.5, 0.5) * 2^-7.
    EXPECT_FLOAT_EQ(image.m_pixels[0], 128.5f / 128.0f);
    EXPECT_FLOAT_EQ(image.m_pixels[1], 64.5f / 128.0f);
    // The half is added before scaling, so a zero byte still gives 0.5 / 128 and not 0.
    EXPECT_FLOAT_EQ(image.m_pixels[2], 0.5f / 128.0f);

    // Exponent 0 is black.
    ASSERT_TRUE(Decode(HdrHeader("-Y 1 +X 1") + std::vector<uint8_t>{200, 200, 200, 0}, image));
    // The image is reused and held about 1.004 here, so 0 also shows that it was overwritten.
    // Without a rule for exponent 0 the result would be tiny but not zero.
    EXPECT_EQ(image.m_pixels[0], 0.0f);
}

// In the newer form a scanline opens with 2, 2 and the width in two bytes, high byte first, then
// holds each channel in turn. A count above 128 repeats the next byte count - 128 times; a smaller
// count is followed by that many literal bytes.
TEST(RadianceHdrTest, RunLengthScanlinesAndFlatRepeats)
{
    // 8 x 1 in the newer form: red a run of 8 x 50, green literals 0..7,
    // blue a run of 3 then 5 literals, exponent a run of 8 x 136.
    std::vector<uint8_t> scanline = {2, 2, 0, 8, 128 + 8, 50, 8, 0, 1, 2, 3, 4, 5, 6, 7, 128 + 3, 9, 5, 1, 2, 3, 4, 5,
                                     0, 128 + 8, 136};
    RadianceImage image;
    ASSERT_TRUE(Decode(HdrHeader("-Y 1 +X 8") + scanline, image));
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(image.m_pixels[x * 3], 50.5f);
        EXPECT_EQ(image.m_pixels[x * 3 + 1], float(x) + 0.5f);
        // Columns 0 to 2 come from the run of 9; column 3 holds the first literal, 1, hence x - 2.
        EXPECT_EQ(image.m_pixels[x * 3 + 2], x < 3 ? 9.5f : float(x - 2) + 0.5f);
    }
    // Flat: a pixel repeated three times, also across into the next row.
    const auto flat = HdrHeader("-Y 2 +X 2") + std::vector<uint8_t>{7, 0, 0, 136, 1, 1, 1, 1, 1, 1, 1, 2};
    ASSERT_TRUE(Decode(flat, image));
    // The pixel and a repeat of 1 fill the first row. The repeat of 2 then opens the second row
    // and copies the last pixel of the row before.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(image.m_pixels[i * 3], 7.5f);
}

TEST(RadianceHdrTest, MalformedFilesAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    const std::vector<uint8_t> one = {1, 2, 3, 136};
    // A repeat or run has to end within its row: 128 + 9 asks for 9 pixels where 8 fit. The huge
    // size has 10^10 pixels, more than 32 bits can count, and 16000 x 16000 asks for 256 million
    // pixels from 4 bytes.
    const Case cases[] = {
        {"empty", {}},
        {"bad magic", Text("#!RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n") + one},
        {"bad magic word", Text("#?RADIATION\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n") + one},
        {"no format line", Text("#?RADIANCE\n\n-Y 1 +X 1\n") + one},
        {"other format", Text("#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n") + one},
        {"no X", HdrHeader("-Y 1 +Z 1") + one},
        {"zero width", HdrHeader("-Y 1 +X 0") + one},
        {"negative height", HdrHeader("-Y -3 +X 1") + one},
        {"huge size", HdrHeader("-Y 100000 +X 100000") + one},
        {"size the data cannot hold", HdrHeader("-Y 16000 +X 16000") + one},
        {"long header line", Text("#?RADIANCE\n# " + std::string(1100, 'x') + "\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n") + one},
        {"short pixel", HdrHeader("-Y 1 +X 2") + std::vector<uint8_t>{1, 2, 3, 136, 4, 5}},
        {"repeat before any pixel", HdrHeader("-Y 1 +X 2") + std::vector<uint8_t>{1, 1, 1, 2, 0, 0, 0, 0}},
        {"repeat past the row", HdrHeader("-Y 2 +X 2") + std::vector<uint8_t>{5, 0, 0, 136, 1, 1, 1, 2, 0, 0, 0, 0}},
        {"run past the row", HdrHeader("-Y 1 +X 8") + std::vector<uint8_t>{2, 2, 0, 8, 128 + 9, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"literals past the row",
         HdrHeader("-Y 1 +X 8") + std::vector<uint8_t>{2, 2, 0, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0}},
        {"scanline ends early", HdrHeader("-Y 1 +X 8") + std::vector<uint8_t>{2, 2, 0, 8, 128 + 8, 1, 128 + 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadianceImage image;
        EXPECT_FALSE(Decode(c.file, image));
    }
}

TEST(RadianceHdrTest, FloatToHalfTruncates)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        uint16_t half;
    };
    // Bits below the half's 10 fraction bits are dropped: just above 1 the step is 2^-10, so 1 +
    // 2^-11 becomes 1. Denormals count units of 2^-24, so 1.5 * 2^-16 is 384 units, 0x0180, while
    // 2^-25 falls to zero.
    const Case cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF}, // truncated, not rounded up
        {70000.0f, 0x7C00},
        {inf, 0x7C00},
        {-inf, 0xFC00},
        {std::ldexp(1.0f, -14), 0x0400},      // smallest normal
        {std::ldexp(1.0f, -15), 0x0200},      // denormals
        {std::ldexp(1.5f, -16), 0x0180},
        {std::ldexp(1.0f, -23), 0x0002},
        {std::ldexp(1.0f, -24), 0x0001},
        {-std::ldexp(1.7f, -24), 0x8001},
        {std::ldexp(1.0f, -25), 0x0000},
        {-std::numeric_limits<float>::denorm_min(), 0x8000},
        {1.0f + std::ldexp(1.0f, -11), 0x3C00}, // below the last half bit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FloatToHalf(c.value), c.half);
    }
    // A NaN must keep a nonzero fraction, or it would read as infinity, 0x7C00. The sign is
    // carried over.
    EXPECT_EQ(FloatToHalf(std::numeric_limits<float>::quiet_NaN()), 0x7C01);
    EXPECT_EQ(FloatToHalf(-std::numeric_limits<float>::quiet_NaN()), 0xFC01);
}

TEST(RadianceHdrTest, CubeCrossShapes)
{
    struct Case {
        uint32_t width, height;
        int kind;
    };
    // Kind 2 is an upright 3:4 cross, 1 a lying 4:3 cross and 0 neither. 600 x 800 has the 3:4
    // shape but faces of 200, whereas the accepted sizes have faces of 256, 32 and 1, powers of
    // two.
    const Case cases[] = {
        {768, 1024, 2}, {1024, 768, 1}, {96, 128, 2}, {3, 4, 2}, {4, 3, 1},
        {768, 768, 0}, {1024, 1024, 0}, {600, 800, 0}, {768, 1023, 0}, {2, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(DetectCubeCross(c.width, c.height), c.kind);
    }
}

} // namespace
