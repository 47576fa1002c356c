// Textures loaded from files that ImageMagick writes (PNG, JPEG, DDS, TGA),
// from the project archive (packed by Info-ZIP) and from memory.

#include "core/system/FileStream.h"
#include "core/system/ZipUtils.h"
#include "d3d11/Texture.h"
#include "platform/gpu/image/TextureFile.h"

#include "TextureTestSupport.h"

using namespace TessTest;
using Tessarine::D3D11::Texture;

namespace {

// Each picture takes two paths: m_folder.Disk names the file for the shell and standard streams,
// m_folder.Engine names the same file for the engine's loader. Reading texels back comes from the
// base fixture.
class TextureFilePeerGpuTest : public TextureGpuFixture {
protected:
    // ImageMagick draws a 4x2 picture: red, green, blue and white over
    // black, grey, yellow and cyan, and writes it with the options (and the
    // writer, such as "PNG64:", when one is named).
    bool Magick(const std::string& options, const std::string& file, const std::string& writer = "")
    {
        // The first +append joins four 1x1 images into the top row, the bracketed group makes the
        // bottom row, and -append stacks the two. The brackets carry a backslash because the shell
        // would otherwise take them as its own syntax.
        const std::string pixels = "xc:red xc:lime xc:blue xc:white +append "
                                   "\\( xc:black xc:gray50 xc:yellow xc:cyan +append \\) -append";
        // The writer prefix stands directly before the quoted path, so the shell joins them into
        // one word such as PNG64:'path'. An exit status other than 0 gives false.
        return ShellStatus("convert -size 1x1 " + pixels + " " + options + " " + writer + "'" + m_folder.Disk(file) +
                           "'") == 0;
    }

    // Loads the file through the file stream; null when it failed.
    Texture* Load(const std::string& path)
    {
        // Textures are reference counted. On failure the reference from new is released here; on
        // success it passes to the caller, which has to hold or release it.
        auto* texture = new Texture();
        if (texture->LoadFromFile(path)) return texture;
        texture->Release();
        return nullptr;
    }

    TempFolder m_folder;
};

} // namespace

