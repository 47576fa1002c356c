// Texture-file decoders and encoders on their own: round trips through every
// writer, hand-made files of the layouts that matter, and refusal of damaged
// data.

#include "platform/gpu/image/ImageCodecs.h"
#include "platform/gpu/image/PixelConvert.h"

#include "ImageTestSupport.h"

using namespace Tessarine::Platform::Gpu;
using namespace TessTest;

namespace {

// Returns only the first subresource, the top level of the first item, as packed RGBA bytes;
// smaller levels and further items are not looked at. A failed conversion is reported but does not
// stop the caller, so callers that index the result check its size or compare it whole.
std::vector<uint8_t> TopRgba8(const Image& image)
{
    Image rgba;
    EXPECT_TRUE(TopLevelAs(image, FORMAT_R8G8B8A8_UNORM, rgba));
    return std::vector<uint8_t>(rgba.Pixels().begin(), rgba.Pixels().begin() + rgba.Sub(0).size);
}

// An image of every shape the DDS container holds, its texels numbered.
Image Numbered(ResourceDimension dim, Format format, uint32_t w, uint32_t h, uint32_t d, uint32_t items,
               uint32_t mips, bool cube)
{
    Image image;
    EXPECT_TRUE(image.Allocate("test", dim, format, w, h, d, items, mips, cube));
    // A plain i * 31 would repeat every 256 bytes and hide data shifted by that much. The i / 251
    // term breaks the period: byte 0 is 0, while byte 256 is 1.
    for (size_t i = 0; i < image.Pixels().size(); ++i) image.Pixels()[i] = uint8_t(i * 31 + i / 251);
    return image;
}

// The CRC of PNG chunks (ISO 3309), bit by bit.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    // Starts from all ones and is inverted at the end, so empty input gives 0. The PNG test below
    // needs it to sign a header that it has edited.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The bracket is a mask: 0 - 1 is all ones and applies the polynomial when the low bit is
        // set, 0 - 0 leaves just the shift.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

} // namespace

TEST(ImageDdsTest, EveryShapeAndFormatRoundTrips)
{
    struct Case {
        const char* name;
        ResourceDimension dim;
        Format format;
        // items counts faces, not cubes: 6 for one cube, 12 for an array of two.
        uint32_t w, h, d, items, mips;
        bool cube;
    };
    // Mip counts run down to 1 x 1 in several rows, as 16 x 8 does in five levels. The 10 x 6 BC1
    // case has sizes that are no multiple of four, so blocks must be rounded up: its top level
    // takes 3 x 2 blocks.
    const Case cases[] = {
        {"rgba8 with mips", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_R8G8B8A8_UNORM, 16, 8, 1, 1, 5, false},
        {"bgra8", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_B8G8R8A8_UNORM, 5, 3, 1, 1, 1, false},
        {"bgrx8", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_B8G8R8X8_UNORM, 5, 3, 1, 1, 1, false},
        {"bc1 odd size", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_BC1_UNORM, 10, 6, 1, 1, 4, false},
        {"bc2", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_BC2_UNORM, 8, 8, 1, 1, 1, false},
        {"bc3 cube", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_BC3_UNORM, 8, 8, 1, 6, 4, true},
        {"bc4", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_BC4_UNORM, 8, 4, 1, 1, 1, false},
        {"bc5", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_BC5_UNORM, 8, 4, 1, 1, 1, false},
        {"bc6h (DX10)", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_BC6H_UF16, 8, 4, 1, 1, 2, false},
        {"bc7 array (DX10)", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_BC7_UNORM, 8, 8, 1, 3, 2, false},
        {"cube array (DX10)", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_R8G8B8A8_UNORM, 4, 4, 1, 12, 3, true},
        {"half float", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_R16G16B16A16_FLOAT, 4, 4, 1, 1, 1, false},
        {"float", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_R32G32B32A32_FLOAT, 4, 2, 1, 1, 1, false},
        {"r8 luminance", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_R8_UNORM, 7, 3, 1, 1, 1, false},
        {"a8", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_A8_UNORM, 7, 3, 1, 1, 1, false},
        {"565", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_B5G6R5_UNORM, 4, 4, 1, 1, 1, false},
        {"r11g11b10 (DX10)", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_R11G11B10_FLOAT, 4, 4, 1, 1, 1, false},
        {"volume", RESOURCE_DIMENSION_TEXTURE3D, FORMAT_R8G8B8A8_UNORM, 4, 4, 4, 1, 3, false},
        {"1d (DX10)", RESOURCE_DIMENSION_TEXTURE1D, FORMAT_R8G8B8A8_UNORM, 16, 1, 1, 1, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = Numbered(c.dim, c.format, c.w, c.h, c.d, c.items, c.mips, c.cube);
        std::vector<uint8_t> file;
        ASSERT_TRUE(EncodeDds(image, file));
        Image back;
        // Goes through the general entry point, so recognising the file as DDS is covered along
        // with decoding it.
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), back));
        ImageInfo info = back.Info();
        EXPECT_EQ(info.Width, c.w);
        EXPECT_EQ(info.Height, c.h);
        EXPECT_EQ(info.Depth, c.d);
        EXPECT_EQ(info.ArraySize, c.items);
        EXPECT_EQ(info.MipLevels, c.mips);
        EXPECT_EQ(info.Format, c.format);
        EXPECT_EQ(info.ResourceDimension, c.dim);
        EXPECT_EQ(info.MiscFlags, c.cube ? uint32_t(RESOURCE_MISC_TEXTURECUBE) : 0u);
        EXPECT_EQ(info.ImageFileFormat, IFF_DDS);
        // Compares the whole pixel store, that is all levels, faces and slices, so a subresource
        // written in the wrong order fails even when the header fields agree.
        EXPECT_TRUE(back.Pixels() == image.Pixels());
    }
}

