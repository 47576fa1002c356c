// The decoder's fast paths against the plain decoder they replaced
// (tests/support/ReferenceBaselineJPEG.h): the same status, size and pixels,
// byte for byte, on cjpeg files of every sampling (also with chroma marked
// co-sited), on random pictures, and on
// files whose entropy data has been damaged (wild coefficients, cut-off data,
// markers in the wrong place).

#include "core/renderer/BaselineJPEGDecoder.h"
#include "support/Command.h"
#include "support/ReferenceBaselineJPEG.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Tessarine::Core;

namespace {

// What one decoder made of one file. When no image comes back, the size stays 0 and pixels stays
// empty, so two refusals differ only by status.
struct FastPathResult {
    bool image = false;
    int32_t status = 0, width = 0, height = 0;
    bool pixelsOk = false;
    std::vector<uint8_t> pixels;
};

// Decodes with either implementation on a context of its own.
template <typename DecodeFn, typename ImageFn>
FastPathResult DecodeWith(const std::vector<uint8_t>& file, DecodeFn decode, ImageFn image)
{
    FastPathResult r;
    std::unique_ptr<BaselineJPEGDecoder> d(new BaselineJPEGDecoder());
    // Both decoders start from the same zeroed state with only singleScratchMode set, so a
    // difference in the results cannot come from the context.
    std::memset(d.get(), 0, sizeof(BaselineJPEGDecoder));
    d->singleScratchMode = 1;
    r.image = decode(d.get(), file.data(), uint32_t(file.size())) != nullptr;
    r.status = d->status;
    if (r.image) {
        r.width = d->width;
        r.height = d->height;
        // Three extra bytes a row make the pitch no multiple of 4. They are filled with 0x5A and
        // compared along with the pixels, so a decoder that alone writes past the end of a row is
        // noticed.
        const int32_t pitch = d->width * 4 + 3;
        r.pixels.assign(size_t(pitch) * size_t(d->height), 0x5A);
        r.pixelsOk = image(d.get(), r.pixels.data(), pitch) != nullptr;
        // Taken again because making the pixels can change the status.
        r.status = d->status;
    }
    // Runs whether or not an image came back, and before the context itself is deleted.
    BaselineJPEGDecoder::FreeScratch(d.get());
    return r;
}

// Returns the decoder's pixels.
std::vector<uint8_t> ExpectSameAsReference(const std::vector<uint8_t>& file, const std::string& name)
{
    const FastPathResult fast = DecodeWith(file, BaselineJPEGDecoder::Decode, BaselineJPEGDecoder::GetImage);
    const FastPathResult plain = DecodeWith(file, TessTest::ReferenceJpegDecode, TessTest::ReferenceJpegGetImage);
    // Once only one side has an image, the remaining comparisons would just repeat the same
    // failure.
    if (fast.image != plain.image) {
        ADD_FAILURE() << name << ": an image from one decoder only";
        return {};
    }
    EXPECT_EQ(fast.status, plain.status) << name;
    EXPECT_EQ(fast.width, plain.width) << name;
    EXPECT_EQ(fast.height, plain.height) << name;
    EXPECT_EQ(fast.pixelsOk, plain.pixelsOk) << name;
    EXPECT_EQ(fast.pixels.size(), plain.pixels.size()) << name;
    // The loop below indexes both arrays by the size of the first, so it needs equal sizes.
    if (fast.pixels.size() != plain.pixels.size()) return {};
    // The size stands for "no difference". Only the first differing byte is reported, not one
    // failure for each.
    size_t firstDifference = fast.pixels.size();
    for (size_t i = 0; i < fast.pixels.size() && firstDifference == fast.pixels.size(); ++i)
        if (fast.pixels[i] != plain.pixels[i]) firstDifference = i;
    EXPECT_EQ(firstDifference, fast.pixels.size()) << name << ": pixels differ from byte " << firstDifference;
    return fast.pixels;
}

std::string RandomPpm(std::mt19937& random, int width, int height, bool smooth)
{
    // A binary PPM: a text header, then three bytes a pixel.
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::uniform_int_distribution<int> byte(0, 255);
    const int a = byte(random), b = byte(random);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                ppm += char(smooth ? (a + x * (c + 1) + y * b / 64 + byte(random) / 16) & 255 : byte(random));
    return ppm;
}

std::vector<uint8_t> Encode(TessTest::TempFolder& folder, const std::string& ppm, const std::string& options)
{
    folder.Write("p.ppm", ppm);
    const std::string jpg = folder.Disk("p.jpg");
    // The same two file names are reused for each picture. Returning nothing on failure keeps the
    // JPEG of the previous case from being read as this one's.
    if (TessTest::RunCommand("cjpeg -baseline " + options + " -outfile '" + jpg + "' '" + folder.Disk("p.ppm") + "'")
        != 0)
        return {};
    return TessTest::ReadBytes(jpg);
}

// The file with an Exif segment after its start marker that places chroma
// samples on the luma samples (co-sited), which changes how chroma is doubled.
std::vector<uint8_t> WithCoSitedChroma(const std::vector<uint8_t>& file)
{
    // The length of 34 counts itself (2), the Exif mark (6), the TIFF header (8), the entry count
    // (2), one entry (12) and the next-directory offset (4). "II" makes the TIFF numbers low byte
    // first, so the tag reads 0x0213, while the segment's own length is high byte first.
    const uint8_t exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,                   // segment, length 34
                            'I',  'I',  42,   0,    8,   0,   0,   0,                            // TIFF header
                            1,    0,                                                             // one entry
                            0x13, 0x02, 3,    0,    1,   0,   0,   0,   2, 0, 0, 0,             // positioning: 2
                            0,    0,    0,    0};                                                // no next directory
    // The first two bytes are the start marker, which must stay at the front; the file must have
    // at least these.
    std::vector<uint8_t> out(file.begin(), file.begin() + 2);
    out.insert(out.end(), std::begin(exif), std::end(exif));
    out.insert(out.end(), file.begin() + 2, file.end());
    return out;
}

