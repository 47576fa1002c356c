// The JPEG loader and saver and the BMP saver against libjpeg's own tools
// (cjpeg, djpeg) and ImageMagick.
#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/BmpSaver.h"
#include "sdk/c4dfile/ImageStream.h"
#include "sdk/c4dfile/JpgLoader.h"
#include "sdk/c4dfile/JpgSaver.h"

#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;
using TessTest::ShellOutput;
using TessTest::ShellQuote;
using TessTest::ShellStatus;
using TessTest::TempFolder;

namespace {

// A decoded netpbm picture (P5 grey or P6 RGB, 8 bits).
struct icPicture {
    // A failed parse returns a picture whose width is still zero, and the loader test checks for
    // exactly that before it compares anything.
    int width = 0, height = 0, channels = 0;
    // Rows from top to bottom without padding, the channels of a pixel next to each other, so the
    // size is width * height * channels.
    std::vector<uint8_t> pixels;
};

// Reads the four header tokens as text and the pixels as raw bytes. Another magic, a maximum value
// other than 255 or too few pixel bytes gives an empty picture; bytes after the pixels are
// ignored.
icPicture icParsePnm(const std::string& bytes)
{
    icPicture picture;
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    in >> magic >> picture.width >> picture.height >> maxValue;
    // The extraction above stops in front of the single whitespace byte that ends the header. Left
    // in the stream, it would become the first sample and shift the whole picture by one byte.
    in.get();
    if ((magic != "P5" && magic != "P6") || maxValue != 255) return {};
    picture.channels = magic == "P5" ? 1 : 3;
    picture.pixels.resize(size_t(picture.width) * picture.height * picture.channels);
    in.read(reinterpret_cast<char*>(picture.pixels.data()), std::streamsize(picture.pixels.size()));
    if (size_t(in.gcount()) != picture.pixels.size()) return {};
    return picture;
}

// The inverse of icParsePnm. A channel count other than 1 is labelled P6, so the picture has to
// hold one or three channels.
std::string icPnm(const icPicture& picture)
{
    std::string out = (picture.channels == 1 ? "P5\n" : "P6\n") + std::to_string(picture.width) + " "
                      + std::to_string(picture.height) + "\n255\n";
    out.append(picture.pixels.begin(), picture.pixels.end());
    return out;
}

// A picture with smooth and sharp parts, so that every JPEG stage matters.
icPicture icPattern(int width, int height, int channels)
{
    icPicture picture{width, height, channels, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // The divisors are at least 1 because some tests ask for one row or one column. In
                // a 37 x 23 RGB picture, x 36, y 22, c 2 gives 36 * 255 / 36 * 3 / 3 + 22 * 97 /
                // 22 = 255 + 97 = 352.
                int v = (x * 255) / std::max(1, width - 1) * (c + 1) / 3 + (y * 97) / std::max(1, height - 1);
                // Cells of 5 x 3 pixels, offset by channel, are inverted; their edges do not line
                // up with the 8 x 8 blocks of JPEG. The sample above has 7 + 7 + 2 = 16, divisible
                // by 4, so 352 becomes -97.
                if (((x / 5) + (y / 3) + c) % 4 == 0) v = 255 - v;
                // Sums can leave the range 0 to 255, so the low eight bits are kept: -97 is stored
                // as 159.
                picture.pixels.push_back(uint8_t(v & 255));
            }
        }
    }
    return picture;
}

// The bitmap's pixels as a netpbm-like picture of its channel count.
icPicture icFromBitmap(BaseBitmap& bitmap, int channels)
{
    icPicture picture{bitmap.GetBitmapWidth(), bitmap.GetBitmapHeight(), channels, {}};
    std::vector<uint8_t> row(size_t(picture.width) * channels);
    for (int y = 0; y < picture.height; ++y) {
        // The pixel step equals the channel count, which packs the row tightly. The flags are 0
        // here, whereas the saver test reads its RGB rows with RunFlags::Dither.
        bitmap.ReadPixelRun(0, y, picture.width, row.data(), channels,
                            channels == 1 ? PixelModes::Grey : PixelModes::RGB, 0, 0);
        picture.pixels.insert(picture.pixels.end(), row.begin(), row.end());
    }
    return picture;
}

// Hands back the loader's own result code: the tests expect 1 for a loaded picture and negative
// codes for refusals. The reader works on the string's bytes, so the string has to live until the
// call returns.
int32_t icLoad(const std::string& bytes, BaseBitmap& bitmap)
{
    MemoryImageReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
    JpgLoader loader;
    return loader.LoadFrom(reader, &bitmap);
}