TEST(ImageDdsTest, LegacyMaskedLayoutsBecomeGpuFormats)
{
    // Header of a legacy file with the given pixel format, 2x1 texels.
    auto legacy = [](uint32_t pfFlags, uint32_t bits, std::array<uint32_t, 4> masks, std::vector<uint8_t> texels) {
        // The 4-byte signature and the 124-byte header make 128, where the texels begin.
        std::vector<uint8_t> f(128 + texels.size(), 0);
        // Copies the value in the host's byte order, which gives the little-endian fields of the
        // format on a little-endian machine only.
        auto put = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
        std::memcpy(f.data(), "DDS ", 4);
        put(4, 124);
        put(8, 0x1007);
        put(12, 1);  // height
        put(16, 2);  // width
        put(76, 32);
        put(80, pfFlags);
        put(88, bits);
        // Masks go to offsets 92, 96, 100 and 104 in the order red, green, blue, alpha.
        for (int i = 0; i < 4; ++i) put(92 + 4 * i, masks[i]);
        put(108, 0x1000);
        std::copy(texels.begin(), texels.end(), f.begin() + 128);
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        Format format;
        std::vector<uint8_t> rgba; // of both texels
    };
    // In the 4444 case the first two bytes form 0xF321: the masks pick 3, 2, 1 and F, and each
    // nibble is doubled into 0x33, 0x22, 0x11, 0xFF. Layouts without an alpha mask must come out
    // opaque, whatever the spare byte holds: the 9 in RGBX is dropped.
    const Case cases[] = {
        {"24-bit BGR", legacy(0x40, 24, {0xFF0000, 0xFF00, 0xFF, 0}, {1, 2, 3, 4, 5, 6}), FORMAT_R8G8B8A8_UNORM,
         {3, 2, 1, 255, 6, 5, 4, 255}},
        {"32-bit RGBX", legacy(0x40, 32, {0xFF, 0xFF00, 0xFF0000, 0}, {1, 2, 3, 9, 4, 5, 6, 9}),
         FORMAT_R8G8B8A8_UNORM, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"4444", legacy(0x41, 16, {0xF00, 0xF0, 0xF, 0xF000}, {0x21, 0xF3, 0x00, 0x0F}), FORMAT_R8G8B8A8_UNORM,
         {0x33, 0x22, 0x11, 0xFF, 0xFF, 0, 0, 0}},
        {"A8L8", legacy(0x20001, 16, {0xFF, 0, 0, 0xFF00}, {10, 20, 30, 40}), FORMAT_R8G8_UNORM,
         {10, 0, 0, 255, 30, 0, 0, 255}},
        {"BGRA", legacy(0x41, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {1, 2, 3, 4, 5, 6, 7, 8}),
         FORMAT_B8G8R8A8_UNORM, {3, 2, 1, 4, 7, 6, 5, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        ASSERT_TRUE(DecodeDds(c.file.data(), c.file.size(), image));
        EXPECT_EQ(image.format, c.format);
        // A8L8 stays two bytes per texel, luminance then alpha, so the stored bytes are compared
        // instead of an RGBA conversion.
        if (c.format == FORMAT_R8G8_UNORM) {
            EXPECT_EQ(std::vector<uint8_t>(image.Data(0), image.Data(0) + 4), (std::vector<uint8_t>{10, 20, 30, 40}));
        } else {
            EXPECT_EQ(TopRgba8(image), c.rgba);
        }
    }
}

TEST(ImageDdsTest, DamagedFilesAreRefusedWithALogLine)
{
    // A cube with four levels, so that cuts fall in the header, between faces and inside small
    // levels.
    Image image = Numbered(RESOURCE_DIMENSION_TEXTURE2D, FORMAT_BC3_UNORM, 8, 8, 1, 6, 4, true);
    std::vector<uint8_t> good;
    ASSERT_TRUE(EncodeDds(image, good));
    GpuLogCapture log;
    // Every cut of the file.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        std::vector<uint8_t> part(good.begin(), good.begin() + cut);
        Image out;
        EXPECT_FALSE(DecodeDds(part.data(), part.size(), out)) << cut;
    }
    // Checked once after the loop: at least one cut must have logged this, while others may be
    // refused with another message.
    EXPECT_TRUE(log.Contains("DDS: file is truncated"));
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> f = good;
        std::memcpy(&f[at], &value, 4);
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* message;
    };
    // Offsets are those of the header built in the test above, 16 for width and 12 for height. An
    // 8 x 8 picture has at most four levels, so 20 must be refused.
    const Case cases[] = {
        {"huge width", patched(16, 0x7FFFFFFF), "out of range"},
        {"huge height", patched(12, 100000), "out of range"},
        {"zero width", patched(16, 0), "out of range"},
        {"too many mips", patched(28, 20), "mip levels"},
        {"unknown FourCC", patched(84, 0x12345678), "unsupported FourCC"},
        {"partial cube", patched(112, 0x200 | 0x400), "six faces"},
        {"bad header size", patched(4, 100), "not a DDS file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The captured lines are shared by all cases; clearing them keeps an earlier "out of
        // range" from satisfying the next check.
        GpuLogCapture::Lines().clear();
        Image out;
        EXPECT_FALSE(DecodeDds(c.file.data(), c.file.size(), out));
        EXPECT_TRUE(log.Contains(c.message));
    }
    // DX10 header with an absurd array size and an unknown format.
    Image array = Numbered(RESOURCE_DIMENSION_TEXTURE2D, FORMAT_R8G8B8A8_UNORM, 4, 4, 1, 2, 1, false);
    // Two array items make the encoder write the extended header, whose fields start at offset
    // 128, right after the basic one.
    std::vector<uint8_t> dx10;
    ASSERT_TRUE(EncodeDds(array, dx10));
    // Only the first entry spells out the tuple type; that is enough to fix the list's type, and
    // the others convert to it. With 0xFFFFFFFF items a total size worked out in 32 bits would
    // wrap, so the count has to be checked first.
    for (auto [at, value, message] : {std::tuple<size_t, uint32_t, const char*>{140, 0xFFFFFFFF, "array size"},
                                      {128, 200, "unsupported DXGI format"}, {132, 9, "resource dimension"}}) {
        std::vector<uint8_t> f = dx10;
        std::memcpy(&f[at], &value, 4);
        Image out;
        EXPECT_FALSE(DecodeDds(f.data(), f.size(), out)) << message;
        EXPECT_TRUE(log.Contains(message)) << message;
    }
}

TEST(ImageCodecTest, WritersAndReadersAgree)
{
    // Odd sizes exercise row padding: 13 texels of 3 bytes are 39 bytes, which BMP pads to 40.
    const uint32_t w = 13, h = 7;
    struct Case {
        ImageFileFormat format;
        bool alpha;
        // Largest difference allowed in any byte; 0 for the lossless formats, with room for JPEG's
        // loss.
        int tolerance;
    };
    const Case cases[] = {
        {IFF_PNG, true, 0}, {IFF_BMP, true, 0}, {IFF_BMP, false, 0}, {IFF_TGA, true, 0},
        {IFF_TGA, false, 0}, {IFF_TIFF, true, 0}, {IFF_TIFF, false, 0}, {IFF_JPG, false, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << (c.alpha ? " with alpha" : ""));
        std::vector<uint8_t> rgba = Pattern(w, h, c.alpha);
        if (c.format == IFF_JPG) {
            // Sets blue to a constant 128 in the reference too, so the comparison below stays
            // fair.
            for (size_t i = 2; i < rgba.size(); i += 4) rgba[i] = 128; // smooth, as photographs are
        }
        std::vector<uint8_t> file;
        ASSERT_TRUE(EncodeImage(ImageOf(rgba, w, h), c.format, file));
        ImageFileFormat detected;
        // Detection has only the bytes to go by, no file name, and must recognise each writer's
        // output.
        ASSERT_TRUE(DetectImageFileFormat(file.data(), file.size(), detected));
        EXPECT_EQ(detected, c.format);
        Image back;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), back));
        EXPECT_EQ(back.fileFormat, c.format);
        EXPECT_LE(MaxDifference(TopRgba8(back), rgba), c.tolerance);
    }
}

