// Pixel modes, the narrowing steps and run conversion between modes.
#include "sdk/c4dfile/PixelConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;

namespace {

using bmBytes = std::vector<uint8_t>;

bmBytes bmU8(std::initializer_list<int> values)
{
    bmBytes out;
    for (int v : values) out.push_back(uint8_t(v));
    return out;
}

// The words are copied in the machine's own byte order, which is how the conversions read and
// write 16-bit channels. An expected value can then be compared byte by byte with the converted
// pixels.
bmBytes bmU16(std::initializer_list<int> values)
{
    bmBytes out;
    for (int v : values) {
        const uint16_t w = uint16_t(v);
        const size_t at = out.size();
        out.resize(at + 2);
        std::memcpy(out.data() + at, &w, 2);
    }
    return out;
}

bmBytes bmF32(std::initializer_list<float> values)
{
    bmBytes out;
    for (float v : values) {
        const size_t at = out.size();
        out.resize(at + 4);
        std::memcpy(out.data() + at, &v, 4);
    }
    return out;
}

// Float results are compared bit for bit, so the order of operations matters: each channel is
// divided by 255 first, then the three are added from the left, then divided by 3. Adding the
// integers first could change the last bit.
float bmMean8(int r, int g, int b) { return ((float(r) / 255.0f + float(g) / 255.0f) + float(b) / 255.0f) / 3.0f; }

// One pixel before and after a conversion, as raw bytes. Alpha comes before the colours. In the
// mode numbers used here, 2 is grey, 3 alpha grey, 4 RGB and 5 alpha RGB; adding 16 gives the
// 16-bit form and adding 32 the float form, so RGB is 4, 20 or 36.
struct bmConversionCase {
    const char* what;
    bmBytes source;
    PixelMode sourceMode;
    PixelMode targetMode;
    // The position in the dither matrix; -1 in both turns dithering off.
    int32_t row, column;
    bmBytes expected;
};

} // namespace

// Unknown modes have size 0 in both respects. 0x104 is among them although its low byte is the
// valid mode 4, so a mode has to be compared as a whole and not cut down to eight bits.
TEST(BitmapPixelModes, SizesOfEveryMode)
{
    // mode -> pixel size, channel size
    const struct {
        PixelMode mode;
        int32_t pixel, channel;
    } cases[] = {
            {1, 0, 0},  {2, 1, 1},  {3, 2, 1},  {4, 3, 1},  {5, 4, 1},  {6, 4, 1},   {7, 5, 1},
            {8, 1, 1},  {9, 2, 1},  {17, 0, 0}, {18, 2, 2}, {19, 4, 2}, {20, 6, 2},  {21, 8, 2},
            {22, 0, 0}, {24, 2, 2}, {33, 0, 0}, {34, 4, 4}, {35, 8, 4}, {36, 12, 4}, {37, 16, 4},
            {38, 0, 0}, {40, 4, 4}, {48, 0, 0}, {52, 0, 0}, {0, 0, 0},  {-4, 0, 0},  {0x104, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PixelSize(c.mode), c.pixel) << "mode " << c.mode;
        EXPECT_EQ(ChannelSize(c.mode), c.channel) << "mode " << c.mode;
    }
}

TEST(BitmapPixelModes, DitherTableIsTheOrderedMatrixWithoutZero)
{
    // Every 64th from 1 to 63 once, 1/64 twice (at row 0 column 0 and row 4
    // column 4), 0 never.
    std::vector<int> sixtyFourths;
    // Adding 0.5 before the cast rounds to the nearest 64th, so a tiny float error cannot drop an
    // entry to the next lower number.
    for (float t : DitherThresholds) sixtyFourths.push_back(int(t * 64.0f + 0.5f));
    EXPECT_EQ(sixtyFourths[0], 1);
    EXPECT_EQ(sixtyFourths[4 * 8 + 4], 1);
    EXPECT_EQ(sixtyFourths[7 * 8 + 0], 63);
    // The index is row * 8 + column, so this entry is row 2, column 3: 36/64, the threshold used
    // by the undithered-looking 2700 cases below.
    EXPECT_EQ(sixtyFourths[2 * 8 + 3], 36);
    std::sort(sixtyFourths.begin(), sixtyFourths.end());
    // The extra 1 in front stands for the second 1/64, which makes the expected list 64 entries
    // long: 1, 1, 2 and so on up to 63.
    std::vector<int> expected = {1};
    for (int i = 1; i < 64; ++i) expected.push_back(i);
    EXPECT_EQ(sixtyFourths, expected);
}