std::string icBytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each byte goes through uint8_t first, because a signed char of 0xFF would otherwise widen to
// 0xFFFFFFFF and spoil the higher bytes. 12 0B 00 00 reads as 0x0B12, or 2834. The caller makes
// sure that four bytes exist at the offset.
uint32_t icLE32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16
           | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

uint32_t icLE16(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8;
}

} // namespace

// Each fixture overwrites out.jpg, which is then decoded twice, by djpeg and by JpgLoader. The
// pixels must agree exactly, so the inverse DCT, the chroma upsampling and the colour conversion
// all have to round as djpeg does with its default settings.
TEST(BitmapJpegPeer, LoadsExactlyWhatDjpegDecodes)
{
    TempFolder folder;
    // Neither side is a multiple of 8 or 16, so the last blocks are partly filled: 37 is 2 * 16 +
    // 5 and 23 is 16 + 7. The grey picture does the same with 19 and 41.
    folder.Write("rgb.ppm", icPnm(icPattern(37, 23, 3)));
    folder.Write("grey.pgm", icPnm(icPattern(19, 41, 1)));
    const struct {
        const char* name;
        const char* make; // shell command in the folder
    } fixtures[] = {
            {"baseline 4:2:0", "cjpeg -quality 85 rgb.ppm > out.jpg"},
            {"4:4:4 with restarts", "cjpeg -quality 60 -sample 1x1 -restart 1 rgb.ppm > out.jpg"},
            {"progressive", "cjpeg -progressive -quality 90 rgb.ppm > out.jpg"},
            {"optimised arithmetic-free", "cjpeg -optimize -quality 30 rgb.ppm > out.jpg"},
            {"grey", "cjpeg -quality 75 grey.pgm > out.jpg"},
            {"grey progressive", "cjpeg -progressive grey.pgm > out.jpg"},
            {"truncated", "cjpeg -quality 85 rgb.ppm | head -c 700 > out.jpg"},
            {"truncated progressive", "cjpeg -progressive rgb.ppm | head -c 900 > out.jpg"},
            {"ImageMagick", "convert rgb.ppm -quality 70 out.jpg"},
    };
    for (const auto& f : fixtures) {
        // The parentheses run the command in a subshell, so the change of folder ends with it. In
        // the truncated fixtures the status is that of head, the last command in the pipe.
        ASSERT_EQ(ShellStatus("(cd " + ShellQuote(folder.Disk()) + " && " + f.make + ")"), 0) << f.name;
        const icPicture expected = icParsePnm(ShellOutput("djpeg -pnm " + ShellQuote(folder.Disk("out.jpg"))));
        // Stops when djpeg gave no readable picture, so that two empty pictures cannot pass as
        // equal.
        ASSERT_GT(expected.width, 0) << f.name;
        BaseBitmap bitmap;
        // The truncated fixtures must load with 1 as well: once the frame is known, missing scan
        // data is filled in as djpeg does and is no reason to refuse.
        ASSERT_EQ(icLoad(folder.Read("out.jpg"), bitmap), 1) << f.name;
        EXPECT_EQ(bitmap.mode, expected.channels == 1 ? PixelModes::Grey : PixelModes::RGB) << f.name;
        const icPicture loaded = icFromBitmap(bitmap, expected.channels);
        EXPECT_EQ(loaded.width, expected.width) << f.name;
        EXPECT_EQ(loaded.height, expected.height) << f.name;
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole pixel vectors.
        EXPECT_TRUE(loaded.pixels == expected.pixels) << f.name;
    }
}