TEST(ImageCodecTest, PngKeepsGreyAndSixteenBits)
{
    Image grey16;
    ASSERT_TRUE(grey16.Allocate2D("test", FORMAT_R16_UNORM, 3, 2));
    // Values such as 10007 (0x2717) have unequal high and low bytes, so a path that drops to 8
    // bits and widens again cannot restore them. The largest, 50007, still fits in 16 bits.
    for (uint32_t i = 0; i < 6; ++i) reinterpret_cast<uint16_t*>(grey16.Data(0))[i] = uint16_t(i * 10000 + 7);
    Image rgba16;
    ASSERT_TRUE(rgba16.Allocate2D("test", FORMAT_R16G16B16A16_UNORM, 2, 2));
    for (uint32_t i = 0; i < 16; ++i) reinterpret_cast<uint16_t*>(rgba16.Data(0))[i] = uint16_t(i * 4000 + 1);
    for (const Image* image : {&grey16, &rgba16}) {
        std::vector<uint8_t> file;
        ASSERT_TRUE(EncodePng(*image, file));
        Image back;
        ASSERT_TRUE(DecodePng(file.data(), file.size(), back));
        // The format must survive as well: grey must not come back widened to four channels.
        EXPECT_EQ(back.format, image->format);
        EXPECT_TRUE(back.Pixels() == image->Pixels());
    }
}