TEST(BitmapPixelModes, DitheredReductionAveragesToTheExactValue)
{
    // Over the 64 positions of the matrix a dithered value comes out c or c+1,
    // with the mean within one 64th of the exact value.
    for (int v = 0; v <= 65535; v += 97) {
        // 257 is 65535 / 255, the factor between the two ranges. For 2700 the exact value is
        // 10.506, so a single position may give 10 or 11.
        const float exact = float(v) / 257.0f;
        int sum = 0;
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                uint8_t out = 0;
                Reduce16To8(uint16_t(v), &out, row, column);
                ASSERT_TRUE(out == int(exact) || out == int(exact) + 1) << v;
                sum += out;
            }
        }
        // The ends of the range are never raised.
        if (int(exact) == 0 || int(exact) == 255) EXPECT_EQ(sum, 64 * int(exact)) << v;
        else EXPECT_NEAR(sum / 64.0f, exact, 1.0f / 64.0f + 1e-4f) << v;
    }
    for (float x = 0.0f; x <= 1.0f; x += 1.0f / 997.0f) {
        int sum = 0;
        for (int i = 0; i < 64; ++i) {
            uint8_t out = 0;
            // i / 8 and i % 8 visit the 64 matrix positions row by row.
            ReduceFloatTo8(x, &out, i / 8, i % 8);
            sum += out;
        }
        // The float path scales by 255.001 and is capped at 255. Unlike the 16-bit path it may
        // raise values below 1: 1/997 scales to about 0.256 and has to average close to that, not
        // 0.
        EXPECT_NEAR(sum / 64.0f, std::min(x * 255.001f, 255.0f), 1.0f / 64.0f + 1e-3f) << x;
    }
}

TEST(BitmapPixelModes, NarrowingSteps)
{
    // 0.5 scales to 127.5005. A fraction above the threshold rounds up and one below it is cut
    // off: 1/64 at row 0, column 0 gives 128, while 48/64 at row 1, column 0 gives 127. Without
    // dithering the fraction is dropped.
    const struct {
        const char* what;
        float value;
        int32_t row, column;
        int expected;
    } toEight[] = {
            {"1.0", 1.0f, -1, -1, 255},
            {"1.5 clamps", 1.5f, -1, -1, 255},
            {"-0.2 clamps", -0.2f, -1, -1, 0},
            {"0 never dithers up", 0.0f, 0, 0, 0},
            {"0.5 at x 0 y 0 (1/64)", 0.5f, 0, 0, 128},
            {"0.5 at x 0 y 1 (48/64)", 0.5f, 1, 0, 127},
            {"0.5 without dithering", 0.5f, -1, -1, 127},
            {"huge", 3.0e9f, 3, 3, 255},
            {"hugely negative", -3.0e9f, 3, 3, 0},
            {"column taken mod 8", 0.5f, 1, 8, 127},
    };
    for (const auto& c : toEight) {
        // 77 is not among the expected results, so a call that writes nothing is noticed.
        uint8_t out = 77;
        ReduceFloatTo8(c.value, &out, c.row, c.column);
        EXPECT_EQ(out, c.expected) << c.what;
    }
    // 2700 / 257 leaves a fraction of 0.506, which beats 1/64 and gives 11 but stays below 36/64
    // and gives 10. 256 is almost one step and still gives 0, because the lowest output value is
    // never raised.
    const struct {
        int value;
        int32_t row, column;
        int expected;
    } sixteenToEight[] = {
            {65535, -1, -1, 255}, {65535, 0, 0, 255}, {2700, -1, -1, 10},
            {2700, 0, 0, 11},     {2700, 2, 3, 10},   {256, 0, 0, 0},
    };
    for (const auto& c : sixteenToEight) {
        uint8_t out = 77;
        Reduce16To8(uint16_t(c.value), &out, c.row, c.column);
        EXPECT_EQ(out, c.expected) << c.value << " at " << c.row << "," << c.column;
    }
    // 0.5 * 65535 is 32767.5 and is cut to 32767. 1.0e12 would not fit an integer, so the clamp
    // must come before the conversion.
    const struct {
        float value;
        int expected;
    } floatToSixteen[] = {{0.5f, 32767}, {1.0f, 65535}, {2.0f, 65535}, {-1.0f, 0}, {1.0e12f, 65535}};
    for (const auto& c : floatToSixteen) {
        uint16_t out = 7;
        ReduceFloatTo16(c.value, &out);
        EXPECT_EQ(out, c.expected) << c.value;
    }
}

