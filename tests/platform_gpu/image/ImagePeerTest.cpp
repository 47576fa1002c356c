// Texture files against ImageMagick: files it writes load with the right
// texels, and files we write read back the same in it.

#include "platform/gpu/image/ImageCodecs.h"
#include "platform/gpu/image/PixelConvert.h"

#include "ImageTestSupport.h"

using namespace Tessarine::Platform::Gpu;
using namespace TessTest;

namespace {

class ImagePeerTest : public ::testing::Test {
protected:
    // ImageMagick writes the RGBA picture to 'file' with the given options.
    bool MagickWrite(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h, const std::string& options,
                     const std::string& file)
    {
        std::string raw = m_folder.Disk("source.rgba");
        WriteFile(raw, rgba);
        // Options ending in "FORMAT:" name the writer for the output.
        std::string prefix, rest = options;
        if (!rest.empty() && rest.back() == ':') {
            size_t space = rest.rfind(' ');
            prefix = space == std::string::npos ? rest : rest.substr(space + 1);
            rest = space == std::string::npos ? "" : rest.substr(0, space);
        }
        return TessTest::Run("convert -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 8 rgba:'" +
                             raw + "' " + rest + " " + prefix + "'" + m_folder.Disk(file) + "'");
    }

    bool Load(const std::string& file, Image& image)
    {
        std::vector<uint8_t> bytes = ReadFile(m_folder.Disk(file));
        return DecodeImage(bytes.data(), bytes.size(), image);
    }

    static std::vector<uint8_t> Rgba8(const Image& image)
    {
        Image rgba;
        EXPECT_TRUE(TopLevelAs(image, FORMAT_R8G8B8A8_UNORM, rgba));
        return std::vector<uint8_t>(rgba.Pixels().begin(), rgba.Pixels().begin() + rgba.Sub(0).size);
    }

    TempFolder m_folder;
};

} // namespace

TEST_F(ImagePeerTest, FilesWrittenByImageMagickLoad)
{
    const uint32_t w = 16, h = 8;
    struct Case {
        const char* file;
        const char* options;
        bool blocks;   // the 4x4 solid-block picture (for lossy writers)
        bool alpha;
        int tolerance;
        Format format; // as loaded
        uint32_t mips;
    };
    const Case cases[] = {
        {"a.png", "", false, true, 0, FORMAT_R8G8B8A8_UNORM, 1},
        {"opaque.png", "", false, false, 0, FORMAT_R8G8B8A8_UNORM, 1},
        {"palette.png", "PNG8:", true, false, 0, FORMAT_R8G8B8A8_UNORM, 1},
        {"a.jpg", "-quality 95", true, false, 24, FORMAT_R8G8B8A8_UNORM, 1},
        {"a.bmp", "", false, true, 0, FORMAT_R8G8B8A8_UNORM, 1},
        {"opaque.bmp", "-type TrueColor", false, false, 0, FORMAT_R8G8B8A8_UNORM, 1},
        {"bmp3.bmp", "-type TrueColor BMP3:", false, false, 0, FORMAT_R8G8B8A8_UNORM, 1},
        // ImageMagick marks rows as it keeps them; "-orient topleft" makes the
        // file say that row 0 is the top.
        {"a.tga", "-orient topleft", false, true, 0, FORMAT_R8G8B8A8_UNORM, 1},
        {"rle.tga", "-orient topleft -compress RLE", true, true, 0, FORMAT_R8G8B8A8_UNORM, 1},
        {"a.tif", "", false, true, 0, FORMAT_R8G8B8A8_UNORM, 1},
        {"zip.tif", "-compress zip", false, false, 0, FORMAT_R8G8B8A8_UNORM, 1},
        {"a.gif", "", true, false, 0, FORMAT_R8G8B8A8_UNORM, 1},
        {"plain.dds", "-define dds:compression=none -define dds:mipmaps=0", false, true, 0, FORMAT_B8G8R8A8_UNORM, 1},
        {"dxt1.dds", "-define dds:compression=dxt1 -define dds:mipmaps=0", true, false, 6, FORMAT_BC1_UNORM, 1},
        {"dxt5.dds", "-define dds:compression=dxt5 -define dds:mipmaps=0", true, true, 6, FORMAT_BC3_UNORM, 1},
        {"mips.dds", "-define dds:compression=dxt5", true, true, 6, FORMAT_BC3_UNORM, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> rgba = c.blocks ? BlockPattern(w, h, c.alpha) : Pattern(w, h, c.alpha);
        ASSERT_TRUE(MagickWrite(rgba, w, h, c.options, c.file));
        Image image;
        ASSERT_TRUE(Load(c.file, image));
        EXPECT_EQ(image.width, w);
        EXPECT_EQ(image.height, h);
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.mipLevels, c.mips);
        EXPECT_LE(MaxDifference(Rgba8(image), rgba), c.tolerance);
    }
}