TEST(ImageCodecTest, PngOfSeveralMegabytesDecodesAsItsPixels)
{
    // Pictures whose filtered rows run to several megabytes are deflated a
    // run of rows at a time: each format's file decodes to its own pixels
    // (the runs joined at row boundaries: noise on the left, flat colour on
    // the right, so that runs start with and without a long match behind
    // them), and the same pixels give the same file.
    struct Case {
        Format format;
        uint32_t width, height;
    };
    // Pixel data runs from about 2.25 million bytes (2048 x 1101 x 1) to 5.1 million (640 x 999 x
    // 8), with 1, 2, 4 and 8 bytes per pixel.
    const Case cases[] = {{FORMAT_R8G8B8A8_UNORM, 1280, 720},
                          {FORMAT_R8_UNORM, 2048, 1101},
                          {FORMAT_R16_UNORM, 1024, 1500},
                          {FORMAT_R16G16B16A16_UNORM, 640, 999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.width << " x " << c.height);
        Image image;
        ASSERT_TRUE(image.Allocate2D("test", c.format, c.width, c.height));
        // A fixed seed makes the noise the same on each run. It must not be zero, because the
        // shifts and XORs below would then yield zero for ever.
        uint32_t state = 2463534242u;
        // Derived from the totals, so one loop fills each format: 5114880 / (640 * 999) gives 8.
        const size_t pixelBytes = image.Pixels().size() / (size_t(c.width) * c.height);
        for (uint32_t y = 0; y < c.height; ++y) {
            uint8_t* row = image.Row(y);
            for (size_t i = 0; i < size_t(c.width) * pixelBytes; ++i) {
                state ^= state << 13, state ^= state >> 17, state ^= state << 5;
                // The flat half changes only every seventh row, so neighbouring rows mostly match:
                // in RGBA8, rows 14 to 20 all hold 2, 3, 4, 5.
                row[i] = i < size_t(c.width / 2) * pixelBytes ? uint8_t(state) : uint8_t(y / 7 + i % pixelBytes);
            }
        }
        std::vector<uint8_t> file, again;
        ASSERT_TRUE(EncodePng(image, file));
        ASSERT_TRUE(EncodePng(image, again));
        // Two encodings of one image must match byte for byte, so the way the work is split must
        // not leak into the file.
        EXPECT_TRUE(file == again);
        Image back;
        ASSERT_TRUE(DecodePng(file.data(), file.size(), back));
        EXPECT_EQ(back.format, image.format);
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.height, c.height);
        EXPECT_TRUE(back.Pixels() == image.Pixels());
    }
}

TEST(ImageCodecTest, TgaReadsRunLengthPacketsAndBottomUpRows)
{
    // 3x2, 24 bits, bottom-up: a run of three blue texels (the bottom row),
    // then three raw texels (the top row).
    std::vector<uint8_t> file = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0,
                                 0x82, 255, 0, 0,
                                 0x02, 0, 0, 255, 0, 255, 0, 9, 9, 9};
    Image image;
    ASSERT_TRUE(DecodeTga(file.data(), file.size(), image));
    // Rows come out top first, so the second packet in the file leads the result, and stored
    // blue-green-red order is swapped: 255, 0, 0 becomes 0, 0, 255 with opaque alpha.
    EXPECT_EQ(TopRgba8(image), (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 9, 9, 9, 255,
                                                     0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
    // A run packet longer than the picture is cut; a missing packet is refused.
    std::vector<uint8_t> longRun = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0, 0xFF, 1, 2, 3};
    // The packet asks for 128 texels where the picture has two; decoding must stop at the
    // picture's end and still succeed.
    EXPECT_TRUE(DecodeTga(longRun.data(), longRun.size(), image));
    GpuLogCapture log;
    // Takes the last texel and one byte of the texel before it, so the raw packet promises more
    // than the file holds.
    file.resize(file.size() - 4);
    EXPECT_FALSE(DecodeTga(file.data(), file.size(), image));
    EXPECT_TRUE(log.Contains("TGA: file is truncated"));
}