TEST(BitmapPixelModes, ConversionTable)
{
    // The mean of 10, 20 and 40 is 23.33, cut to 23; in 16 bits it is 70 * 257 / 3, cut to 5996.
    // Alpha scales the colours when the target is RGB without alpha, but not when it is grey,
    // where 255, 0 and 255 simply average to 170. The 32639 is 127 * 257, the premultiplied 8-bit
    // value widened afterwards.
    const bmConversionCase cases[] = {
            {"RGB to grey is the plain mean", bmU8({10, 20, 40}), 4, 2, -1, -1, bmU8({23})},
            {"RGB to 16-bit grey", bmU8({10, 20, 40}), 4, 18, -1, -1, bmU16({5996})},
            {"RGB to float grey", bmU8({10, 20, 40}), 4, 34, -1, -1, bmF32({bmMean8(10, 20, 40)})},
            {"alpha RGB to RGB premultiplies", bmU8({128, 255, 0, 255}), 5, 4, -1, -1, bmU8({127, 0, 127})},
            {"alpha RGB to grey does not", bmU8({128, 255, 0, 255}), 5, 2, -1, -1, bmU8({170})},
            {"alpha RGB to 16-bit RGB", bmU8({128, 255, 0, 255}), 5, 20, -1, -1, bmU16({32639, 0, 32639})},
            {"16-bit alpha RGB to RGB", bmU16({32768, 65535, 0, 65535}), 21, 4, -1, -1, bmU8({127, 0, 127})},
            {"float alpha RGB to float RGB", bmF32({0.5f, 1.0f, 0.25f, 0.0f}), 37, 36, -1, -1,
             bmF32({0.5f, 0.125f, 0.0f})},
            {"RGB to mask is full", bmU8({1, 2, 3}), 4, 8, -1, -1, bmU8({255})},
            {"alpha grey to mask is the alpha", bmU8({77, 200}), 3, 8, -1, -1, bmU8({77})},
            {"alpha RGB to mask is the alpha", bmU8({77, 1, 2, 3}), 5, 8, -1, -1, bmU8({77})},
            {"alpha to alpha grey", bmU8({77}), 1, 3, -1, -1, bmU8({77, 255})},
            {"alpha to RGB", bmU8({77}), 1, 4, -1, -1, bmU8({77, 77, 77})},
            {"alpha to alpha RGB", bmU8({77}), 1, 5, -1, -1, bmU8({77, 255, 255, 255})},
            {"grey to alpha grey", bmU8({77}), 2, 3, -1, -1, bmU8({255, 77})},
            {"grey to alpha RGB", bmU8({77}), 2, 5, -1, -1, bmU8({255, 77, 77, 77})},
            {"alpha grey to RGB", bmU8({9, 77}), 3, 4, -1, -1, bmU8({77, 77, 77})},
            {"RGB to alpha grey", bmU8({10, 20, 40}), 4, 3, -1, -1, bmU8({255, 23})},
            {"grey to 16-bit alpha grey", bmU8({1}), 2, 19, -1, -1, bmU16({65535, 257})},
            {"grey to float alpha RGB", bmU8({255}), 2, 37, -1, -1, bmF32({1.0f, 1.0f, 1.0f, 1.0f})},
            {"16-bit grey to 8 bits", bmU16({2700}), 18, 2, -1, -1, bmU8({10})},
            {"16-bit grey dithered at x 0 y 0", bmU16({2700}), 18, 2, 0, 0, bmU8({11})},
            {"16-bit grey dithered at x 3 y 2", bmU16({2700}), 18, 2, 2, 3, bmU8({10})},
            {"16-bit mean", bmU16({1, 2, 4}), 20, 18, -1, -1, bmU16({2})},
            {"16-bit to float", bmU16({65535}), 18, 34, -1, -1, bmF32({1.0f})},
            {"float grey dithered at x 0 y 0", bmF32({0.5f}), 34, 2, 0, 0, bmU8({128})},
            {"float grey dithered at x 0 y 1", bmF32({0.5f}), 34, 2, 1, 0, bmU8({127})},
            {"float mean of reduced values", bmF32({1.0f, 0.0f, 0.5f}), 36, 2, -1, -1, bmU8({127})},
            {"float to 16-bit", bmF32({0.5f, 2.0f, -1.0f}), 36, 20, -1, -1, bmU16({32767, 65535, 0})},
            {"float mean", bmF32({0.25f, 0.5f, 0.75f}), 36, 34, -1, -1, bmF32({0.5f})},
            // Each output byte dithers with its own column: red x+1, green
            // x+2, blue x+3 behind the full alpha byte.
            {"16-bit RGB to alpha RGB dithered", bmU16({2700, 2700, 2700}), 20, 5, 0, 0, bmU8({255, 11, 11, 10})},
            // The mean reduces red, green and blue with columns x, x+1, x+2.
            {"16-bit RGB to grey dithered at x 1", bmU16({2700, 2700, 2700}), 20, 2, 0, 1, bmU8({10})},
            // Alpha with column x, the mean with x, x+1, x+2.
            {"16-bit alpha RGB to alpha grey dithered", bmU16({2700, 2700, 2700, 2700}), 21, 3, 0, 1, bmU8({11, 10})},
            {"8-bit targets of an 8-bit source ignore dithering", bmU8({10, 20, 40}), 4, 2, 0, 0, bmU8({23})},
    };
    for (const auto& c : cases) {
        bmBytes target(c.expected.size(), 0xAB);
        const int32_t sourceSize = int32_t(c.source.size());
        const int32_t targetSize = int32_t(c.expected.size());
        // One pixel is converted, so the two sizes, which are steps between pixels, move nothing
        // here. The target is exactly as long as the expected bytes.
        ASSERT_EQ(ConvertPixels(1, c.source.data(), sourceSize, c.sourceMode, target.data(), targetSize, c.targetMode,
                                c.row, c.column),
                  1)
                << c.what;
        EXPECT_EQ(target, c.expected) << c.what;
    }
}