TEST_F(ImagePeerTest, GreyAndSixteenBitPngAndRadianceLoad)
{
    std::vector<uint8_t> rgba = Pattern(8, 4, false);
    ASSERT_TRUE(MagickWrite(rgba, 8, 4, "-colorspace Gray", "grey.png"));
    Image grey;
    ASSERT_TRUE(Load("grey.png", grey));
    EXPECT_EQ(grey.format, FORMAT_R8_UNORM);
    ASSERT_TRUE(MagickWrite(rgba, 8, 4, "PNG64:", "deep.png"));
    Image deep;
    ASSERT_TRUE(Load("deep.png", deep));
    EXPECT_EQ(deep.format, FORMAT_R16G16B16A16_UNORM);
    EXPECT_EQ(MaxDifference(Rgba8(deep), rgba), 0);
    // Radiance: pure colours read the same whether the writer takes them as
    // linear or not.
    std::vector<uint8_t> pure = BlockPattern(8, 4, false);
    ASSERT_TRUE(MagickWrite(pure, 8, 4, "", "a.hdr"));
    Image hdr;
    ASSERT_TRUE(Load("a.hdr", hdr));
    EXPECT_EQ(hdr.format, FORMAT_R32G32B32A32_FLOAT);
    EXPECT_LE(MaxDifference(Rgba8(hdr), pure), 1);
}

TEST_F(ImagePeerTest, SolidPicturesCompressedAtTheirDensestLoad)
{
    // One colour compresses as far as each format goes; the readers' bound
    // on the pixels a file can hold must not refuse such files.
    const uint32_t w = 1024, h = 64;
    std::vector<uint8_t> solid(size_t(w) * h * 4);
    for (size_t i = 0; i < solid.size(); ++i) solid[i] = i % 4 == 2 ? 0 : 255;
    for (const char* file : {"solid.hdr", "solid.gif", "solid.tga"}) {
        SCOPED_TRACE(file);
        const std::string options = std::string(file) == "solid.tga" ? "-compress RLE" : "";
        ASSERT_TRUE(MagickWrite(solid, w, h, options, file));
        Image image;
        ASSERT_TRUE(Load(file, image));
        EXPECT_EQ(image.width, w);
        EXPECT_EQ(image.height, h);
        EXPECT_EQ(MaxDifference(Rgba8(image), solid), 0);
    }
}

TEST_F(ImagePeerTest, FilesWeWriteReadBackInImageMagick)
{
    const uint32_t w = 16, h = 8;
    struct Case {
        const char* file;
        ImageFileFormat format;
        Format texels; // converted to before writing (DDS keeps it)
        bool blocks;
        bool alpha;
        int tolerance;
    };
    const Case cases[] = {
        {"a.png", IFF_PNG, FORMAT_R8G8B8A8_UNORM, false, true, 0},
        {"a.jpg", IFF_JPG, FORMAT_R8G8B8A8_UNORM, true, false, 24},
        {"a.bmp", IFF_BMP, FORMAT_R8G8B8A8_UNORM, false, true, 0},
        {"opaque.bmp", IFF_BMP, FORMAT_B8G8R8X8_UNORM, false, false, 0},
        {"a.tga", IFF_TGA, FORMAT_R8G8B8A8_UNORM, false, true, 0},
        {"opaque.tga", IFF_TGA, FORMAT_B8G8R8X8_UNORM, false, false, 0},
        {"a.tif", IFF_TIFF, FORMAT_R8G8B8A8_UNORM, false, true, 0},
        {"opaque.tif", IFF_TIFF, FORMAT_R8G8B8A8_UNORM, false, false, 0},
        // (ImageMagick 6 reads every 32-bit DDS as BGRA whatever its masks say,
        // so R8G8B8A8 files are left out here.)
        {"bgra.dds", IFF_DDS, FORMAT_B8G8R8A8_UNORM, false, true, 0},
        {"dxt1.dds", IFF_DDS, FORMAT_BC1_UNORM, true, false, 6},
        {"dxt5.dds", IFF_DDS, FORMAT_BC3_UNORM, true, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> rgba = c.blocks ? BlockPattern(w, h, c.alpha) : Pattern(w, h, c.alpha);
        Image texels;
        ASSERT_TRUE(ConvertImage(ImageOf(rgba, w, h), c.texels, texels));
        std::vector<uint8_t> file;
        ASSERT_TRUE(EncodeImage(texels, c.format, file));
        WriteFile(m_folder.Disk(c.file), file);
        EXPECT_LE(MaxDifference(MagickRgba(m_folder, c.file), rgba), c.tolerance);
    }
}
