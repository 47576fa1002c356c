// The baseline decoder against libjpeg-turbo: files that cjpeg writes with
// several chroma subsamplings, restart markers and grey output decode to
// djpeg's pixels within the small differences that another inverse DCT and
// another chroma upsampling give, and no further from the source picture.

#include "core/renderer/BaselineJPEGDecoder.h"
#include "core/renderer/JPEGFile.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::Core;

namespace {

// One encode-and-compare case. The size is that of the source picture, and both tolerances bound
// the distance from djpeg's samples, not from the source.
struct JpegCase {
    const char* name;
    // Goes unquoted into the cjpeg command line after -baseline, so one string can carry several
    // switches.
    const char* options;
    int width, height;
    bool grey;
    double meanTolerance; // mean absolute difference per sample
    int maxTolerance;
};

// Cases without chroma upsampling (1x1 and grey) get the tight bounds 1.0 and 12; the subsampled
// ones get wider bounds because the upsampling filters differ. The sizes are not multiples of 8,
// so the last blocks are cropped: 67 x 45 at 2x2 leaves 3 columns and 13 rows in the last 16 x 16
// unit. In restartBlocks, 131 x 70 makes 17 x 9 = 153 units, so a marker after each 3 units runs
// through the eight marker numbers several times.
const JpegCase kJpegCases[] = {
    {"s444", "-sample 1x1 -quality 92", 67, 45, false, 1.0, 12},
    {"s422", "-sample 2x1 -quality 92", 67, 45, false, 2.0, 40},
    {"s420", "-sample 2x2 -quality 92", 67, 45, false, 2.0, 40},
    {"s440", "-sample 1x2 -quality 92", 67, 45, false, 2.0, 40},
    {"s411", "-sample 4x1 -quality 92", 67, 45, false, 7.0, 60},
    {"grey", "-grayscale -quality 85", 67, 45, true, 1.0, 12},
    {"restartRows", "-sample 2x2 -restart 1", 67, 45, false, 2.0, 40},
    {"restartBlocks", "-sample 1x1 -restart 3B -quality 75", 131, 70, false, 1.0, 12},
    {"optimized", "-sample 2x2 -optimize -quality 60", 40, 33, false, 2.5, 40},
    {"small", "-sample 2x2", 9, 9, false, 6.0, 40},
};

// A picture with smooth areas, edges and colour detail.
std::string MakePpm(int width, int height)
{
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The result depends on nothing but the size, so a later call with the same size gives
            // the same bytes again. Red flips in cells of 13 x 11 pixels, which puts hard edges
            // inside the 8 x 8 blocks, and blue stays within 7 to 247.
            const double fx = double(x) / width, fy = double(y) / height;
            int r = int(255 * fx), g = int(255 * fy), b = int(127 + 120 * std::sin(fx * 9 + fy * 5));
            if (((x / 13) + (y / 11)) % 2) r = 255 - r;
            ppm += char(r);
            ppm += char(g);
            ppm += char(b);
        }
    return ppm;
}

// Pixels of a binary PNM (P5 or P6).
bool ParsePnm(const std::string& pnm, int& width, int& height, int& channels, std::vector<uint8_t>& pixels)
{
    std::istringstream in(pnm);
    std::string magic;
    int maxValue;
    in >> magic >> width >> height >> maxValue;
    if (!in || maxValue != 255 || (magic != "P5" && magic != "P6")) return false;
    // Exactly one whitespace byte ends the header. Skipping whitespace in general would also
    // swallow leading pixels whose value happens to be a blank or a line feed.
    in.get();
    channels = magic == "P6" ? 3 : 1;
    const size_t start = size_t(in.tellg());
    pixels.assign(pnm.begin() + start, pnm.end());
    // Data that is too short or too long fails here, so callers can index the pixels by width,
    // height and channels without further checks.
    return pixels.size() == size_t(width) * height * channels;
}

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

class JpegPeerTest : public ::testing::TestWithParam<JpegCase> {};