TEST(BitmapPixelModes, UnsupportedPairsWriteNothing)
{
    // Support is not symmetric: 4 to 1 is refused here, while 1 to 4 is a valid row of the
    // conversion table. Either side being unknown is enough for a refusal.
    const struct {
        PixelMode source, target;
    } cases[] = {
            {4, 1},  {4, 6},  {4, 7}, {4, 9}, {6, 4},  {7, 4},  {8, 4},  {9, 4},
            {52, 4}, {4, 52}, {0, 4}, {4, 0}, {22, 2}, {2, 38}, {-1, 4}, {4, 0x104},
    };
    // 64 bytes hold four pixels of 16 bytes, the largest pixel size of any mode tested above.
    const bmBytes source(64, 100);
    for (const auto& c : cases) {
        bmBytes target(64, 0xAB);
        EXPECT_EQ(ConvertPixels(4, source.data(), 16, c.source, target.data(), 16, c.target, -1, -1), 0)
                << c.source << " -> " << c.target;
        // A return of 0 must leave the target as it was, so the pair has to be checked before the
        // first pixel is written.
        EXPECT_EQ(target, bmBytes(64, 0xAB)) << c.source << " -> " << c.target;
    }
}

TEST(BitmapPixelModes, StepsMayInterleaveOrRepeat)
{
    // A step of 0 repeats one source pixel; a wider step reads interleaved
    // storage and leaves the bytes between target pixels alone.
    const bmBytes one = bmU8({10, 20, 40});
    bmBytes target(9, 0);
    // The arguments after the pointers are byte steps, not buffer sizes: 0 stays on the one source
    // pixel while the target moves on by 3.
    ASSERT_EQ(ConvertPixels(3, one.data(), 0, 4, target.data(), 3, 4, -1, -1), 1);
    EXPECT_EQ(target, bmU8({10, 20, 40, 10, 20, 40, 10, 20, 40}));

    const bmBytes interleaved = bmU8({1, 99, 99, 2, 99, 99, 3, 99, 99});
    bmBytes spread(6, 0xAB);
    // Reads offsets 0, 3 and 6 and writes offsets 0, 2 and 4, so the bytes at 1, 3 and 5 keep
    // their 0xAB.
    ASSERT_EQ(ConvertPixels(3, interleaved.data(), 3, 2, spread.data(), 2, 2, -1, -1), 1);
    EXPECT_EQ(spread, bmU8({1, 0xAB, 2, 0xAB, 3, 0xAB}));
}

TEST(BitmapPixelModes, EightBitValuesSurviveEveryWideningAndBack)
{
    for (int v = 0; v < 256; ++v) {
        const bmBytes grey = bmU8({v});
        // Large enough for either form: two bytes for the 16-bit grey, four for the float.
        uint8_t wide[4];
        uint8_t back = 0;
        ASSERT_EQ(ConvertPixels(1, grey.data(), 1, 2, wide, 2, 18, -1, -1), 1);
        // Widening multiplies by 257 and narrowing divides by it, so 77 goes through 19789 and
        // returns unchanged.
        ASSERT_EQ(ConvertPixels(1, wide, 2, 18, &back, 1, 2, -1, -1), 1);
        EXPECT_EQ(back, v) << "through 16 bits";
        ASSERT_EQ(ConvertPixels(1, grey.data(), 1, 2, wide, 4, 34, -1, -1), 1);
        // Narrowing cuts off the fraction, so a float that came out slightly too small would lose
        // a whole step. The scale of 255.001 leaves enough room above each value to prevent that.
        ASSERT_EQ(ConvertPixels(1, wide, 4, 34, &back, 1, 2, -1, -1), 1);
        EXPECT_EQ(back, v) << "through float";
    }
}
