// Volume textures on a headless device: descriptions, views, render
// targets, clears and leak reports (texture arrays' too).

#include "d3d11/RenderTarget.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "support/LogCapture.h"

#include "TextureTestSupport.h"

using namespace TessTest;
using Tessarine::D3D11::TextureArray;
using Tessarine::D3D11::VolumeTexture;

namespace {

using VolumeTextureGpuTest = TextureGpuFixture;

} // namespace

TEST_F(VolumeTextureGpuTest, UsageFollowsTheInitialData)
{
    LogCapture log(true);
    Ref<VolumeTexture> dynamic(new VolumeTexture());
    ASSERT_TRUE(dynamic->Create(64, 64, 64, 1, Gpu::FORMAT_R16G16B16A16_FLOAT, 0, nullptr, 0, Gpu::FORMAT_UNKNOWN,
                                false));
    EXPECT_EQ(dynamic->GetDimensionKind(), 2);
    EXPECT_EQ(dynamic->GetDesc().Usage, Gpu::USAGE_DYNAMIC);
    EXPECT_EQ(dynamic->GetDesc().CPUAccessFlags, uint32_t(Gpu::CPU_ACCESS_WRITE));
    EXPECT_TRUE(HasRecord(log, "VolumeTexture", 0, "", "Texture.Create 64x64, fmt: 10"));
    ASSERT_NE(dynamic->GetShaderResourceView(), nullptr);
    Gpu::ShaderResourceViewDesc viewDesc;
    dynamic->GetShaderResourceView()->GetDesc(&viewDesc);
    EXPECT_EQ(viewDesc.ViewDimension, Gpu::SRV_DIMENSION_TEXTURE3D);

    std::vector<uint8_t> texels(4 * 4 * 2 * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i);
    Ref<VolumeTexture> filled(new VolumeTexture());
    ASSERT_TRUE(filled->Create(4, 4, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 0, texels.data(), 16, Gpu::FORMAT_UNKNOWN,
                               false));
    EXPECT_EQ(filled->GetDesc().Usage, Gpu::USAGE_DEFAULT);
    EXPECT_EQ(filled->GetDesc().CPUAccessFlags, 0u);
    EXPECT_EQ(Read(filled->GetTexture()), texels);

    log.Clear();
    EXPECT_FALSE(filled->CreateWithRenderTargets(4, 4, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN));
    EXPECT_TRUE(HasRecord(log, "VolumeTexture", 2, "m_texture == 0", "texture already created"));
    EXPECT_FALSE(filled->CreateShaderResourceView(Gpu::FORMAT_UNKNOWN));
    EXPECT_TRUE(HasRecord(log, "VolumeTexture", 2, "m_textureView == 0", "texture view already created"));

    Ref<VolumeTexture> bad(new VolumeTexture());
    EXPECT_FALSE(bad->Create(0, 4, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 0, nullptr, 0, Gpu::FORMAT_UNKNOWN, false));
    EXPECT_TRUE(HasRecord(log, "VolumeTexture", 2, "false", "unable to create texture 0x4, fmt: 28"));
}

TEST_F(VolumeTextureGpuTest, UnorderedAccessOnTypelessFormatsUsesIntegerViewsPerLevel)
{
    Ref<VolumeTexture> volume(new VolumeTexture());
    ASSERT_TRUE(volume->Create(16, 16, 8, 3, Gpu::FORMAT_R32_TYPELESS, 0, nullptr, 0, Gpu::FORMAT_R32_FLOAT, true));
    EXPECT_EQ(volume->GetDesc().BindFlags, uint32_t(Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_UNORDERED_ACCESS));
    EXPECT_EQ(volume->GetDesc().Usage, Gpu::USAGE_DEFAULT);
    ASSERT_NE(volume->GetUnorderedAccessView(), nullptr);
    Gpu::UnorderedAccessViewDesc whole;
    volume->GetUnorderedAccessView()->GetDesc(&whole);
    EXPECT_EQ(whole.Format, Gpu::FORMAT_R32_UINT);
    EXPECT_EQ(whole.ViewDimension, Gpu::UAV_DIMENSION_TEXTURE3D);
    ASSERT_EQ(volume->GetLevelUnorderedAccessViewCount(), 3u);
    for (uint32_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        Gpu::UnorderedAccessViewDesc desc;
        volume->GetLevelUnorderedAccessView(level)->GetDesc(&desc);
        EXPECT_EQ(desc.MipSlice, level);
        EXPECT_EQ(desc.ArraySize, 8u >> level);
    }
    EXPECT_EQ(volume->GetLevelShaderViewCount(), 3u);
    volume->ClearUnorderedAccessView(0x12345678u);
    EXPECT_TRUE(AllWords(Read(volume->GetTexture(), 0), 0x12345678u));

    // A shallow volume still gets a view of every level, one slice at least.
    Ref<VolumeTexture> shallow(new VolumeTexture());
    LogCapture log(true);
    ASSERT_TRUE(shallow->Create(16, 16, 2, 3, Gpu::FORMAT_R32_FLOAT, 0, nullptr, 0, Gpu::FORMAT_UNKNOWN, true));
    ASSERT_EQ(shallow->GetLevelUnorderedAccessViewCount(), 3u);
    Gpu::UnorderedAccessViewDesc deepest;
    shallow->GetLevelUnorderedAccessView(2)->GetDesc(&deepest);
    EXPECT_EQ(deepest.ArraySize, 1u);
    EXPECT_EQ(log.Count(2), 0u);
}