TEST(ImageCodecTest, EveryDecoderRefusesEveryCutOfItsFile)
{
    std::vector<uint8_t> rgba = Pattern(9, 5, true);
    GpuLogCapture log;
    for (ImageFileFormat format : {IFF_PNG, IFF_JPG, IFF_BMP, IFF_TGA, IFF_TIFF}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        std::vector<uint8_t> file;
        ASSERT_TRUE(EncodeImage(ImageOf(rgba, 9, 5), format, file));
        // The first cut is empty, so decoders must cope with a size of 0 and a pointer that may be
        // null. The bound stops short of the file that lacks only its last byte.
        for (size_t cut = 0; cut + 1 < file.size(); cut += 3) {
            std::vector<uint8_t> part(file.begin(), file.begin() + cut);
            Image out;
            // Counting lines ties the log check to this one call; searching for text could find a
            // line from an earlier cut.
            size_t before = GpuLogCapture::Lines().size();
            bool ok = DecodeImage(part.data(), part.size(), out);
            // JPEG's reader fills a cut-off end with grey, as libjpeg does.
            if (format != IFF_JPG) {
                EXPECT_FALSE(ok) << cut;
            }
            // Holds for JPEG too: it may accept a cut file, but when it refuses one it must say
            // why.
            if (!ok) {
                EXPECT_GT(GpuLogCapture::Lines().size(), before) << cut;
            }
        }
    }
}

TEST(ImageCodecTest, BlockCompressionKeepsSolidBlocks)
{
    std::vector<uint8_t> rgba = BlockPattern(16, 8, true);
    for (Format format : {FORMAT_BC1_UNORM, FORMAT_BC2_UNORM, FORMAT_BC3_UNORM, FORMAT_BC4_UNORM, FORMAT_BC5_UNORM}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        Image compressed;
        ASSERT_TRUE(ConvertImage(ImageOf(rgba, 16, 8), format, compressed));
        std::vector<uint8_t> back = TopRgba8(compressed);
        // Fatal, because the loop below indexes back by the size of rgba.
        ASSERT_EQ(back.size(), rgba.size());
        for (size_t i = 0; i < rgba.size(); ++i) {
            int channel = int(i % 4);
            int expected = rgba[i];
            // BC4 keeps red only and BC5 red and green. Channels that are not stored read as 0,
            // and alpha reads as 255.
            if (format == FORMAT_BC4_UNORM && channel > 0) expected = channel == 3 ? 255 : 0;
            if (format == FORMAT_BC5_UNORM && channel > 1) expected = channel == 3 ? 255 : 0;
            // BC1 keeps only binary alpha: these blocks' alpha go opaque.
            if (format == FORMAT_BC1_UNORM && channel == 3) continue;
            // BC2 stores alpha in 4 bits, levels 17 apart, so rounding can be off by 8.5. The
            // colour endpoints have 5 or 6 bits, where a 5-bit step of about 8 gives an error near
            // 4.
            int tolerance = format == FORMAT_BC2_UNORM && channel == 3 ? 9 : 4;
            // Fatal on purpose: a wrong block would otherwise report a failure for each of its
            // bytes.
            ASSERT_NEAR(back[i], expected, tolerance) << "byte " << i;
        }
    }
}

TEST(ImageCodecTest, HalfFloatsAndResampling)
{
    // All are exact half floats, so equality is required. They include the largest finite value
    // 65504, the smallest normal 2^-14 and the smallest subnormal 2^-24.
    for (float v : {0.0f, 1.0f, -2.5f, 0.333251953125f, 65504.0f, 6.103515625e-05f, 5.9604644775390625e-08f})
        EXPECT_EQ(HalfToFloat(FloatToHalf(v)), v) << v;
    // Values beyond the half range become infinity, not the largest finite number.
    EXPECT_EQ(FloatToHalf(1e6f), 0x7C00);
    EXPECT_EQ(FloatToHalf(1.0f), 0x3C00);
    // 4x2 -> 2x1 averages 2x2 squares; point sampling takes one texel.
    const float src[8 * 4] = {0, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0, 12, 0, 0, 0,
                              0, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0, 12, 0, 0, 0};
    float dst[2 * 4];
    // The first square has reds 0 and 4 in both rows, giving 2; the second has 8 and 12, giving
    // 10. Index 4 is the red of the second texel.
    ResampleRgba(src, 4, 2, dst, 2, 1, false);
    EXPECT_FLOAT_EQ(dst[0], 2.0f);
    EXPECT_FLOAT_EQ(dst[4], 10.0f);
    // Point sampling takes the texel under the target's centre: (0 + 0.5) * 4 / 2 = 1 picks the 4,
    // and (1 + 0.5) * 2 = 3 picks the 12.
    ResampleRgba(src, 4, 2, dst, 2, 1, true);
    EXPECT_FLOAT_EQ(dst[0], 4.0f);
    EXPECT_FLOAT_EQ(dst[4], 12.0f);
}