// The expected codes separate a JPEG of an unsupported kind (-2) from data that cannot be read or
// does not fit (-3). Where untouched is set, the refusal must also come before the target bitmap
// is changed; the other cases leave its state open.
TEST(BitmapJpegPeer, RefusesWhatItCannotTake)
{
    TempFolder folder;
    folder.Write("rgb.ppm", icPnm(icPattern(16, 8, 3)));
    // One pixel more than the 16000 at which bitmaps stop.
    folder.Write("wide.ppm", icPnm(icPattern(16001, 1, 3)));
    ASSERT_EQ(ShellStatus("(cd " + ShellQuote(folder.Disk())
                          + " && convert rgb.ppm -colorspace CMYK cmyk.jpg && cjpeg -outfile wide.jpg wide.ppm)"),
              0);
    // Makes sure that convert really stored CMYK; an RGB file here would not exercise the refusal.
    ASSERT_NE(ShellOutput("identify -format %[colorspace] " + ShellQuote(folder.Disk("cmyk.jpg"))).find("CMYK"),
              std::string::npos);
    const std::string valid = ShellOutput("cjpeg " + ShellQuote(folder.Disk("rgb.ppm")));
    // The same file claiming 12-bit samples in its frame header.
    std::string twelveBit = valid;
    // FF C0 starts a baseline frame header. After the marker come two length bytes, then the
    // sample precision at offset 4, the height at 5 and 6 and the width at 7 and 8, high byte
    // first.
    const size_t frame = twelveBit.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    twelveBit[frame + 4] = 12;
    // The same file claiming 16000 x 16000 pixels: its few hundred bytes
    // cannot hold the blocks of such a frame.
    std::string huge = valid;
    // 16000 is 0x3E80, so both sides become 3E 80. A bitmap may be that large, which means the
    // refusal has to come from the amount of data and not from the size limit.
    huge[frame + 5] = huge[frame + 7] = char(16000 >> 8);
    huge[frame + 6] = huge[frame + 8] = char(16000 & 0xFF);
    const struct {
        const char* what;
        std::string bytes;
        int32_t result;
        bool untouched;
    } cases[] = {
            {"CMYK", folder.Read("cmyk.jpg"), -2, true},
            {"12-bit samples", twelveBit, -2, true},
            {"empty", "", -3, true},
            {"not a JPEG", "GIF89a, not a picture at all", -3, true},
            {"header only", valid.substr(0, 100), -3, false},
            {"wider than a bitmap", folder.Read("wide.jpg"), -3, false},
            {"a 16000 x 16000 frame in a few bytes", huge, -3, true},
    };
    for (const auto& c : cases) {
        BaseBitmap bitmap;
        ASSERT_EQ(bitmap.InitType(3, 3, 8, 1, 0), 1);
        // A known value in the middle of a 3 x 3 grey bitmap shows afterwards whether the loader
        // replaced or cleared the store.
        bitmap.port->WritePixel(1, 1, 0, 0, 0, 42);
        EXPECT_EQ(icLoad(c.bytes, bitmap), c.result) << c.what;
        if (c.untouched) {
            ASSERT_NE(bitmap.port, nullptr) << c.what;
            EXPECT_EQ(bitmap.GetBitmapWidth(), 3) << c.what;
            uint16_t r, g, b;
            bitmap.port->ReadPixel(1, 1, &r, &g, &b);
            EXPECT_EQ(r, 42) << c.what;
        }
    }
}

TEST(BitmapJpegPeer, SavesWhatCjpegWritesForTheSamePixels)
{
    // The saver reads 8-bit rows from any store (RGB dithered) and encodes
    // them as cjpeg does with baseline tables at the same quality and the
    // float DCT: the files are byte for byte the same, and djpeg reads them.
    TempFolder folder;
    const icPicture pattern = icPattern(45, 31, 3);
    // Colour type 1 is grey and 2 is RGB, and the depth counts the bits of a whole pixel, so 48
    // means 16 bits per channel and 96 means floats. Flag 16 asks for a grey file.
    const struct {
        const char* what;
        int depth, colorType, flags, quality;
        int channels;
    } cases[] = {
            {"RGB", 24, 2, 0, 95, 3},
            {"32-bit RGB", 32, 2, 0, 95, 3},
            {"16-bit RGB, dithered down", 48, 2, 0, 95, 3},
            {"float RGB, dithered down", 96, 2, 0, 95, 3},
            {"grey file from RGB", 24, 2, 16, 95, 1},
            {"grey bitmap as RGB file", 8, 1, 0, 95, 3},
            {"low quality keeps baseline tables", 24, 2, 0, 10, 3},
            {"quality above 100", 24, 2, 0, 250, 3},
    };
    for (const auto& c : cases) {
        BaseBitmap bitmap;
        ASSERT_EQ(bitmap.InitType(pattern.width, pattern.height, c.depth, c.colorType, 0), 1);
        for (int y = 0; y < pattern.height; ++y)
            bitmap.WritePixelRun(0, y, pattern.width, pattern.pixels.data() + size_t(y) * pattern.width * 3, 3,
                                 PixelModes::RGB, 0);
        // What the saver should see: the bitmap's own 8-bit reading.
        icPicture seen{pattern.width, pattern.height, c.channels, {}};
        std::vector<uint8_t> row(size_t(pattern.width) * 3);
        for (int y = 0; y < pattern.height; ++y) {
            // The two reads must match the saver's own: grey without dithering, RGB with it.
            // Another choice would give cjpeg different pixels for the 16-bit and float stores,
            // and the files would differ.
            if (c.channels == 1) bitmap.ReadPixelRun(0, y, pattern.width, row.data(), 1, PixelModes::Grey, 0, 0);
            else bitmap.ReadPixelRun(0, y, pattern.width, row.data(), 3, PixelModes::RGB, RunFlags::Dither, 0);
            // The row buffer has room for three channels. A grey read fills just the first 45 of
            // its 135 bytes, so no more than that is appended.
            seen.pixels.insert(seen.pixels.end(), row.begin(), row.begin() + pattern.width * c.channels);
        }
        folder.Write("seen.pnm", icPnm(seen));
        MemoryImageWriter writer;
        JpgSaver saver;
        ASSERT_EQ(saver.SaveTo(writer, &bitmap, c.quality, c.flags), 1) << c.what;
        const std::string saved = icBytes(writer.Bytes());
        folder.Write("saved.jpg", saved);
        // The quality is capped at 100 for cjpeg, so the case with 250 expects the saver to cap it
        // too. At quality 10 the tables are scaled by 500 percent, and -baseline holds the entries
        // at 255 where they would need 16 bits.
        const std::string reference =
                ShellOutput("cjpeg -baseline -dct float -quality " + std::to_string(std::min(c.quality, 100)) + " "
                            + ShellQuote(folder.Disk("seen.pnm")));
        ASSERT_FALSE(reference.empty()) << c.what;
        EXPECT_TRUE(saved == reference) << c.what << ": " << saved.size() << " bytes, cjpeg " << reference.size();
        const icPicture decoded = icParsePnm(ShellOutput("djpeg -pnm " + ShellQuote(folder.Disk("saved.jpg"))));
        EXPECT_EQ(decoded.width, pattern.width) << c.what;
        EXPECT_EQ(decoded.height, pattern.height) << c.what;
        EXPECT_EQ(decoded.channels, c.channels) << c.what;
    }
}