// Both decoders read the same file. The output is first held against djpeg's pixels, then its
// alpha is checked, and last its total distance from the source picture is compared with djpeg's.
TEST_P(JpegPeerTest, DecodesLikeDjpeg)
{
    const JpegCase& c = GetParam();
    TessTest::TempFolder folder;
    folder.Write("in.ppm", MakePpm(c.width, c.height));
    const std::string jpg = folder.Disk("in.jpg");
    ASSERT_EQ(TessTest::RunCommand(std::string("cjpeg -baseline ") + c.options + " -outfile '" + jpg + "' '" +
                                   folder.Disk("in.ppm") + "'"),
              0);
    int width, height, channels;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(ParsePnm(TessTest::Capture("djpeg -pnm '" + jpg + "'"), width, height, channels, expected));
    // djpeg -pnm writes P5 for a grey file and P6 for a colour one, so the channel count also
    // shows that cjpeg made the kind of file asked for.
    ASSERT_EQ(channels, c.grey ? 1 : 3);

    const std::vector<uint8_t> file = Bytes(folder.Read("in.jpg"));
    JPEGImageInfo info;
    // The 12 spare bytes make the pitch differ from the row's own size, so a decoder that packed
    // its rows would show up as shifted pixels from the second row on.
    const uint32_t pitch = uint32_t(width) * 4 + 12;
    std::vector<uint8_t> pixels(size_t(pitch) * height, 0xAB);
    ASSERT_TRUE(DecodeJPEGToPixels(info, pixels.data(), file.data(), uint32_t(file.size()), pitch, nullptr));
    EXPECT_EQ(info.width, width);
    EXPECT_EQ(info.height, height);
    EXPECT_EQ(info.isColour, !c.grey);

    double sum = 0;
    int worst = 0;
    // Grey output takes one byte per pixel and colour output four, while the pitch is the same for
    // both.
    const int outBytes = c.grey ? 1 : 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < channels; ++k) {
                // Both samples are widened to int before subtracting so that the difference keeps
                // its sign for abs. The shared index k also pins the colour order to red, green,
                // blue.
                const int d = std::abs(int(pixels[size_t(y) * pitch + x * outBytes + k]) -
                                       int(expected[(size_t(y) * width + x) * channels + k]));
                sum += d;
                worst = std::max(worst, d);
            }
    const double mean = sum / (double(width) * height * channels);
    EXPECT_LE(mean, c.meanTolerance) << c.name;
    EXPECT_LE(worst, c.maxTolerance) << c.name;
    if (!c.grey) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) ASSERT_EQ(pixels[size_t(y) * pitch + x * 4 + 3], 255);
    }
    double ours = 0, theirs = 0;
    const std::string source = MakePpm(c.width, c.height);
    // The PPM header varies in length with the digits of the size, so its length is found by
    // taking the pixel bytes off the total.
    const size_t header = source.size() - size_t(width) * height * 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < channels; ++k) {
                // char may be signed; without the cast, samples of 128 and above would turn
                // negative.
                const int s = uint8_t(source[header + (size_t(y) * width + x) * 3 + k]);
                ours += std::abs(int(pixels[size_t(y) * pitch + x * outBytes + k]) - s);
                theirs += std::abs(int(expected[(size_t(y) * width + x) * channels + k]) - s);
            }
    // Where the chroma upsampling differs, ours stays as close to the source as djpeg's.
    if (!c.grey) {
        // The allowance is 5 percent plus half a level per sample: for 67 x 45 colour that is 0.5
        // * 9045 = 4522.5 on the sum. Grey is left out because its single channel was summed
        // against the source's red.
        EXPECT_LE(ours, theirs * 1.05 + 0.5 * width * height * channels) << c.name;
    }
}

// A cjpeg file of the given options, whole.
std::vector<uint8_t> Cjpeg(const TessTest::TempFolder& folder, const std::string& options, int width, int height)
{
    // Each call overwrites f.ppm and f.jpg in the folder. The caller gets the bytes in memory and
    // can cut or alter them without touching the disk.
    folder.Write("f.ppm", MakePpm(width, height));
    TessTest::RunCommand("cjpeg -baseline " + options + " -outfile '" + folder.Disk("f.jpg") + "' '" +
                         folder.Disk("f.ppm") + "'");
    return Bytes(folder.Read("f.jpg"));
}