TEST(ImageCodecTest, ConversionsBetweenTextureFormats)
{
    std::vector<uint8_t> rgba = Pattern(6, 4, true);
    Image source = ImageOf(rgba, 6, 4);
    for (Format format : {FORMAT_B8G8R8A8_UNORM, FORMAT_R16G16B16A16_UNORM, FORMAT_R16G16B16A16_FLOAT,
                          FORMAT_R32G32B32A32_FLOAT, FORMAT_R10G10B10A2_UNORM}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        Image converted;
        ASSERT_TRUE(ConvertImage(source, format, converted));
        EXPECT_EQ(converted.format, format);
        // Formats with at least 8 bits per channel must return the exact bytes. R10G10B10A2 has
        // two bits of alpha, levels 0, 85, 170 and 255, so a value halfway is off by 42.5, hence
        // 43.
        EXPECT_LE(MaxDifference(TopRgba8(converted), rgba), format == FORMAT_R10G10B10A2_UNORM ? 43 : 0);
    }
    Image bgra;
    ASSERT_TRUE(ConvertImage(source, FORMAT_B8G8R8A8_UNORM, bgra));
    // Byte 0 of BGRA is blue, which sits at index 2 of the RGBA source.
    EXPECT_EQ(bgra.Data(0)[0], rgba[2]);
    EXPECT_EQ(bgra.Data(0)[2], rgba[0]);
    GpuLogCapture log;
    Image out;
    // BC7 can be stored in a DDS file, but converting to it is refused with a log line.
    EXPECT_FALSE(ConvertImage(source, FORMAT_BC7_UNORM, out));
    EXPECT_TRUE(log.Contains("no conversion"));
    // A full mip chain averages down to the mean colour.
    Image mips;
    ASSERT_TRUE(mips.Allocate("test", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_R8G8B8A8_UNORM, 4, 4, 1, 1, 3));
    // Red alternates 100 and 200 by column, so each 2 x 2 square averages to 150 on the middle
    // level, and the last level must stay at 150.
    for (uint32_t i = 0; i < 16; ++i) mips.Data(0)[i * 4] = i % 2 ? 200 : 100;
    ASSERT_TRUE(GenerateMipLevels(mips));
    EXPECT_EQ(mips.Data(2)[0], 150);
}

TEST(ImageCodecTest, ImageSizesAreBounded)
{
    GpuLogCapture log;
    Image image;
    // One past the largest side, 16384, with so few pixels that only the check on the side can
    // refuse it.
    EXPECT_FALSE(image.Allocate2D("test", FORMAT_R8G8B8A8_UNORM, 16385, 1));
    // Each side is allowed, but 16384 * 16384 * 16 is 2^32, which is 0 in 32 bits. The total
    // therefore has to be computed in a wider type.
    EXPECT_FALSE(image.Allocate2D("test", FORMAT_R32G32B32A32_FLOAT, 16384, 16384)); // 4 GiB
    EXPECT_FALSE(image.Allocate2D("test", Format(200), 4, 4));
    EXPECT_TRUE(log.Contains("too large"));
    EXPECT_TRUE(log.Contains("unsupported pixel format"));
    // A BMP claiming a huge size with no pixels behind it.
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(EncodeBmp(ImageOf(Pattern(4, 4, false), 4, 4), bmp));
    uint32_t huge = 100000;
    // Overwrites the width field only; the rest of the file still describes 4 x 4 pixels.
    std::memcpy(&bmp[18], &huge, 4);
    EXPECT_FALSE(DecodeBmp(bmp.data(), bmp.size(), image));
    EXPECT_TRUE(log.Contains("BMP: image size out of range"));
    Image nothing;
    std::vector<uint8_t> file;
    EXPECT_FALSE(EncodeImage(nothing, IFF_PNG, file));
    // GIF can be decoded but has no writer, so encoding to it fails with a message instead of
    // leaving an empty file behind a success.
    EXPECT_FALSE(EncodeImage(ImageOf(Pattern(4, 4, false), 4, 4), IFF_GIF, file));
    EXPECT_TRUE(log.Contains("cannot write image file format 6"));
}