TEST_F(VolumeTextureGpuTest, RenderTargetVolumesClearThroughTheirTarget)
{
    Ref<VolumeTexture> volume(new VolumeTexture());
    ASSERT_TRUE(volume->CreateWithRenderTargets(8, 8, 4, 2, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN));
    ASSERT_NE(volume->GetRenderTarget(), nullptr);
    EXPECT_EQ(volume->GetRenderTarget()->GetVolumeDesc().Depth, 4u);
    ASSERT_EQ(volume->GetLevelRenderTargetCount(), 2u);
    for (uint32_t level = 0; level < 2; ++level) {
        SCOPED_TRACE(level);
        // Every level target carries the whole volume's size.
        EXPECT_EQ(volume->GetLevelRenderTarget(level)->GetVolumeDesc().Width, 8u);
        EXPECT_EQ(volume->GetLevelRenderTarget(level)->GetViewDesc().MipSlice, level);
    }
    volume->ClearUnorderedAccessViewFloat(1.0f);
    EXPECT_TRUE(AllWords(Read(volume->GetTexture(), 0), 0xFFFFFFFFu));
    volume->ClearUnorderedAccessView(0x80FF0000u);
    const std::vector<uint8_t> red = Read(volume->GetTexture(), 0);
    ASSERT_EQ(red.size(), 8u * 8u * 4u * 4u);
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[3], 128);
    EXPECT_EQ(Word(red, red.size() / 4 - 1), Word(red, 0));

    Ref<VolumeTexture> single(new VolumeTexture());
    ASSERT_TRUE(single->CreateWithRenderTargets(8, 8, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN));
    EXPECT_EQ(single->GetLevelRenderTargetCount(), 0u);
}

TEST_F(VolumeTextureGpuTest, LeakedDeviceReferencesAreReported)
{
    Gpu::Texture3D* kept = nullptr;
    {
        LogCapture log(true);
        auto* volume = new VolumeTexture();
        ASSERT_TRUE(volume->Create(4, 4, 4, 1, Gpu::FORMAT_R8_UNORM, 0, nullptr, 0, Gpu::FORMAT_UNKNOWN, false));
        volume->Release();
        EXPECT_FALSE(HasRecord(log, "VolumeTexture", 2, "numRefs == 0", "Texture.MemoryLeak"));

        volume = new VolumeTexture();
        ASSERT_TRUE(volume->Create(4, 4, 4, 1, Gpu::FORMAT_R8_UNORM, 0, nullptr, 0, Gpu::FORMAT_UNKNOWN, false));
        kept = volume->GetTexture();
        kept->AddRef();
        volume->Release();
        EXPECT_TRUE(HasRecord(log, "VolumeTexture", 2, "numRefs == 0", "Texture.MemoryLeak"));

        auto* array = new TextureArray();
        ASSERT_TRUE(array->Create(4, 4, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN, false, false, 0, 0));
        Gpu::Texture2D* arrayTexture = array->GetTexture();
        arrayTexture->AddRef();
        array->Release();
        EXPECT_TRUE(HasRecord(log, "TextureArray", 2, "numRefs == 0", "Texture.MemoryLeak"));
        arrayTexture->Release();
    }
    kept->Release();
}
