// Image sequences written by ImageMagick: PNG in 8 and 16 bits per channel,
// colour and grey JPEG, and BMP (listed and sized, but not decoded here),
// compared with ImageMagick's own decode.
#include "video/ImageSequenceFiles.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "video/MoviePeerSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace TessTest;
using Tessarine::TessarineVideo::ImageSequenceFiles;

namespace {

// Both sides are odd and no multiple of 8, so the JPEG blocks on the right and bottom edges are
// only partly used (37 = 4 * 8 + 5, 21 = 2 * 8 + 5).
constexpr int kSequenceWidth = 37, kSequenceHeight = 21, kSequenceFrames = 3;

class ImageSequencePeerTest : public ::testing::Test {
protected:
    // kSequenceFrames 1 to 3 of a gradient that changes from frame to frame.
    void MakeSequence(const std::string& extension, const std::string& options)
    {
        // Files are numbered from 1 while the reader's frames count from 0, so frame i is file
        // seq_(i + 1) in the comparisons below.
        for (int i = 1; i <= kSequenceFrames; ++i) {
            const std::string name = m_folder.Disk("seq_" + std::to_string(i) + extension);
            // The rectangle's blue part is 40, 60 and 80 and its right edge 11, 17 and 23 for
            // files 1 to 3, so a frame taken from the wrong file shows. The number must stay at
            // two digits, or the colour would no longer have six: a fourth file would give 100.
            ASSERT_EQ(ShellStatus("convert -size " + std::to_string(kSequenceWidth) + "x" + std::to_string(kSequenceHeight) +
                                  " gradient:red-blue -fill '#3080" + std::to_string(20 + i * 20) +
                                  "' -draw 'rectangle 3,2 " + std::to_string(5 + i * 6) + ",15' " + options + " " +
                                  ShellQuote(name)),
                      0);
        }
    }
    // ImageMagick's decode of frame i as RGBA with the sample depth.
    std::string Reference(const std::string& extension, int frame, int depth)
    {
        // One scratch file serves each call and is overwritten by the next; the caller keeps the
        // returned string, not the file.
        const std::string raw = m_folder.Disk("ref.rgba");
        // A failed conversion gives an empty string, which the callers' size check then reports.
        if (ShellStatus("convert " + ShellQuote(m_folder.Disk("seq_" + std::to_string(frame) + extension)) +
                        " -depth " + std::to_string(depth) + " rgba:" + ShellQuote(raw)) != 0)
            return std::string();
        std::ifstream in(raw, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempFolder m_folder;
};

} // namespace

TEST_F(ImageSequencePeerTest, PngFramesMatchImageMagickInBothDepths)
{
    struct Case {
        const char* options;
        uint32_t format;
        int depth;
    };
    // The second case writes over the first one's files under the same names, so the sequence is
    // opened anew in each round.
    for (const Case& c : {Case{"-depth 8 PNG32:", 28, 8}, Case{"-depth 16 PNG64:", 11, 16}}) {
        SCOPED_TRACE(c.format);
        // The PNG32:/PNG64: prefixes go in front of the file name.
        for (int i = 1; i <= kSequenceFrames; ++i) {
            const std::string name = m_folder.Disk("seq_" + std::to_string(i) + ".png");
            // Alpha is 30, 60 and 90 percent in files 1 to 3. Being neither clear nor opaque, it
            // would reveal an alpha that is dropped or multiplied into the colours.
            ASSERT_EQ(ShellStatus("convert -size " + std::to_string(kSequenceWidth) + "x" + std::to_string(kSequenceHeight) +
                                  " gradient:red-blue -alpha set -channel A -evaluate set " + std::to_string(30 * i) +
                                  "% +channel " + std::string(c.options) + ShellQuote(name)),
                      0);
        }
        ImageSequenceFiles files;
        ASSERT_TRUE(files.Open(m_folder.Disk("seq_1.png")));
        ASSERT_EQ(files.GetFrameCount(), kSequenceFrames);
        EXPECT_EQ(files.GetFormat(), c.format);
        EXPECT_EQ(files.GetWidth(), kSequenceWidth);
        EXPECT_EQ(files.GetHeight(), kSequenceHeight);
        for (int i = 0; i < kSequenceFrames; ++i) {
            const uint8_t* pixels = files.DecodeFramePixels(i);
            ASSERT_NE(pixels, nullptr);
            // ImageMagick's raw samples are in the machine's order, as the
            // textures take them.
            const std::string expected = Reference(".png", i + 1, c.depth);
            // 37 * 21 * 4 gives 3108 bytes at depth 8 and 6216 at depth 16. This has to stop the
            // test on a mismatch, because the comparison takes its length from the reference.
            ASSERT_EQ(expected.size(), size_t(kSequenceWidth) * kSequenceHeight * 4 * (c.depth / 8));
            EXPECT_EQ(LargestDifference(pixels, reinterpret_cast<const uint8_t*>(expected.data()), expected.size()), 0);
        }
    }
}

TEST_F(ImageSequencePeerTest, JpegFramesInColourAndGrey)
{
    struct Case {
        const char* options;
        uint32_t bytesPerPixel; // colour: R, G, B, 255; grey: one byte
    };
    for (const Case& c : {Case{"-quality 90", 4}, Case{"-colorspace Gray -quality 90", 1}}) {
        SCOPED_TRACE(c.options);
        MakeSequence(".jpg", c.options);
        ImageSequenceFiles files;
        ASSERT_TRUE(files.Open(m_folder.Disk("seq_1.jpg")));
        ASSERT_EQ(files.GetFrameCount(), kSequenceFrames);
        ASSERT_EQ(files.GetBytesPerPixel(), c.bytesPerPixel);
        for (int i = 0; i < kSequenceFrames; ++i) {
            const uint8_t* pixels = files.DecodeFramePixels(i);
            ASSERT_NE(pixels, nullptr);
            std::string expected = Reference(".jpg", i + 1, 8);
            ASSERT_EQ(expected.size(), size_t(kSequenceWidth) * kSequenceHeight * 4);
            // Grey keeps the first of each four reference bytes. Packing in place works because
            // the write index never passes the read index: p = 1 reads byte 4 and writes byte 1.
            // The resize then cuts 3108 bytes to 777.
            if (c.bytesPerPixel == 1)
                for (size_t p = 0; p < size_t(kSequenceWidth) * kSequenceHeight; ++p) expected[p] = expected[p * 4];
            expected.resize(size_t(kSequenceWidth) * kSequenceHeight * c.bytesPerPixel);
            // JPEG decoders may round the transform and the colour conversion differently, so
            // small differences are accepted here, while PNG must match exactly.
            EXPECT_LE(LargestDifference(pixels, reinterpret_cast<const uint8_t*>(expected.data()), expected.size()), 3);
        }
    }
}

TEST_F(ImageSequencePeerTest, BmpSequencesOpenWithTheirSizeButDecodeNothing)
{
    MakeSequence(".bmp", "-type TrueColor");
    ImageSequenceFiles files;
    // Opening file 2 leaves files 2 and 3 in the list, hence two frames.
    ASSERT_TRUE(files.Open(m_folder.Disk("seq_2.bmp")));
    EXPECT_EQ(files.GetFrameCount(), 2);
    EXPECT_EQ(files.GetWidth(), kSequenceWidth);
    EXPECT_EQ(files.GetHeight(), kSequenceHeight);
    // Sixteen bytes per pixel is the widest format these tests meet, so neither the buffer nor the
    // pitch of 592 bytes is a reason for the refusal.
    std::vector<uint8_t> rows(size_t(kSequenceWidth) * kSequenceHeight * 16, 0x5A);
    EXPECT_FALSE(files.DecodeFrame(0, rows.data(), kSequenceWidth * 16));
    EXPECT_EQ(rows[0], 0x5A);
}
