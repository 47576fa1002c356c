// The engine's image importer and image resource on the GPU: a document
// naming the same picture in every file format the engine reads (made by
// ImageMagick, the OpenEXR one by Blender) loads each into a texture with a
// 64 x 64 thumbnail read back at a frame's end, and saves back as it was
// read; the info text, the compression actions (DDS files that ImageMagick
// reads back), mip maps and attached device textures.
#include "ResourceTestSupport.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include "core/system/FileStream.h"
#include "d3d11/Texture.h"
#include "fwdfx/resources/Image.h"
#include "fwdfx/resources/LoadImageA.h"
#include "fxbase/application/FileDialog.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using namespace TessTest;

namespace {

const char* const kImageImporter = "8EF34C74-3114-42db-B535-9D071B2EC65E";

// B, G, R, A of a thumbnail pixel.
std::array<int, 4> ThumbnailPixel(Image& image, int x, int y)
{
    const uint32_t pixel = image.GetThumbnail().GetPixels()[y * 64 + x];
    return {int(pixel & 0xFF), int((pixel >> 8) & 0xFF), int((pixel >> 16) & 0xFF), int(pixel >> 24)};
}

bool Near(const std::array<int, 4>& bgra, int b, int g, int r)
{
    return std::abs(bgra[0] - b) <= 24 && std::abs(bgra[1] - g) <= 24 && std::abs(bgra[2] - r) <= 24;
}

class ImageResourceGpuTest : public ResourceGpuFixture {
protected:
    void TearDown() override
    {
        FXBase::FileDialog::Set(nullptr);
        ResourceGpuFixture::TearDown();
    }
    // Ends frames until no thumbnail waits for the GPU (a bounded number).
    void EndFramesUntilThumbnailsAreRead()
    {
        for (int frame = 0; frame < 1000 && AnyPending(); ++frame) m_device->BroadcastEndFrame();
    }
    bool AnyPending()
    {
        for (int32_t i = 0; i < m_document->Resources().GetNumResources(); ++i)
            if (auto* image = dynamic_cast<Image*>(m_document->Resources().GetResource(i)))
                if (image->IsThumbnailPending()) return true;
        return false;
    }
    // A new image resource made by the importer from the file.
    Image* Import(const std::string& path)
    {
        FXBase::ResourceImporter* importer = m_document->Get().CreateResourceImporter(kImageImporter);
        EXPECT_NE(importer, nullptr);
        if (!importer) return nullptr;
        importer->FindProperty("", "Filename")->FromText(path.c_str());
        FXBase::Resource* resource = nullptr;
        importer->CreateResource(&resource);
        importer->Release();
        return dynamic_cast<Image*>(resource);
    }
    // A texture of the size filled with one colour (R, G, B, A bytes).
    D3D11::Texture* Solid(uint32_t width, uint32_t height, uint32_t rgba)
    {
        std::vector<uint32_t> pixels(size_t(width) * height, rgba);
        auto* texture = new D3D11::Texture();
        EXPECT_TRUE(texture->Create(width, height, 1, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, pixels.data(),
                                    width * 4, Platform::Gpu::Format(0), false, Platform::Gpu::Format(0)));
        return texture;
    }
};

TEST_F(ImageResourceGpuTest, EveryFormatLoadsFromADocumentWithAThumbnailAndSavesBack)
{
    const std::string text = ReadTextFile(ResourceDataPath("images.script"));
    {
        LogCapture log;
        ASSERT_TRUE(m_document->Parse(text));
        for (const LogRecord& record : log.Records()) EXPECT_LT(record.level, 1) << record.message;
    }
    const char* const formats[] = {"png", "jpg", "bmp", "tga", "tif", "gif", "dds", "hdr", "exr"};
    ASSERT_EQ(m_document->Resources().GetNumResources(), 9);
    EndFramesUntilThumbnailsAreRead();
    for (int32_t id = 1; id <= 9; ++id) {
        const std::string format = formats[id - 1];
        auto* image = dynamic_cast<Image*>(m_document->Find(id));
        ASSERT_NE(image, nullptr) << format;
        EXPECT_EQ(image->GetName(), "images\\halves." + format);
        EXPECT_EQ(image->GetTypeName(), "Image");
        EXPECT_EQ(image->GetCategory(), 2);
        EXPECT_EQ(image->GetInfo().substr(0, 9), "20 x 12, ") << format;
        EXPECT_FALSE(image->IsThumbnailPending()) << format;
        ASSERT_EQ(image->GetThumbnail().GetWidth(), 64);
        ASSERT_EQ(image->GetThumbnail().GetHeight(), 64);
        // Red on the left, blue on the right, opaque.
        const auto left = ThumbnailPixel(*image, 8, 32), right = ThumbnailPixel(*image, 56, 32);
        EXPECT_TRUE(Near(left, 0, 0, 255)) << format << " " << left[0] << "," << left[1] << "," << left[2];
        EXPECT_TRUE(Near(right, 255, 0, 0)) << format << " " << right[0] << "," << right[1] << "," << right[2];
        EXPECT_EQ(left[3], 255) << format;
    }

    // Saved and read again, the document names the same files under the
    // same ids.
    const std::string saved = m_document->Save();
    m_document = std::make_unique<EngineDocument>();
    ASSERT_TRUE(m_document->Parse(saved));
    ASSERT_EQ(m_document->Resources().GetNumResources(), 9);
    for (int32_t id = 1; id <= 9; ++id) {
        auto* image = dynamic_cast<Image*>(m_document->Find(id));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetImporter()->GetFilenameProperty(), std::string("images\\halves.") + formats[id - 1]);
        EXPECT_EQ(image->GetImporter()->GetDescriptor().m_name, "Image");
        EXPECT_NE(image->GetDeviceTexture(), nullptr);
    }
    EXPECT_EQ(m_document->Save(), saved);
}

