// TGA and Radiance pictures written by ImageMagick, read into textures and
// read back: every TGA kind ImageMagick writes (24 and 32 bits, run-length,
// colour-mapped, grey, either origin) and Radiance files in both scanline
// forms, compared with ImageMagick's own reading of the same file.
#include "ImageReaderTestSupport.h"
#include "TextureTestSupport.h"

#include "d3d11/RadianceHdr.h"
#include "d3d11/TGALoader.h"
#include "d3d11/Texture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace TessTest;
using Tessarine::D3D11::LoadRadianceHdr;
using Tessarine::D3D11::Texture;
using Tessarine::D3D11::TGALoader;

namespace {

// 4 x 2: red, lime, blue, white over black, grey, yellow, cyan.
const char* const kPicture = "-size 1x1 xc:red xc:lime xc:blue xc:white +append "
                             "\\( xc:black xc:gray50 xc:yellow xc:cyan +append \\) -append";
// Each word is one R8G8B8A8 texel with red in the lowest byte and alpha in the highest: 0xFF0000FF
// is opaque red, 0xFFFF0000 opaque blue.
const uint32_t kTopRow[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
const uint32_t kBottomRow[4] = {0xFF000000u, 0xFF7F7F7Fu, 0xFF00FFFFu, 0xFFFFFF00u};

// gtest builds a new fixture, and so a new folder, for every test. Within one test the cases reuse
// one file name, so each conversion replaces the file of the case before.
class ImageReaderPeerGpuFixture : public TextureGpuFixture {
protected:
    // Converts the picture with the given options and returns the bytes of the written file; the
    // extension of the file name selects the format. A failed conversion is only recorded here and
    // the function still returns, possibly with no bytes, so callers check sizes before they
    // index.
    std::vector<uint8_t> Magick(const std::string& options, const std::string& file)
    {
        const std::string path = m_folder.Disk(file);
        // The options follow the picture so that they act on the finished 4 x 2 image, and stay
        // unquoted so that the shell splits them into separate arguments. Only the path is quoted.
        EXPECT_EQ(ShellStatus(std::string("convert ") + kPicture + " " + options + " " + ShellQuote(path)), 0);
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    TempFolder m_folder;
};

// ImageMagick's reading of its own file: red, green, blue per pixel in 0..1
// (a grey pixel's value three times).
std::vector<float> MagickPixels(const std::string& path)
{
    // The text form prints one line per pixel with channels from 0 to 65535, after a header line
    // that starts with '#'.
    std::istringstream lines(ShellOutput("convert " + ShellQuote(path) + " -depth 16 txt:"));
    std::vector<float> values;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        unsigned r = 0, g = 0, b = 0;
        const size_t open = line.find('(');
        // Scanning starts at the parenthesis because the pixel's coordinates come before it on the
        // line.
        const int read = open == std::string::npos ? 0 : std::sscanf(line.c_str() + open, "(%u,%u,%u", &r, &g, &b);
        // With one value the scan stops at the missing comma and returns 1. Lines with any other
        // count than 1 or 3 are dropped, which the callers notice through the size of the result.
        if (read == 1) g = b = r; // a grey picture's one value
        else if (read != 3) continue;
        values.insert(values.end(), {r / 65535.0f, g / 65535.0f, b / 65535.0f});
    }
    return values;
}

using TGALoaderPeerGpuTest = ImageReaderPeerGpuFixture;
using RadianceHdrPeerGpuTest = ImageReaderPeerGpuFixture;

TEST_F(TGALoaderPeerGpuTest, ImageMagickPicturesBecomeRgbaTextures)
{
    struct Case {
        const char* options;
        // Byte 2 and byte 16 of the TGA header: type 2 is true colour, type 10 the same with
        // run-length packets.
        uint8_t type, bits;
        bool runLength;
        uint32_t alpha; // alpha of every texel, in the top byte
    };
    const Case cases[] = {
        {"-type TrueColor", 2, 24, false, 0xFF000000u},
        {"-orient TopLeft -type TrueColor", 2, 24, false, 0xFF000000u},
        {"-alpha on -channel A -fx 0.5 +channel", 2, 32, false, 0x7F000000u},
        {"-type TrueColor -compress RLE", 10, 24, true, 0xFF000000u},
        {"-alpha on -channel A -fx 0.5 +channel -compress RLE", 10, 32, true, 0x7F000000u},
        {"-orient TopLeft -alpha on -compress RLE", 10, 32, true, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::vector<uint8_t> file = Magick(c.options, "picture.tga");
        // A TGA header takes 18 bytes; without them the reads of bytes 2, 16 and 17 below would
        // run past the end.
        ASSERT_GT(file.size(), 18u);
        // Proves that ImageMagick really wrote the kind this case is about; otherwise the case
        // could pass on another reading path.
        ASSERT_EQ(file[2], c.type);
        ASSERT_EQ(file[16], c.bits);

        Ref<Texture> texture(new Texture());
        TGALoader loader;
        ByteStream stream(file);
        ASSERT_TRUE(loader.Load(texture.Get(), *stream, nullptr, 0));
        EXPECT_EQ(loader.m_width, 4u);
        EXPECT_EQ(loader.m_height, 2u);
        EXPECT_EQ(loader.m_bitsPerPixel, c.bits);
        ASSERT_EQ(texture->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
        const std::vector<uint8_t> texels = Read(texture->GetTexture());
        // 4 x 2 texels of 4 bytes, for 24-bit files too: their missing alpha is filled in as 0xFF.
        ASSERT_EQ(texels.size(), 32u);
        // ImageMagick writes its top row first whatever the origin flag says
        // (and reads its files back so). The format (and ffmpeg, Blender)
        // has a bottom-left file's first row at the bottom: such a picture
        // comes out flipped, a top-left one as stored, in either kind.
        const bool topLeft = (file[17] & 0x20) != 0;
        // Example for a file without the top-left bit: its first stored row, red to white, belongs
        // at the bottom, so texel row 0 must be black, grey, yellow, cyan.
        const uint32_t* first = topLeft ? kTopRow : kBottomRow;
        const uint32_t* second = topLeft ? kBottomRow : kTopRow;
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(x);
            // Swaps the constant's alpha for the case's own: red 0xFF0000FF with alpha 0x7F000000
            // gives 0x7F0000FF.
            EXPECT_EQ(Word(texels, x), (first[x] & 0xFFFFFFu) | c.alpha);
            EXPECT_EQ(Word(texels, 4 + x), (second[x] & 0xFFFFFFu) | c.alpha);
        }
    }
}

// Palette and grey conversion may change the colours, so the expected values come from
// ImageMagick's reading of the same file and not from the row constants.
TEST_F(TGALoaderPeerGpuTest, ColourMappedAndGreyPicturesAreRead)
{
    for (const char* options : {"-type Palette", "-colorspace gray -type Grayscale", "-type Palette -compress RLE",
                                "-orient TopLeft -colorspace gray -type Grayscale -compress RLE"}) {
        SCOPED_TRACE(options);
        const std::vector<uint8_t> file = Magick(options, "mapped.tga");
        ASSERT_GT(file.size(), 18u);
        const std::vector<float> magick = MagickPixels(m_folder.Disk("mapped.tga"));
        ASSERT_EQ(magick.size(), 24u);
        // Must exist before the load, since the test also requires that these kinds are read
        // without a log record.
        LogCapture log;
        Ref<Texture> texture(new Texture());
        TGALoader loader;
        ByteStream stream(file);
        ASSERT_TRUE(loader.Load(texture.Get(), *stream, nullptr, 0));
        EXPECT_TRUE(log.Records().empty());
        ASSERT_EQ(texture->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
        const std::vector<uint8_t> texels = Read(texture->GetTexture());
        ASSERT_EQ(texels.size(), 32u);
        // ImageMagick's rows are the file's (see above): a bottom-left
        // picture's rows swap.
        const bool topLeft = (file[17] & 0x20) != 0;
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            // Adding 4 modulo 8 swaps the two rows of four: texel 0 is compared with pixel 4,
            // texel 5 with pixel 1.
            const int magickPixel = topLeft ? i : (i + 4) % 8;
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(texels[size_t(4 * i + channel)], magick[size_t(3 * magickPixel + channel)] * 255.0f, 1.0f);
            EXPECT_EQ(texels[size_t(4 * i + 3)], 255);
        }
    }
}


TEST_F(RadianceHdrPeerGpuTest, BothScanlineFormsMatchImageMagicksReading)
{
    struct Case {
        const char* options;
        uint32_t width, height;
        bool runLength;
    };
    const Case cases[] = {
        {"", 4, 2, false},               // narrower than 8 pixels: flat scanlines
        {"-scale 400%", 16, 8, true},    // run-length scanlines
        {"-scale 1000%x100%", 40, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::vector<uint8_t> file = Magick(c.options, "picture.hdr");
        const std::vector<float> expected = MagickPixels(m_folder.Disk("picture.hdr"));
        ASSERT_EQ(expected.size(), size_t(c.width) * c.height * 3);
        // The first scanline starts 2, 2 exactly in the run-length form.
        const size_t data = std::string(file.begin(), file.end()).find("+X");
        ASSERT_NE(data, std::string::npos);
        // The resolution line is the last of the header, so the pixel data begin right after the
        // line break that follows "+X".
        const size_t start = std::string(file.begin(), file.end()).find('\n', data) + 1;
        EXPECT_EQ(file[start] == 2 && file[start + 1] == 2, c.runLength);

        Ref<Texture> texture(new Texture());
        ByteStream stream(file);
        ASSERT_TRUE(LoadRadianceHdr(texture.Get(), *stream));
        // The picture's values lie within 0 to 1, so half floats are enough;
        // BrightPicturesNeedFullFloats covers the other choice.
        ASSERT_EQ(texture->GetFormat(), Gpu::FORMAT_R16G16B16A16_FLOAT);
        ASSERT_EQ(texture->GetWidth(), c.width);
        ASSERT_EQ(texture->GetHeight(), c.height);
        const std::vector<uint8_t> texels = Read(texture->GetTexture());
        ASSERT_EQ(texels.size(), size_t(c.width) * c.height * 8);
        for (size_t i = 0; i < size_t(c.width) * c.height; ++i) {
            uint16_t halves[4];
            std::memcpy(halves, &texels[i * 8], 8);
            // The tolerance covers the coarse 8-bit mantissas: a full channel stored as 128 with
            // exponent 129 reads as 128.5 / 128 = 1.0039, not 1.
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_NEAR(HalfToFloat(halves[ch]), expected[i * 3 + ch], 0.01f) << "pixel " << i << " channel " << ch;
            // The file has no alpha; its fourth byte is the shared exponent, so alpha must come
            // out as one.
            ASSERT_EQ(HalfToFloat(halves[3]), 1.0f);
        }
    }
}

// A flat file of one pixel value.
std::vector<uint8_t> FlatHdr(uint32_t width, uint32_t height, const uint8_t rgbe[4])
{
    std::vector<uint8_t> file = HdrHeader("-Y " + std::to_string(height) + " +X " + std::to_string(width));
    // Pixels are stored raw. For widths of 8 and more a first pixel starting 2, 2 would be taken
    // for a run-length scanline, so callers must avoid that value.
    for (uint32_t i = 0; i < width * height; ++i) file.insert(file.end(), rgbe, rgbe + 4);
    return file;
}

// The largest finite half float is 65,504. The first case lies above it and must switch to full
// floats, the second stays below.
TEST_F(RadianceHdrPeerGpuTest, BrightPicturesNeedFullFloats)
{
    struct Case {
        uint8_t rgbe[4];
        Gpu::Format format;
    };
    // 136 + 9: (c + 0.5) * 512; 136.5 * 512 = 69,888 and 117 * 512 = 59,904.
    const Case cases[] = {
        {{136, 0, 0, 145}, Gpu::FORMAT_R32G32B32A32_FLOAT},
        {{116, 0, 0, 145}, Gpu::FORMAT_R16G16B16A16_FLOAT},
    };
    for (const Case& c : cases) {
        Ref<Texture> texture(new Texture());
        ByteStream stream(FlatHdr(2, 2, c.rgbe));
        ASSERT_TRUE(LoadRadianceHdr(texture.Get(), *stream));
        EXPECT_EQ(texture->GetFormat(), c.format);
        const std::vector<uint8_t> texels = Read(texture->GetTexture());
        float red = 0.0f;
        // Red comes first in both formats, so only its size differs: 4 bytes or 2.
        if (c.format == Gpu::FORMAT_R32G32B32A32_FLOAT) {
            std::memcpy(&red, texels.data(), 4);
        } else {
            uint16_t half;
            std::memcpy(&half, texels.data(), 2);
            red = HalfToFloat(half);
        }
        // Half floats between 32,768 and 65,504 are 32 apart, hence the tolerance. The second case
        // expects 116.5 * 512 = 59,648.
        EXPECT_NEAR(red, (c.rgbe[0] + 0.5f) * 512.0f, 32.0f);
    }
}

TEST_F(RadianceHdrPeerGpuTest, CubeCrossesAreNotLoaded)
{
    const uint8_t grey[4] = {128, 128, 128, 129};
    Ref<Texture> texture(new Texture());
    // 12 x 16 is three faces wide and four high. The pixels start 128, 128, so they cannot pass
    // for run-length data.
    ByteStream stream(FlatHdr(12, 16, grey)); // a vertical cross of 4-pixel faces
    EXPECT_FALSE(LoadRadianceHdr(texture.Get(), *stream));
    // A refused picture must also leave the texture object without a GPU texture.
    EXPECT_EQ(texture->GetTexture(), nullptr);
}

} // namespace
