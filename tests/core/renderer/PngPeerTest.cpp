// The PNG loader against ImageMagick: files that ImageMagick writes in every
// colour type and depth, interlaced or not, with palettes and transparency,
// must decode to the pixels of ImageMagick's own decode of the same file.

#include "core/renderer/PNGLoader.h"
#include "core/system/Stream.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::Core;

namespace {

// One file to make and compare. Type, depth and interlacing are requests to ImageMagick, and the
// test checks in the written header that they were met.
struct PngCase {
    const char* name;
    const char* source; // ImageMagick arguments making the picture
    int colourType;
    int bitDepth;
    bool interlaced;
};

// At 37 x 23 rows of small depths end inside a byte: 37 one-bit samples take 5 bytes with 3 bits
// unused. The size also gives the interlace passes uneven dimensions.
const char* const kColour = "-size 37x23 -seed 7 plasma:";
const char* const kGrey = "-size 37x23 -seed 7 plasma: -colorspace gray";
// The parentheses are escaped for the shell. The gradient is turned by 90 degrees and stretched
// back to 37 x 23, so the alpha changes along each row rather than from row to row.
const char* const kAlpha = "-size 37x23 -seed 7 plasma: \\( -size 37x23 gradient: -rotate 90 -resize 37x23! \\) "
                           "-alpha off -compose CopyOpacity -composite";
const char* const kGreyAlpha = "-size 37x23 -seed 7 plasma: -colorspace gray \\( -size 37x23 gradient: \\) "
                               "-alpha off -compose CopyOpacity -composite";

// The colour counts force the palette depths: 3 colours need 2 bits and 11 need 4. The 3 x 5
// picture covers an empty interlace pass, since the second Adam7 pass starts at column 4 and the
// picture has just columns 0 to 2.
const PngCase kPngCases[] = {
    {"grey1", "-size 37x23 pattern:checkerboard -colorspace gray", 0, 1, false},
    {"grey2", kGrey, 0, 2, false},
    {"grey4", kGrey, 0, 4, false},
    {"grey8", kGrey, 0, 8, false},
    {"grey16", kGrey, 0, 16, false},
    {"rgb8", kColour, 2, 8, false},
    {"rgb16", kColour, 2, 16, false},
    {"palette1", "-size 37x23 -seed 7 plasma: +dither -colors 2 -type palette", 3, 1, false},
    {"palette2", "-size 37x23 -seed 7 plasma: +dither -colors 3 -type palette", 3, 2, false},
    {"palette4", "-size 37x23 -seed 7 plasma: +dither -colors 11 -type palette", 3, 4, false},
    {"palette8", "-size 37x23 -seed 7 plasma: -colors 200", 3, 8, false},
    {"paletteAlpha", "-size 37x23 -seed 7 plasma: \\( -size 37x23 gradient: \\) -alpha off -compose CopyOpacity "
                     "-composite -colors 5", 3, 8, false},
    {"greyAlpha8", kGreyAlpha, 4, 8, false},
    {"greyAlpha16", kGreyAlpha, 4, 16, false},
    {"rgba8", kAlpha, 6, 8, false},
    {"rgba16", kAlpha, 6, 16, false},
    {"grey1Interlaced", "-size 37x23 pattern:checkerboard -colorspace gray", 0, 1, true},
    {"grey4Interlaced", kGrey, 0, 4, true},
    {"rgb16Interlaced", kColour, 2, 16, true},
    {"palette4Interlaced", "-size 37x23 -seed 7 plasma: +dither -colors 11 -type palette", 3, 4, true},
    {"rgba8Interlaced", kAlpha, 6, 8, true},
    {"greyAlpha16Interlaced", kGreyAlpha, 4, 16, true},
    {"tinyInterlaced", "-size 3x5 -seed 7 plasma:", 2, 8, true},
};

// Binary content survives the detour through a string because std::string keeps zero bytes. The
// path must not contain a single quote, as it is wrapped in them.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::string text = TessTest::Capture("cat '" + path + "'");
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Our picture as 16-bit RGBA, the form ImageMagick writes.
std::vector<uint16_t> AsRgba16(const PngImage& image)
{
    std::vector<uint16_t> out;
    const uint32_t bytes = image.m_bitsPerPixel / 8;
    // Rows are taken to follow each other without padding, so one running index reaches each
    // pixel.
    for (uint32_t i = 0; i < image.m_width * image.m_height; ++i) {
        const uint8_t* p = image.m_pixels + i * bytes;
        // Reads the 16-bit sample of channel k, low byte first, which is the order the loader
        // stores.
        auto wide = [&](int k) { return uint16_t(p[2 * k] | (p[2 * k + 1] << 8)); };
        uint16_t r, g, b, a = 65535;
        // Depth and channel count are joined into one key because the depth alone is ambiguous: 32
        // bits are either two 16-bit channels (322) or four 8-bit ones (324). Multiplying by 257
        // repeats the byte, so 0x80 becomes 0x8080 and 255 becomes 65535.
        switch (image.m_bitsPerPixel * 10 + image.m_channelCount) {
        case 81: r = g = b = uint16_t(p[0] * 257); break;
        case 161: r = g = b = wide(0); break;
        case 162: r = g = b = uint16_t(p[0] * 257); a = uint16_t(p[1] * 257); break;
        case 322: r = g = b = wide(0); a = wide(1); break;
        case 324: r = uint16_t(p[0] * 257); g = uint16_t(p[1] * 257); b = uint16_t(p[2] * 257); a = uint16_t(p[3] * 257); break;
        case 644: r = wide(0); g = wide(1); b = wide(2); a = wide(3); break;
        // An unknown layout gives an empty result, which the test then reports as a size mismatch.
        default: return {};
        }
        out.insert(out.end(), {r, g, b, a});
    }
    return out;
}

class PngPeerTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngPeerTest, DecodesLikeImageMagick)
{
    const PngCase& c = GetParam();
    TessTest::TempFolder folder;
    const std::string png = folder.Disk("in.png");
    // Palette files of a small depth come only through PNG8 without a colour-type request.
    const bool palette = c.colourType == 3 && c.bitDepth < 8;
    const std::string command = std::string("convert ") + c.source +
                                (palette ? "" : " -define png:color-type=" + std::to_string(c.colourType)) +
                                " -define png:bit-depth=" + std::to_string(c.bitDepth) +
                                (c.interlaced ? " -interlace PNG" : "") + (palette ? " PNG8:'" : " '") + png + "'";
    ASSERT_EQ(TessTest::RunCommand(command), 0) << command;
    std::vector<uint8_t> file = ReadFile(png);
    // IHDR is the first chunk, so its fields have fixed offsets: 8 signature bytes, 4 of length, 4
    // of type and 8 of size put the depth at 24, the colour type at 25 and the interlace method at
    // 28.
    ASSERT_GT(file.size(), 29u);
    // The writer kept the type, depth and interlace asked for.
    ASSERT_EQ(file[25], c.colourType) << c.name;
    ASSERT_EQ(file[24], c.bitDepth) << c.name;
    ASSERT_EQ(file[28] != 0, c.interlaced) << c.name;

