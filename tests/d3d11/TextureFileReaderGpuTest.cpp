// Textures loaded through the engine's own readers: OpenEXR files written
// here, Radiance HDR files written by ImageMagick.

#include "d3d11/Texture.h"

#include "../core/renderer/ExrTestFile.h"
#include "TextureTestSupport.h"

#include <cmath>

using namespace TessTest;
using Tessarine::D3D11::Texture;

namespace {

class TextureFileReaderGpuTest : public TextureGpuFixture {
protected:
    TempFolder m_folder;
};

// Joins two little-endian bytes. The index counts halves, not bytes, and is not range checked, so
// the tests assert the buffer's size before calling this.
uint16_t Half(const std::vector<uint8_t>& bytes, size_t index)
{
    return uint16_t(bytes[index * 2] | (bytes[index * 2 + 1] << 8));
}

// Normal and zero halves only, which is all these pictures hold.
float HalfValue(uint16_t h)
{
    // The mask drops the sign bit, so negative zero gives 0 as well.
    if ((h & 0x7FFF) == 0) return 0.0f;
    // A half has 10 mantissa bits with a hidden leading 1 and a 5-bit exponent biased by 15. For
    // 0x3C00 the exponent is 15 and the mantissa 0, giving 1.0 * 2^0 = 1; 0x3800 has exponent 14
    // and gives 0.5.
    const float magnitude = std::ldexp(1.0f + float(h & 0x3FF) / 1024.0f, int((h >> 10) & 0x1F) - 15);
    return (h & 0x8000) ? -magnitude : magnitude;
}

} // namespace

TEST_F(TextureFileReaderGpuTest, ExrChannelsChooseTheFormat)
{
    struct Case {
        std::vector<ExrChannel> channels;
        Gpu::Format format;
        uint32_t components;
    };
    const Case cases[] = {
        {{{"R", 1}}, Gpu::FORMAT_R16_FLOAT, 1},
        {{{"A", 1}, {"B", 1}, {"G", 1}, {"R", 1}}, Gpu::FORMAT_R16G16B16A16_FLOAT, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        ExrTestFile file;
        file.channels = c.channels;
        // The component count keeps the two names apart, and the capital extension must still
        // select the OpenEXR reader.
        const std::string name = "picture" + std::to_string(c.components) + ".EXR";
        m_folder.Write(name, file.Build());
        Ref<Texture> texture(new Texture());
        ASSERT_TRUE(texture->LoadFromFile(m_folder.Engine(name)));
        EXPECT_EQ(texture->GetName(), m_folder.Engine(name));
        const Gpu::Texture2DDesc& desc = texture->GetDesc();
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(desc.Width, uint32_t(file.width));
        EXPECT_EQ(desc.Height, uint32_t(file.height));
        const std::vector<uint8_t> texels = Read(texture->GetTexture());
        // Two bytes per half; the indexing in the loops below depends on this size.
        ASSERT_EQ(texels.size(), size_t(file.width * file.height) * c.components * 2);
        // Component k of the texture (R, G, B, A) comes from the file
        // channel of that name; in the file, A, B, G, R are channels 0 to 3.
        for (int y = 0; y < file.height; ++y)
            for (int x = 0; x < file.width; ++x)
                for (uint32_t k = 0; k < c.components; ++k) {
                    // Reverses the file's order for four channels: red (k = 0) is file channel 3
                    // and alpha (k = 3) is channel 0. In the one-channel file R is channel 0.
                    const int channel = c.components == 1 ? 0 : 3 - int(k);
                    EXPECT_EQ(Half(texels, size_t(y * file.width + x) * c.components + k),
                              ToHalf(ExrSample(channel, x, y)))
                        << x << "," << y << " component " << k;
                }
    }
}

TEST_F(TextureFileReaderGpuTest, ExrWithoutColourChannelsCreatesNothing)
{
    ExrTestFile file;
    // A file with Y alone offers none of R, G, B or A, so there is nothing to choose a texture
    // format from.
    file.channels = {{"Y", 1}};
    m_folder.Write("luminance.exr", file.Build());
    Ref<Texture> texture(new Texture());
    EXPECT_FALSE(texture->LoadFromFile(m_folder.Engine("luminance.exr")));
    EXPECT_EQ(texture->GetTexture(), nullptr);
    EXPECT_EQ(texture->GetName(), "");

    // Wider than any device texture: refused before any buffer is made.
    ExrTestFile wide;
    wide.channels = {{"R", 1}};
    // One past 16384, the largest 2D texture side in Direct3D 11. A height of 1 keeps the file
    // itself small.
    wide.width = 16385;
    wide.height = 1;
    m_folder.Write("wide.exr", wide.Build());
    LogCapture log(true);
    Ref<Texture> tooWide(new Texture());
    EXPECT_FALSE(tooWide->LoadFromFile(m_folder.Engine("wide.exr")));
    EXPECT_EQ(tooWide->GetTexture(), nullptr);
    // The record names the size and the one-channel format, so the header and channel list had
    // been read by the time the load was refused.
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "false",
                          "unable to create texture 16385x1, fmt: " + std::to_string(unsigned(Gpu::FORMAT_R16_FLOAT))));

    // A broken file is refused the same way.
    m_folder.Write("broken.exr", "not an OpenEXR file");
    Ref<Texture> broken(new Texture());
    EXPECT_FALSE(broken->LoadFromFile(m_folder.Engine("broken.exr")));
    EXPECT_EQ(broken->GetTexture(), nullptr);
}

// Adds only a suite name of its own. The test under it runs ImageMagick's convert, while the tests
// above build their files in code.
class TextureFileReaderPeerGpuTest : public TextureFileReaderGpuTest {};

TEST_F(TextureFileReaderPeerGpuTest, ImageMagickHdrLoadsAsHalfFloats)
{
    // Three 1x1 images joined side by side make a picture 3 wide and 1 high.
    ASSERT_EQ(ShellStatus("convert -size 1x1 xc:red xc:lime xc:blue +append '" + m_folder.Disk("light.hdr") + "'"),
              0);
    Ref<Texture> texture(new Texture());
    ASSERT_TRUE(texture->LoadFromFile(m_folder.Engine("light.hdr")));
    // The file stores no alpha; the texture still has four channels, and the fourth is expected to
    // be 1.
    EXPECT_EQ(texture->GetDesc().Format, Gpu::FORMAT_R16G16B16A16_FLOAT);
    EXPECT_EQ(texture->GetDesc().Width, 3u);
    EXPECT_EQ(texture->GetDesc().Height, 1u);
    const std::vector<uint8_t> texels = Read(texture->GetTexture());
    ASSERT_EQ(texels.size(), 3u * 8u);
    // RGBE keeps about 8 bits per channel: within 1/128 of the colour.
    const float expected[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    // Texel i starts at half i * 4, so blue of the last texel is half 2 * 4 + 2 = 10.
    for (size_t i = 0; i < 3; ++i)
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(HalfValue(Half(texels, i * 4 + k)), expected[i][k], 1.0f / 128) << i << "," << k;
}