TEST_F(ImageResourceGpuTest, AFileThatDoesNotDecodeIsRefusedWithItsPath)
{
    TempFolder folder;
    folder.Write("broken.png", "not a picture");
    LogCapture log;
    EXPECT_EQ(Import(folder.Engine("broken.png")), nullptr);
    bool named = false;
    for (const LogRecord& record : log.Records())
        named |= record.level == 2 && record.message == "unable to load texture: " + folder.Engine("broken.png");
    EXPECT_TRUE(named);

    // An empty slot is an image without texture.
    Image* empty = Import("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetInfo(), "");
    std::vector<FXBase::ResourceAction> actions;
    empty->ListActions(actions);
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(empty->ApplyToResource(nullptr));
    empty->DetachTexture();
    empty->GenerateMipMaps();
    empty->Release();
}

TEST(ImageFormatNames, FollowTheTextureFormat)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {2, "RGBA32"}, {3, "RGBA32"}, {10, "RGBA16"}, {11, "RGBA8"}, {12, "RGBA16"}, {28, "RGBA8"},
        {34, "RG16"},  {54, "R16"},   {61, "R8"},     {71, "DXT1"},  {77, "DXT5"},  {80, "BC4"},
        {83, "BC5"},   {98, "BC7"},   {87, "RGBA8"},
    };
    for (const auto& [format, name] : cases) EXPECT_STREQ(Image::FormatName(format), name) << format;
    EXPECT_EQ(Image::CompressionFormat("Compress to DXT1 (RGB)"), 71u);
    EXPECT_EQ(Image::CompressionFormat("Compress to BC7"), 98u);
    EXPECT_EQ(Image::CompressionFormat("compress to bc7"), 0u);
}