TEST(ImageCodecTest, DecodersCheckTheFormatAndSizeBeforeAllocating)
{
    // The decoder behind GIF and Radiance reads any format it knows; a TGA
    // header sent down the Radiance path once allocated hundreds of MB.
    const std::vector<uint8_t> tgaHeader = {0, 0, 2, 0, 0, 0x61, 0x40, 0, 0x1b, 0x46, 0, 0x10, 0x80, 0x08, 0,
                                            0x20, 0x08, 0, 0, 0x08, 0x28, 0x08, 0xaf};
    // A valid PNG, used to show that the Radiance decoder turns down a well-formed file of another
    // format.
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(ImageOf(Pattern(4, 4, false), 4, 4), png));
    const std::string hdrText = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 16384 +X 16384\n";
    std::vector<uint8_t> hugeHdr(hdrText.begin(), hdrText.end());
    // 64 bytes cannot hold 16384 scanlines, so the size in the text header has to be weighed
    // against the bytes left in the file.
    hugeHdr.insert(hugeHdr.end(), 64, 0x80);
    // A GIF's screen of 16384 x 16384 in a 13-byte header.
    const std::vector<uint8_t> hugeGif = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x40, 0x00, 0x40, 0, 0, 0};
    // A screen of 1024 x 1024 in 64 bytes: more than LZW codes of 12 bits
    // could fill.
    std::vector<uint8_t> largeGif = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x04, 0x00, 0x04, 0, 0, 0};
    // 51 bytes follow the 13-byte header, room for 34 codes of 12 bits. At up to about 4096 pixels
    // each they reach some 139000 of the 1048576 needed.
    largeGif.resize(64, 0);
    // Run-length scanlines of 16 pixels: cut after a scanline's header, the
    // reader behind Radiance once read runs of length 0 from past the end
    // for ever; a run of length 0 inside the file did the same.
    const std::string smallText = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4 +X 16\n";
    std::vector<uint8_t> cutHdr(smallText.begin(), smallText.end());
    // A scanline header whose last two bytes give the width, 16, as the text header does, with no
    // run data after it.
    cutHdr.insert(cutHdr.end(), {2, 2, 0, 16});
    std::vector<uint8_t> zeroRunHdr = cutHdr;
    // 0x90 is a run of 16; the zero after the first one is the empty run, and real data follows it
    // inside the file.
    zeroRunHdr.insert(zeroRunHdr.end(), {0x90, 1, 0, 0x90, 1});
    // A JPEG of 16000 x 16000 cut right after its scan header.
    std::vector<uint8_t> cutJpeg;
    ASSERT_TRUE(EncodeJpeg(ImageOf(Pattern(16, 16, false), 16, 16), cutJpeg));
    // Walks the segments from just after the two-byte start marker. The big-endian length counts
    // its own two bytes but not the marker, hence the step of 2 + length.
    for (size_t at = 2; at + 4 < cutJpeg.size();) {
        const uint8_t marker = cutJpeg[at + 1];
        const size_t length = size_t(cutJpeg[at + 2]) << 8 | cutJpeg[at + 3];
        if (marker == 0xC0) {
            // In the frame header the height is at offset 5 and the width at 7, high byte first:
            // 16000 becomes 0x3E, 0x80.
            for (size_t i : {at + 5, at + 7}) cutJpeg[i] = uint8_t(16000 >> 8), cutJpeg[i + 1] = uint8_t(16000 & 0xFF);
        }
        at += 2 + length;
        if (marker == 0xDA) {
            // at is already past the scan header, so this drops all the compressed data. The walk
            // must end here, because that data is not made of segments.
            cutJpeg.resize(at);
            break;
        }
    }
    // A PNG whose header says 16384 x 16384 in front of 4 x 4 pixels.
    std::vector<uint8_t> hugePng;
    ASSERT_TRUE(EncodePng(ImageOf(Pattern(4, 4, false), 4, 4), hugePng));
    // Big-endian width at 16 and height at 20. The two high bytes are already zero for a size of
    // 4, so 0x40, 0 in the low ones gives 16384.
    for (size_t at : {16, 20}) hugePng[at + 2] = 0x40, hugePng[at + 3] = 0;
    // The checksum covers the chunk's 4-byte type and 13 data bytes, 17 from offset 12, and is
    // stored at 29, high byte first. With the old value the decoder could refuse the file for its
    // checksum and never reach the size check.
    const uint32_t crc = Crc32(&hugePng[12], 17);
    for (int i = 0; i < 4; ++i) hugePng[29 + i] = uint8_t(crc >> (24 - 8 * i));
    // An uncompressed grey TIFF of 16384 x 16384 whose one strip is a byte.
    std::vector<uint8_t> hugeTiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 9, 0};
    // Pairs of tag and value in ascending order, as TIFF wants its directory. The strip offset 122
    // is 8 bytes of header, 2 of entry count, 9 entries of 12 bytes and 4 for the next directory's
    // offset; adding a tag would move it.
    const uint16_t tags[9][2] = {{256, 16384}, {257, 16384}, {258, 8}, {259, 1}, {262, 1},
                                 {273, 122},   {277, 1},     {278, 16384}, {279, 1}};
    for (const auto& [tag, value] : tags) {
        // Strip offset and byte count are written as 32-bit values (type 4), the others as 16-bit
        // ones (type 3).
        const bool isLong = tag == 273 || tag == 279;
        hugeTiff.insert(hugeTiff.end(), {uint8_t(tag), uint8_t(tag >> 8), uint8_t(isLong ? 4 : 3), 0, 1, 0, 0, 0,
                                         uint8_t(value), uint8_t(value >> 8), 0, 0});
    }
    // Four zero bytes end the chain of directories, and one more is the whole strip, 123 bytes in
    // all.
    hugeTiff.resize(hugeTiff.size() + 4 + 1, 0);
    struct Case {
        const char* name;
        // A direct pointer to one decoder skips format detection, so a file can be given to the
        // wrong decoder on purpose.
        bool (*decode)(const uint8_t*, size_t, Image&);
        std::vector<uint8_t> file;
        const char* log;
    };
    const Case cases[] = {
        {"TGA as Radiance", &DecodeHdr, tgaHeader, "HDR: wrong file signature"},
        {"PNG as Radiance", &DecodeHdr, png, "HDR: wrong file signature"},
        {"TGA as GIF", &DecodeGif, tgaHeader, "GIF: wrong file signature"},
        {"Radiance as GIF", &DecodeGif, hugeHdr, "GIF: wrong file signature"},
        {"huge Radiance", &DecodeHdr, hugeHdr, "HDR: file is too short for its image size (16384 x 16384)"},
        {"huge GIF", &DecodeGif, hugeGif, "GIF: file is too short for its image size (16384 x 16384)"},
        {"large GIF", &DecodeGif, largeGif, "GIF: file is too short for its image size (1024 x 1024)"},
        {"huge PNG", &DecodePng, hugePng, "PNG: file is too short for its image size (16384 x 16384)"},
        {"huge TIFF", &DecodeTiff, hugeTiff, "TIFF: file is too short for its image size (16384 x 16384)"},
        {"Radiance cut inside its scanlines", &DecodeHdr, cutHdr, "HDR: a scanline runs past the end of the file"},
        {"Radiance run of length 0", &DecodeHdr, zeroRunHdr, "HDR: a scanline runs past the end of the file"},
        {"JPEG cut after its scan header", &DecodeJpeg, cutJpeg,
         "JPEG: file is too short for its image size (16000 x 16000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, since several cases expect the same text.
        GpuLogCapture log;
        Image image;
        EXPECT_FALSE(c.decode(c.file.data(), c.file.size(), image));
        // A refusal must also leave the caller's image without pixels.
        EXPECT_TRUE(image.Empty());
        EXPECT_TRUE(log.Contains(c.log));
    }
}