    const std::string raw = TessTest::Capture("convert '" + png + "' -depth 16 -endian MSB rgba:-");
    // Four samples of two bytes per pixel: a 37 x 23 picture gives 6808 bytes and so 3404 values.
    std::vector<uint16_t> expected(raw.size() / 2);
    // MSB was requested, so the first byte is the high one. The casts stop a signed char from
    // spreading its sign into the other byte.
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = uint16_t((uint8_t(raw[2 * i]) << 8) | uint8_t(raw[2 * i + 1]));

    MemStream stream;
    uint8_t* block = new uint8_t[file.size()];
    std::memcpy(block, file.data(), file.size());
    stream.Open(block, file.size(), true);
    PngImage image;
    ASSERT_TRUE(image.Load(stream, nullptr, 0));
    EXPECT_EQ(image.m_width * image.m_height * 4, expected.size());
    const std::vector<uint16_t> ours = AsRgba16(image);
    // Must stop the test on a mismatch, because the loop below indexes both vectors by the length
    // of ours.
    ASSERT_EQ(ours.size(), expected.size());
    size_t differences = 0;
    // PNG is lossless, so no tolerance is given. Counting the differences yields one figure per
    // case instead of a failure for each sample.
    for (size_t i = 0; i < ours.size(); ++i) differences += ours[i] != expected[i];
    EXPECT_EQ(differences, 0u) << c.name;
}

// Case names end up in the test names and must be unique, made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AllTypes, PngPeerTest, ::testing::ValuesIn(kPngCases),
                         [](const ::testing::TestParamInfo<PngCase>& c) { return std::string(c.param.name); });

} // namespace