struct FastPathCase {
    const char* options;
    int width, height;
};

// Many of the sizes do not fill their last blocks: 97 x 61 at 2x2 is coded in units of 16 x 16
// pixels as 112 x 64. This exercises the right and bottom edges, where fast paths have to stop
// early. The options also cover restart intervals, optimised Huffman tables, a file without chroma
// and very coarse quantisation.
const FastPathCase kFastPathCases[] = {
        {"-sample 1x1 -quality 95", 67, 45},
        {"-sample 2x1 -quality 90", 66, 47},
        {"-sample 2x2 -quality 85", 97, 61},
        {"-sample 1x2 -quality 92", 40, 71},
        {"-sample 4x1 -quality 75", 83, 19},
        {"-sample 2x2 -quality 100", 35, 35},
        {"-grayscale -quality 80", 53, 29},
        {"-sample 2x2 -restart 2B -quality 70", 77, 50},
        {"-sample 1x1 -optimize -quality 40", 48, 33},
        {"-sample 2x2 -quality 10", 9, 9},
};

TEST(JpegFastPathTest, MatchesThePlainDecoderOnCleanAndDamagedFiles)
{
    TessTest::TempFolder folder;
    // The fixed seed repeats the same pictures and damage on each run. One generator serves the
    // whole test, so a case added in the middle changes the data of those after it.
    std::mt19937 random(81);
    bool coSitedChanged = false;
    for (const FastPathCase& c : kFastPathCases)
        for (const bool smooth : {true, false}) {
            const std::string name = std::string(c.options) + (smooth ? " smooth" : " noise");
            const std::vector<uint8_t> file = Encode(folder, RandomPpm(random, c.width, c.height, smooth), c.options);
            ASSERT_FALSE(file.empty()) << name;
            const std::vector<uint8_t> centred = ExpectSameAsReference(file, name);
            const std::vector<uint8_t> coSited = ExpectSameAsReference(WithCoSitedChroma(file), name + " co-sited");
            // Gathered over all cases, since files with full-size chroma or none have nothing to
            // double and may give equal pixels.
            coSitedChanged |= centred != coSited;

            // The entropy data starts after the scan header.
            size_t scan = 0;
            // The length after the scan marker counts its own two bytes, so i + 2 + length is the
            // first entropy byte: a marker at 600 with length 12 gives 614. Inside entropy data an
            // 0xFF is followed by 0 or a restart code, so this pair does not turn up there.
            for (size_t i = 0; i + 3 < file.size(); ++i)
                if (file[i] == 0xFF && file[i + 1] == 0xDA) scan = i + 2 + ((file[i + 2] << 8) | file[i + 3]);
            ASSERT_GT(scan, 0u) << name;
            // Ends at size - 3, so a hit on one byte spares the two-byte end marker, and the byte
            // after a chosen position is still inside the file.
            std::uniform_int_distribution<size_t> at(scan, file.size() - 3);
            std::uniform_int_distribution<int> byte(0, 255);
            for (int trial = 0; trial < 6; ++trial) {
                std::vector<uint8_t> damaged = file;
                // One hit in the first trial, up to six in the last.
                for (int k = 0; k < 1 + trial; ++k) damaged[at(random)] = uint8_t(byte(random));
                // Whether the damaged file still decodes is left open; both decoders only have to
                // agree, on refusals as well as on pixels.
                ExpectSameAsReference(damaged, name + " damaged " + std::to_string(trial));
            }
            // Keeps the headers and drops the rest from a random point in the entropy data, end
            // marker included.
            std::vector<uint8_t> cut(file.begin(), file.begin() + long(at(random)));
            ExpectSameAsReference(cut, name + " cut");
            std::vector<uint8_t> marker = file;
            const size_t m = at(random);
            marker[m] = 0xFF;
            // 0xD0 to 0xD7 are the eight restart markers, here placed where the decoder does not
            // expect one.
            marker[m + 1] = uint8_t(0xD0 + byte(random) % 8);
            ExpectSameAsReference(marker, name + " stray restart marker");
        }
    // Subsampled chroma is doubled another way when co-sited.
    EXPECT_TRUE(coSitedChanged);
}

} // namespace