// The compressions write DDS files padded to whole blocks; the path comes
// from the caller's dialog, and a cancelled dialog writes nothing.
TEST_F(ImageResourceGpuTest, CompressionActionsWriteDdsFilesThatImageMagickReads)
{
    TempFolder folder;
    SaveDialog dialog;
    FXBase::FileDialog::Set(&dialog);

    Image* image = Import("");
    ASSERT_NE(image, nullptr);
    D3D11::Texture* texture = Solid(10, 6, 0xFF00FF00u);
    ASSERT_TRUE(image->SetTexture(texture));
    texture->Release();
    EXPECT_EQ(image->GetInfo(), "10 x 6, RGBA8");

    std::vector<FXBase::ResourceAction> actions;
    image->ListActions(actions);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].m_name, "Compress to DXT1 (RGB)");
    EXPECT_EQ(actions[1].m_name, "Compress to DXT5 (RGBA)");
    EXPECT_EQ(actions[2].m_name, "Compress to BC4 (Greyscale)");
    for (const auto& action : actions) EXPECT_EQ(action.m_flags, 1);

    image->RunAction("Compress to DXT1 (RGB)", nullptr); // cancelled
    EXPECT_EQ(dialog.m_asked, 1);
    EXPECT_EQ(dialog.m_title, "DDS Filename");
    EXPECT_EQ(dialog.m_extension, ".dds");
    image->RunAction("Not an action", nullptr);
    EXPECT_EQ(dialog.m_asked, 1);

    struct Case {
        const char* m_action;
        const char* m_file;
        const char* m_info;
    };
    for (const Case& c : {Case{"Compress to DXT1 (RGB)", "dxt1.dds", "12 x 8, DXT1"},
                          Case{"Compress to DXT5 (RGBA)", "dxt5.dds", "12 x 8, DXT5"},
                          Case{"Compress to BC4 (Greyscale)", "bc4.dds", "12 x 8, BC4"}}) {
        dialog.m_answer = folder.Engine(c.m_file);
        image->RunAction(c.m_action, nullptr);
        ASSERT_TRUE(std::filesystem::exists(folder.Disk(c.m_file))) << c.m_action;
        if (std::string(c.m_file) != "bc4.dds") { // ImageMagick reads DXT1 to DXT5 only
            EXPECT_EQ(Capture("identify -format '%w %h' '" + folder.Disk(c.m_file) + "'"), "12 8") << c.m_action;
        }
        Image* reloaded = Import(folder.Engine(c.m_file));
        ASSERT_NE(reloaded, nullptr) << c.m_action;
        EXPECT_EQ(reloaded->GetInfo(), c.m_info);
        std::vector<FXBase::ResourceAction> none;
        reloaded->ListActions(none);
        EXPECT_TRUE(none.empty()) << c.m_action;
        reloaded->Release();
    }

    // The GPU layer has no BC7 encoder: the unlisted action runs, and its
    // failure leaves a warning and no file.
    dialog.m_answer = folder.Engine("bc7.dds");
    {
        LogCapture log;
        image->RunAction("Compress to BC7", nullptr);
        bool warned = false;
        for (const LogRecord& record : log.Records())
            warned |= record.level == 1 && record.message == "Texture conversion failed";
        EXPECT_TRUE(warned);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Disk("bc7.dds")));
    image->Release();
}

TEST_F(ImageResourceGpuTest, MipMapsAndAttachedTextures)
{
    Image* image = Import("images\\halves.png");
    ASSERT_NE(image, nullptr);
    image->GenerateMipMaps();
    EXPECT_GT(image->GetDeviceTexture()->GetDesc().MipLevels, 1u);

    // A device texture made elsewhere replaces the one inside the texture
    // object; the thumbnail stays.
    D3D11::Texture* other = Solid(32, 16, 0xFFFF0000u);
    D3D11::Texture* held = image->GetDeviceTexture();
    image->AttachTexture(other->GetTexture(), nullptr);
    EXPECT_EQ(image->GetDeviceTexture(), held);
    EXPECT_EQ(held->GetTexture(), other->GetTexture());
    EXPECT_NE(held->GetShaderResourceView(), nullptr);
    EXPECT_EQ(image->GetInfo(), "32 x 16, RGBA8");
    other->Release(); // the image's texture object keeps its own reference
    image->DetachTexture();
    EXPECT_EQ(held->GetTexture(), nullptr);
    image->Release();

    // An image without texture object gets one.
    Image* empty = Import("");
    D3D11::Texture* source = Solid(8, 8, 0xFFFFFFFFu);
    empty->AttachTexture(source->GetTexture(), source->GetShaderResourceView());
    ASSERT_NE(empty->GetDeviceTexture(), nullptr);
    EXPECT_EQ(empty->GetDeviceTexture()->GetShaderResourceView(), source->GetShaderResourceView());
    source->Release();
    empty->Release();
}

} // namespace