// Gives the index of the 0xFF byte of the first matching pair, or npos. It compares raw bytes and
// does not walk the segments; i + 1 in the condition keeps an empty file from being read.
size_t FindMarker(const std::vector<uint8_t>& file, uint8_t marker)
{
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == marker) return i;
    return std::string::npos;
}

TEST(JpegPeerFaultTest, CutOffDataLeavesTheRestGrey)
{
    TessTest::TempFolder folder;
    std::vector<uint8_t> file = Cjpeg(folder, "-sample 1x1", 64, 64);
    const size_t scan = FindMarker(file, 0xDA);
    ASSERT_NE(scan, std::string::npos);
    // 14 is the two marker bytes plus the 12-byte header segment of a three-component scan. The
    // file has to be longer than the new size, since resize would otherwise append zeros instead
    // of cutting.
    file.resize(scan + 14 + 200); // the scan header and a little of its data
    JPEGImageInfo info;
    // Starting from 0 means that the 128s and 255s checked below must have been written by the
    // decoder. A cut-off scan still counts as success.
    std::vector<uint8_t> pixels(64 * 64 * 4, 0);
    ASSERT_TRUE(DecodeJPEGToPixels(info, pixels.data(), file.data(), uint32_t(file.size()), 64 * 4, nullptr));
    // The last block row never arrived: mid grey, opaque.
    for (int y = 56; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = &pixels[(size_t(y) * 64 + x) * 4];
            ASSERT_EQ(p[0], 128);
            ASSERT_EQ(p[1], 128);
            ASSERT_EQ(p[2], 128);
            ASSERT_EQ(p[3], 255);
        }
}

// Decodes without a caller's block reuse the thread's block of the previous
// decode, grown when a picture needs more; what a larger picture left in it
// (also where a cut-off scan never writes) must not show in the next one.
TEST(JpegPeerFaultTest, ReusedPlaneBlockGivesAFreshBlocksPixels)
{
    TessTest::TempFolder folder;
    struct Step {
        const char* options;
        int width, height;
        bool cutOff;
    };
    // The order matters: a cut-off picture follows a larger whole one, so its unwritten part lies
    // where the reused block holds old samples. The 160 x 120 step needs more room than the ones
    // before it.
    const Step steps[] = {
        {"-sample 1x1", 96, 80, false}, {"-sample 1x1", 64, 64, true}, {"-sample 2x2", 160, 120, false},
        {"-grayscale", 40, 24, false},  {"-sample 2x2", 48, 48, true},
    };
    for (const Step& step : steps) {
        std::vector<uint8_t> file = Cjpeg(folder, step.options, step.width, step.height);
        if (step.cutOff) {
            const size_t scan = FindMarker(file, 0xDA);
            ASSERT_NE(scan, std::string::npos);
            file.resize(scan + 14 + 120);
        }
        const uint32_t pitch = uint32_t(step.width) * 4;
        std::vector<uint8_t> reused(size_t(pitch) * step.height, 0);
        std::vector<uint8_t> fresh(reused.size(), 0);
        // Room for three planes with 64 spare samples in each direction, zeroed for each step: 3 *
        // 160 * 144 = 69120 bytes for 96 x 80.
        std::vector<uint8_t> block(size_t(3) * (step.width + 64) * (step.height + 64), 0);
        JPEGImageInfo info;
        ASSERT_TRUE(DecodeJPEGToPixels(info, reused.data(), file.data(), uint32_t(file.size()), pitch, nullptr));
        ASSERT_TRUE(DecodeJPEGToPixels(info, fresh.data(), file.data(), uint32_t(file.size()), pitch, block.data()));
        EXPECT_EQ(reused, fresh) << step.options << " " << step.width << "x" << step.height;
    }
}