TEST_F(TextureFilePeerGpuTest, ImageMagickFilesLoadAsTheirFormats)
{
    struct Case {
        const char* file;
        const char* options;
        const char* writer;
        Gpu::Format format;
        uint32_t bytesPerTexel;
        int tolerance; // per channel, on 8-bit pictures
    };
    // The options fix how each file stores its pixels, because the expected format follows from
    // that: grey files stay one channel at 8 or 16 bits, and colour without alpha still loads as
    // four channels. One name has its extension in capitals.
    const Case cases[] = {
        {"colour.png", "-define png:color-type=2", "", Gpu::FORMAT_R8G8B8A8_UNORM, 4, 0},
        {"capitals.PNG", "-define png:color-type=6", "", Gpu::FORMAT_R8G8B8A8_UNORM, 4, 0},
        {"grey.png", "-colorspace Gray -depth 8", "", Gpu::FORMAT_R8_UNORM, 1, 0},
        {"grey16.png", "-colorspace Gray -depth 16", "", Gpu::FORMAT_R16_UNORM, 2, 0},
        {"deep.png", "-depth 16", "PNG64:", Gpu::FORMAT_R16G16B16A16_UNORM, 8, 0},
        {"photo.jpg", "-quality 100 -sampling-factor 1x1", "", Gpu::FORMAT_R8G8B8A8_UNORM, 4, 40},
        {"picture.tga", "-orient topleft", "", Gpu::FORMAT_R8G8B8A8_UNORM, 4, 0},
        {"plain.dds", "-define dds:compression=none -define dds:mipmaps=0", "", Gpu::FORMAT_R8G8B8A8_UNORM, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = c.file;
        ASSERT_TRUE(Magick(c.options, file, c.writer));
        Ref<Texture> texture(Load(m_folder.Engine(file)));
        ASSERT_NE(texture.Get(), nullptr);
        // The name is the engine path exactly as it was passed to the load.
        EXPECT_EQ(texture->GetName(), m_folder.Engine(file));
        const Gpu::Texture2DDesc& desc = texture->GetDesc();
        EXPECT_EQ(desc.Width, 4u);
        EXPECT_EQ(desc.Height, 2u);
        EXPECT_EQ(desc.MipLevels, 1u);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(desc.Usage, Gpu::USAGE_DEFAULT);
        EXPECT_NE(texture->GetShaderResourceView(), nullptr);
        const std::vector<uint8_t> texels = Read(texture->GetTexture());
        // The picture has 4 * 2 = 8 texels. The fixed offsets used below rely on this size.
        ASSERT_EQ(texels.size(), 8u * c.bytesPerTexel);
        if (c.bytesPerTexel == 4) {
            // Red at (0, 0), blue at (2, 0), yellow at (2, 1).
            const uint8_t expected[3][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
            // Texel numbers run row by row, y * 4 + x, so yellow at (2, 1) is 1 * 4 + 2 = 6. JPEG
            // is lossy even at full quality, which is why its row allows a difference of 40.
            const size_t at[3] = {0, 2, 6};
            for (int i = 0; i < 3; ++i) {
                for (int ch = 0; ch < 4; ++ch)
                    EXPECT_NEAR(texels[at[i] * 4 + size_t(ch)], expected[i][ch], c.tolerance)
                        << "texel " << at[i] << " channel " << ch;
            }
        } else if (c.bytesPerTexel == 1) {
            // At one byte per texel, index 3 ends the top row and index 4 starts the bottom row.
            EXPECT_EQ(texels[3], 255); // white
            EXPECT_EQ(texels[4], 0);   // black
        } else if (c.bytesPerTexel == 2) {
            // At two bytes per texel, white (texel 3) fills bytes 6 and 7, and black (texel 4)
            // starts at byte 8.
            EXPECT_EQ(texels[6], 0xFF); // white, both bytes
            EXPECT_EQ(texels[7], 0xFF);
            EXPECT_EQ(texels[8], 0x00); // black
        } else {
            // 16-bit red: 0xFFFF, 0, 0, 0xFFFF.
            EXPECT_EQ(texels[0], 0xFF);
            // Texel 0 is four 16-bit channels: bytes 0 and 1 are red, 2 and 3 green, 4 and 5 blue,
            // 6 and 7 alpha.
            EXPECT_EQ(texels[1], 0xFF);
            EXPECT_EQ(texels[2], 0x00);
            EXPECT_EQ(texels[7], 0xFF);
        }
    }
}

TEST_F(TextureFilePeerGpuTest, DdsKeepsOnlyTheTopLevel)
{
    ASSERT_EQ(ShellStatus("convert -size 64x32 'xc:rgba(255,128,0,0.5)' -define dds:compression=dxt5 '" +
                          m_folder.Disk("mips.dds") + "'"),
              0);
    Gpu::ImageInfo info;
    ASSERT_EQ(Gpu::GetImageInfoFromFile(m_folder.Disk("mips.dds").c_str(), &info), Gpu::S_OK);
    // Proves that the file really holds several levels. With a single-level file the MipLevels
    // check below would pass without showing anything.
    ASSERT_GT(info.MipLevels, 1u);
    Ref<Texture> texture(Load(m_folder.Engine("mips.dds")));
    ASSERT_NE(texture.Get(), nullptr);
    // BC3 is Direct3D's name for DXT5: the blocks stay compressed in the texture instead of being
    // expanded to RGBA.
    EXPECT_EQ(texture->GetDesc().Format, Gpu::FORMAT_BC3_UNORM);
    EXPECT_EQ(texture->GetDesc().MipLevels, 1u);
    EXPECT_EQ(texture->GetDesc().Width, 64u);
    EXPECT_EQ(texture->GetLevelShaderViewCount(), 0u);
}

// The files fail at different stages: one cannot be opened, the others open but hold no picture.
// In each case the texture object must stay empty and unnamed.
TEST_F(TextureFilePeerGpuTest, BadFilesAreRefusedWithTheirRecords)
{
    m_folder.Write("noise.jpg", "definitely not a picture");
    m_folder.Write("noise.png", "definitely not a picture either");
    struct Case {
        std::string path;
        std::string message; // empty: the decoder's own record only
    };
    const Case cases[] = {
        {m_folder.Engine("missing.png"), "unable to open texture: " + m_folder.Engine("missing.png")},
        {m_folder.Engine("noise.jpg"), "unable to get texture info from file in memory"},
        {m_folder.Engine("noise.png"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log(true);
        // Held by a raw pointer and released at the end of the pass. The checks in between are
        // EXPECTs, so a failed one still reaches that Release.
        auto* texture = new Texture();
        EXPECT_FALSE(texture->LoadFromFile(c.path));
        EXPECT_EQ(texture->GetTexture(), nullptr);
        EXPECT_EQ(texture->GetName(), "");
        if (!c.message.empty()) {
            EXPECT_TRUE(HasRecord(log, "Texture", 2, "false", c.message));
        }
        texture->Release();
    }

    // A fresh capture, so the same message logged for noise.jpg in the loop cannot satisfy the
    // check for null data.
    LogCapture log(true);
    Ref<Texture> texture(new Texture());
    EXPECT_FALSE(texture->CreateFromFileInMemory(nullptr, 0));
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "false", "unable to get texture info from file in memory"));
}

TEST_F(TextureFilePeerGpuTest, FilesInMemoryGiveTheTopLevelOfA2DPicture)
{
    ASSERT_TRUE(Magick("-define png:color-type=6", "a.png"));
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(m_folder.Disk("a.png"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    Ref<Texture> texture(new Texture());
    ASSERT_TRUE(texture->CreateFromFileInMemory(bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ(texture->GetDesc().Width, 4u);
    EXPECT_EQ(texture->GetDesc().MipLevels, 1u);
    EXPECT_EQ(texture->GetName(), "");
    // Texel 1 is lime, bytes 0, 255, 0, 255, which make the little-endian word 0xFF00FF00.
    EXPECT_EQ(Word(Read(texture->GetTexture()), 1), 0xFF00FF00u);

    // A volume file is no 2D texture: refused, nothing adopted.
    Gpu::Texture3DDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    desc.Depth = 4;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    Gpu::Texture3D* volume = nullptr;
    // Saving a real volume gives a well-formed DDS of the wrong dimension, so the refusal cannot
    // be put down to a damaged file.
    ASSERT_EQ(m_gpu->CreateTexture3D(&desc, nullptr, &volume), Gpu::S_OK);
    std::vector<uint8_t> dds;
    ASSERT_EQ(Gpu::SaveTextureToMemory(m_gpuContext, volume, Gpu::IFF_DDS, dds), Gpu::S_OK);
    // The saved bytes stand on their own, so the volume is no longer needed.
    volume->Release();
    LogCapture log(true);
    Ref<Texture> fromVolume(new Texture());
    EXPECT_FALSE(fromVolume->CreateFromFileInMemory(dds.data(), uint32_t(dds.size())));
    // The message is the one for creation, not the one for reading the picture's info that broken
    // data gives: the header is understood and the texture is then refused.
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "false", "unable to create texture from file in memory"));
    EXPECT_EQ(fromVolume->GetTexture(), nullptr);
}

TEST_F(TextureFilePeerGpuTest, WhileAnArchiveIsCurrentFilesComeFromIt)
{
    namespace Core = Tessarine::Core;
    ASSERT_EQ(ShellStatus("mkdir -p '" + m_folder.Disk("media") + "'"), 0);
    ASSERT_TRUE(Magick("-define png:color-type=6", "media/tex.png"));
    // Zipping from inside the folder stores the entry under the relative name media/tex.png. The
    // loose file is then removed, leaving the archive as the only source.
    ASSERT_EQ(ShellStatus("cd '" + m_folder.Disk() + "' && zip -q project.zip media/tex.png && rm media/tex.png"), 0);
    Core::ZipUtils::ZipFile* archive = nullptr;
    ASSERT_TRUE(Core::ZipUtils::Open(m_folder.Disk("project.zip"), &archive));
    std::unique_ptr<Core::ZipUtils::ZipFile> owner(archive);

    // The global only borrows the archive; owner closes over its lifetime. The path differs from
    // the entry in case, slashes and drive prefix and must still find it.
    Core::g_currentZipFile = archive;
    Texture* texture = Load("C:\\Media\\TEX.png");
    // project.zip does exist on disk, but not inside itself: a null result shows that there is no
    // fallback to the disk while an archive is current.
    Texture* onDisk = Load(m_folder.Engine("project.zip"));
    // Reset before the first ASSERT after the loads. An ASSERT returns from the test and destroys
    // owner, which would leave the global pointing at a dead archive for later tests.
    Core::g_currentZipFile = nullptr;
    Ref<Texture> holder(texture);
    EXPECT_EQ(onDisk, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), "C:\\Media\\TEX.png");
    EXPECT_EQ(texture->GetDesc().Width, 4u);
    EXPECT_EQ(Word(Read(texture->GetTexture()), 0), 0xFF0000FFu);

    // Without the archive the same path is not found.
    EXPECT_EQ(Load("C:\\Media\\TEX.png"), nullptr);
}