TEST(ImageCodecTest, RadianceScanlinesOfRunsAndDumpsDecode)
{
    // Two scanlines of 8 pixels, every channel a run but red on the second
    // line, which dumps its eight values; exponent 129 scales by 1/128.
    const std::string text = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 8\n";
    std::vector<uint8_t> file(text.begin(), text.end());
    // 0x88 is 128 + 8, a run of eight. Channels follow one another for the whole line: red 128,
    // green 64, blue 32, then exponent 129.
    file.insert(file.end(), {2, 2, 0, 8, 0x88, 128, 0x88, 64, 0x88, 32, 0x88, 129});
    // Here the red count is a plain 8, so eight literal bytes follow, 0 to 112 in steps of 16.
    file.insert(file.end(), {2, 2, 0, 8, 8, 0, 16, 32, 48, 64, 80, 96, 112, 0x88, 64, 0x88, 32, 0x88, 129});
    Image image;
    ASSERT_TRUE(DecodeHdr(file.data(), file.size(), image));
    ASSERT_EQ(image.width, 8u);
    ASSERT_EQ(image.height, 2u);
    const float* pixels = reinterpret_cast<const float*>(image.Data(0));
    // Pixel 0 is 128, 64 and 32 over 128, that is 1, 0.5 and 0.25. The format has no alpha, so the
    // decoder fills in 1.
    EXPECT_FLOAT_EQ(pixels[0], 1.0f);
    EXPECT_FLOAT_EQ(pixels[1], 0.5f);
    EXPECT_FLOAT_EQ(pixels[2], 0.25f);
    EXPECT_FLOAT_EQ(pixels[3], 1.0f);
    // Fourth pixel of the second line, whose dumped red is 48, so 0.375. Its green comes from the
    // run right after the dump, which shows that the reader ended the dump at the right byte.
    EXPECT_FLOAT_EQ(pixels[(8 + 3) * 4], 48.0f / 128.0f);
    EXPECT_FLOAT_EQ(pixels[(8 + 3) * 4 + 1], 0.5f);
}