TEST(BitmapJpegPeer, SizeLimits)
{
    // Bitmaps stop at 16000, so widen a store by hand.
    BaseBitmap wide;
    // InitType comes first because it creates the store; AllocPixels then enlarges that store
    // directly, past the bitmap's own limit.
    ASSERT_EQ(wide.InitType(16, 1, 24, 2, 0), 1);
    ASSERT_EQ(wide.port->AllocPixels(32001, 1), 1);
    MemoryImageWriter bmp;
    EXPECT_EQ(BmpSaver().SaveTo(bmp, &wide, 72), -7);
    EXPECT_TRUE(bmp.Bytes().empty());
    MemoryImageWriter jpeg;
    // 32001 is too wide for the BMP saver but within the JPEG limit of 65000, so this file is
    // written and then refused on loading.
    ASSERT_EQ(JpgSaver().SaveTo(jpeg, &wide, 50, 0), 1);
    BaseBitmap back;
    EXPECT_EQ(icLoad(icBytes(jpeg.Bytes()), back), -3) << "wider than a bitmap takes";
    ASSERT_EQ(wide.port->AllocPixels(65001, 1), 1);
    EXPECT_EQ(JpgSaver().SaveTo(jpeg, &wide, 50, 0), -7);
    EXPECT_EQ(BmpSaver().GetSizeLimit(0), 32000);
    EXPECT_EQ(JpgSaver().GetSizeLimit(0), 65000);
    EXPECT_EQ(JpgLoader().GetFormatId(), ImageFormats::Jpeg);

    // Nothing to save.
    BaseBitmap empty;
    // A bitmap that was never initialised gives -6, distinct from the -7 for one that is too
    // large.
    EXPECT_EQ(BmpSaver().SaveTo(bmp, &empty, 72), -6);
    EXPECT_EQ(JpgSaver().SaveTo(jpeg, &empty, 50, 0), -6);
}