TEST(JpegPeerFaultTest, RestartMarkerOutOfSequenceStopsWithTheImageSoFar)
{
    TessTest::TempFolder folder;
    // At 1x1 a 64 x 16 picture has 16 units in two rows of eight, and 1B puts a restart marker
    // after each unit but the last.
    std::vector<uint8_t> file = Cjpeg(folder, "-sample 1x1 -restart 1B", 64, 16);
    const size_t first = FindMarker(file, 0xD0);
    ASSERT_NE(first, std::string::npos);
    file[first + 1] = 0xD1; // FF D1 where FF D0 is due
    BaselineJPEGDecoder* context = new BaselineJPEGDecoder();
    // Clearing has to come before the mode is set, or it would wipe the mode again.
    std::memset(context, 0, sizeof(*context));
    context->singleScratchMode = 1;
    // Decode returns the context even when the data is bad; the error is found in status, and
    // GetImage still delivers a picture.
    ASSERT_EQ(BaselineJPEGDecoder::Decode(context, file.data(), uint32_t(file.size())), context);
    EXPECT_EQ(context->status, BaselineJPEGDecoder::SyntaxError);
    std::vector<uint8_t> pixels(64 * 16 * 4);
    EXPECT_NE(BaselineJPEGDecoder::GetImage(context, pixels.data(), 64 * 4), nullptr);
    // The first block decoded; the ones after the bad marker stay grey.
    EXPECT_NE(pixels[0], 128);
    // This is pixel (63, 8), in the last of the 16 blocks and so well past the altered marker.
    EXPECT_EQ(pixels[(8 * 64 + 63) * 4], 128);
    // FreeScratch works through the context, so it has to run before the delete.
    BaselineJPEGDecoder::FreeScratch(context);
    delete context;
}

TEST(JpegPeerFaultTest, ProgressiveFileIsRefused)
{
    TessTest::TempFolder folder;
    folder.Write("f.ppm", MakePpm(16, 16));
    ASSERT_EQ(TessTest::RunCommand("cjpeg -progressive -outfile '" + folder.Disk("p.jpg") + "' '" +
                                   folder.Disk("f.ppm") + "'"),
              0);
    const std::vector<uint8_t> file = Bytes(folder.Read("p.jpg"));
    // The fill of 7 shows that a refused file leaves the destination untouched.
    std::vector<uint8_t> pixels(16 * 16 * 4, 7);
    JPEGImageInfo info;
    EXPECT_FALSE(DecodeJPEGToPixels(info, pixels.data(), file.data(), uint32_t(file.size()), 64, nullptr));
    EXPECT_EQ(pixels, std::vector<uint8_t>(16 * 16 * 4, 7));
}

// Small subsampled images at the tightest pitch: the upsampling steps need
// more room than the destination has and must not run past it.
TEST(JpegPeerFaultTest, SmallImagesAtTightPitchStayInBounds)
{
    TessTest::TempFolder folder;
    for (const char* sampling : {"2x2", "4x1", "1x2", "2x1"})
        for (int size : {5, 6, 9, 17}) {
            const std::vector<uint8_t> file = Cjpeg(folder, std::string("-sample ") + sampling, size, size);
            const uint32_t pitch = uint32_t(size) * 4;
            // The 64 bytes of 0xCD behind the last row catch writes past the end. An overrun in an
            // earlier row would land in the next row, outside what this test looks at.
            std::vector<uint8_t> pixels(size_t(pitch) * size + 64, 0xCD);
            JPEGImageInfo info;
            const bool ok = DecodeJPEGToPixels(info, pixels.data(), file.data(), uint32_t(file.size()), pitch, nullptr);
            // For example, width 5 at 4x1 leaves a chroma plane 2 samples wide, as 5 / 4 rounds up
            // to 2.
            if (!ok) continue; // planes under 3 samples are refused
            for (size_t i = size_t(pitch) * size; i < pixels.size(); ++i)
                ASSERT_EQ(pixels[i], 0xCD) << sampling << " " << size;
        }
}

// The case name becomes the last part of the test's name, so names must be unique and free of
// characters such as blanks and dashes.
INSTANTIATE_TEST_SUITE_P(Baseline, JpegPeerTest, ::testing::ValuesIn(kJpegCases),
                         [](const ::testing::TestParamInfo<JpegCase>& c) { return std::string(c.param.name); });

} // namespace