TEST(BitmapBmpPeer, HeaderPaddingAndPixels)
{
    TempFolder folder;
    // These widths cover every padding: 4 needs none, 1, 5 and 13 need one byte, 2 needs two and 3
    // needs three.
    for (int width : {1, 2, 3, 4, 5, 13}) {
        const icPicture pattern = icPattern(width, 7, 3);
        BaseBitmap bitmap;
        ASSERT_EQ(bitmap.InitType(width, 7, 24, 2, 0), 1);
        for (int y = 0; y < 7; ++y)
            bitmap.WritePixelRun(0, y, width, pattern.pixels.data() + size_t(y) * width * 3, 3, PixelModes::RGB, 0);
        MemoryImageWriter writer;
        ASSERT_EQ(BmpSaver().SaveTo(writer, &bitmap, BmpSaver::DefaultDotsPerInch), 1);
        const std::string bytes = icBytes(writer.Bytes());
        // Rows are rounded up to a multiple of four bytes. Width 5 has 15 bytes: (15 + 3) / 4 is
        // 4, times 4 gives 16.
        const uint32_t rowSize = (uint32_t(width) * 3 + 3) / 4 * 4;
        ASSERT_EQ(bytes.size(), 54 + rowSize * 7) << width;
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(icLE32(bytes, 2), bytes.size());
        EXPECT_EQ(icLE32(bytes, 6), 0u);
        // The pixels start after the 14-byte file header and the 40-byte info header.
        EXPECT_EQ(icLE32(bytes, 10), 54u);
        EXPECT_EQ(icLE32(bytes, 14), 40u);
        EXPECT_EQ(icLE32(bytes, 18), uint32_t(width));
        // A positive height means that the rows are stored from the bottom up, which the pixel
        // checks below rely on.
        EXPECT_EQ(icLE32(bytes, 22), 7u);
        EXPECT_EQ(icLE16(bytes, 26), 1u);
        EXPECT_EQ(icLE16(bytes, 28), 24u);
        EXPECT_EQ(icLE32(bytes, 30), 0u);
        EXPECT_EQ(icLE32(bytes, 34), rowSize * 7);
        EXPECT_EQ(icLE32(bytes, 38), 2834u);
        EXPECT_EQ(icLE32(bytes, 42), 2834u);
        EXPECT_EQ(icLE32(bytes, 46), 0u);
        EXPECT_EQ(icLE32(bytes, 50), 0u);
        // The first stored row is the picture's last, blue first; padding is zero.
        EXPECT_EQ(uint8_t(bytes[54]), pattern.pixels[size_t(6 * width * 3 + 2)]);
        // Red is the third byte of a stored pixel but the first one in the pattern. Row 6 is the
        // last of the seven.
        EXPECT_EQ(uint8_t(bytes[56]), pattern.pixels[size_t(6 * width * 3)]);
        for (int y = 0; y < 7; ++y)
            for (uint32_t i = uint32_t(width) * 3; i < rowSize; ++i) ASSERT_EQ(bytes[54 + y * rowSize + i], 0);

        folder.Write("saved.bmp", bytes);
        folder.Write("expected.ppm", icPnm(pattern));
        // compare prints its metric to stderr, hence the redirection, and null: discards the
        // difference picture. The output 0 means that no pixel differs.
        EXPECT_EQ(ShellOutput("(compare -metric AE " + ShellQuote(folder.Disk("saved.bmp")) + " "
                              + ShellQuote(folder.Disk("expected.ppm")) + " null: 2>&1)"),
                  "0")
                << width;
        EXPECT_EQ(ShellOutput("identify -format %wx%h " + ShellQuote(folder.Disk("saved.bmp"))),
                  std::to_string(width) + "x7");
    }
}

TEST(BitmapBmpPeer, ResolutionAndConvertedStores)
{
    // (dots per inch, pixels per metre)
    const struct {
        int32_t dpi;
        uint32_t perMetre;
    } resolutions[] = {{72, 2834}, {300, 11808}, {96, 3779}, {1, 39}, {0, 0}};
    // The figures equal 39.36 times the resolution, rounded: 300 gives 11808, 72 gives 2833.92 and
    // so 2834, 96 gives 3778.56 and so 3779. Zero is written as zero and is not replaced by a
    // default.
    for (const auto& r : resolutions) {
        BaseBitmap bitmap;
        ASSERT_EQ(bitmap.InitType(2, 2, 24, 2, 0), 1);
        MemoryImageWriter writer;
        ASSERT_EQ(BmpSaver().SaveTo(writer, &bitmap, r.dpi), 1);
        EXPECT_EQ(icLE32(icBytes(writer.Bytes()), 38), r.perMetre) << r.dpi;
    }
    // A grey float store is written as 8-bit RGB through the run conversion.
    BaseBitmap grey;
    ASSERT_EQ(grey.InitType(3, 1, 32, 1, 0), 1);
    const float values[3] = {0.0f, 1.0f, 2.0f};
    // The values are handed over in the store's own format, four bytes to a pixel. 2.0 lies above
    // white and must come out as 255, the same as 1.0.
    grey.port->WriteRunNative(0, 0, 3, reinterpret_cast<const uint8_t*>(values), 4, 0);
    MemoryImageWriter writer;
    ASSERT_EQ(BmpSaver().SaveTo(writer, &grey, 72), 1);
    const std::string bytes = icBytes(writer.Bytes());
    // The length 9 is passed explicitly because the literal begins with zero bytes and would
    // otherwise end at once. The three padding bytes of the row are not compared.
    EXPECT_EQ(bytes.substr(54, 9), std::string("\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF", 9));
}
