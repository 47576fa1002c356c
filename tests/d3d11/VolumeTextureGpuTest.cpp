// Volume textures on a headless device: descriptions, views, render
// targets, clears and leak reports (texture arrays' too).

#include "d3d11/RenderTarget.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "platform/gpu/effects/Effect.h"
#include "platform/gpu/effects/EffectCompiler.h"
#include "platform/gpu/effects/EffectTechnique.h"
#include "support/LogCapture.h"
#include "support/gpu/TestEffects.h"

#include <string>

#include "TextureTestSupport.h"

using namespace TessTest;
using Tessarine::D3D11::TextureArray;
using Tessarine::D3D11::VolumeTexture;

namespace {

using VolumeTextureGpuTest = TextureGpuFixture;

} // namespace

// With no initial data and no unordered access, Create makes a dynamic texture the CPU may write.
// With data it makes a default one without CPU access. The later calls check that a second
// creation is refused and that a failed one is logged.
TEST_F(VolumeTextureGpuTest, UsageFollowsTheInitialData)
{
    LogCapture log(true);
    Ref<VolumeTexture> dynamic(new VolumeTexture());
    ASSERT_TRUE(dynamic->Create(64, 64, 64, 1, Gpu::FORMAT_R16G16B16A16_FLOAT, 0, nullptr, 0, Gpu::FORMAT_UNKNOWN,
                                false));
    EXPECT_EQ(dynamic->GetDimensionKind(), 2);
    EXPECT_EQ(dynamic->GetDesc().Usage, Gpu::USAGE_DYNAMIC);
    EXPECT_EQ(dynamic->GetDesc().CPUAccessFlags, uint32_t(Gpu::CPU_ACCESS_WRITE));
    // The record gives width and height but not depth, and the format as its number.
    EXPECT_TRUE(HasRecord(log, "VolumeTexture", 0, "", "Texture.Create 64x64, fmt: 10"));
    ASSERT_NE(dynamic->GetShaderResourceView(), nullptr);
    Gpu::ShaderResourceViewDesc viewDesc;
    dynamic->GetShaderResourceView()->GetDesc(&viewDesc);
    EXPECT_EQ(viewDesc.ViewDimension, Gpu::SRV_DIMENSION_TEXTURE3D);

    // The 128 bytes count from 0 to 127 without repeating, so a row or slice copied to the wrong
    // place would fail the comparison below. The pitch of 16 passed to Create is one row: 4 texels
    // of 4 bytes.
    std::vector<uint8_t> texels(4 * 4 * 2 * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i);
    Ref<VolumeTexture> filled(new VolumeTexture());
    ASSERT_TRUE(filled->Create(4, 4, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 0, texels.data(), 16, Gpu::FORMAT_UNKNOWN,
                               false));
    EXPECT_EQ(filled->GetDesc().Usage, Gpu::USAGE_DEFAULT);
    EXPECT_EQ(filled->GetDesc().CPUAccessFlags, 0u);
    EXPECT_EQ(Read(filled->GetTexture()), texels);

    // Cleared so that the records looked for next can only come from the refused calls.
    log.Clear();
    EXPECT_FALSE(filled->CreateWithRenderTargets(4, 4, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN));
    EXPECT_TRUE(HasRecord(log, "VolumeTexture", 2, "m_texture == 0", "texture already created"));
    EXPECT_FALSE(filled->CreateShaderResourceView(Gpu::FORMAT_UNKNOWN));
    EXPECT_TRUE(HasRecord(log, "VolumeTexture", 2, "m_textureView == 0", "texture view already created"));

    // A new object is needed here, since `filled` would be refused for already having a texture
    // before its size mattered. In the message, 0x4 is width 0 by height 4, not a hexadecimal
    // number.
    Ref<VolumeTexture> bad(new VolumeTexture());
    EXPECT_FALSE(bad->Create(0, 4, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 0, nullptr, 0, Gpu::FORMAT_UNKNOWN, false));
    EXPECT_TRUE(HasRecord(log, "VolumeTexture", 2, "false", "unable to create texture 0x4, fmt: 28"));
}

TEST_F(VolumeTextureGpuTest, UnorderedAccessOnTypelessFormatsUsesIntegerViewsPerLevel)
{
    Ref<VolumeTexture> volume(new VolumeTexture());
    ASSERT_TRUE(volume->Create(16, 16, 8, 3, Gpu::FORMAT_R32_TYPELESS, 0, nullptr, 0, Gpu::FORMAT_R32_FLOAT, true));
    EXPECT_EQ(volume->GetDesc().BindFlags, uint32_t(Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_UNORDERED_ACCESS));
    // Unordered access overrides the rule that no data means dynamic: Direct3D 11 does not let a
    // dynamic texture be bound for unordered access.
    EXPECT_EQ(volume->GetDesc().Usage, Gpu::USAGE_DEFAULT);
    ASSERT_NE(volume->GetUnorderedAccessView(), nullptr);
    Gpu::UnorderedAccessViewDesc whole;
    volume->GetUnorderedAccessView()->GetDesc(&whole);
    // The shader view was asked for as R32_FLOAT, yet the unordered view is R32_UINT, so the
    // integer clear below stores its bits unchanged.
    EXPECT_EQ(whole.Format, Gpu::FORMAT_R32_UINT);
    EXPECT_EQ(whole.ViewDimension, Gpu::UAV_DIMENSION_TEXTURE3D);
    ASSERT_EQ(volume->GetLevelUnorderedAccessViewCount(), 3u);
    for (uint32_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        Gpu::UnorderedAccessViewDesc desc;
        volume->GetLevelUnorderedAccessView(level)->GetDesc(&desc);
        EXPECT_EQ(desc.MipSlice, level);
        // For a volume, ArraySize holds the depth slices the view covers, which halve with each
        // level: 8, 4, 2.
        EXPECT_EQ(desc.ArraySize, 8u >> level);
    }
    EXPECT_EQ(volume->GetLevelShaderViewCount(), 3u);
    volume->ClearUnorderedAccessView(0x12345678u);
    EXPECT_TRUE(AllWords(Read(volume->GetTexture(), 0), 0x12345678u));

    // A shallow volume still gets a view of every level, one slice at least.
    Ref<VolumeTexture> shallow(new VolumeTexture());
    LogCapture log(true);
    // Depth 2 over three levels gives 2, 1 and then 2 >> 2 = 0, which has to be raised to 1 for
    // the last view to be valid. The log is captured before this call so that a rejected view
    // would show up in the count.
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
    // This volume was made with render targets, and the same clear calls work on it. 1.0 in all
    // four channels becomes 255 in each byte.
    volume->ClearUnorderedAccessViewFloat(1.0f);
    EXPECT_TRUE(AllWords(Read(volume->GetTexture(), 0), 0xFFFFFFFFu));
    // The integer is read as ARGB here, not as raw bits: 0x80FF0000 is alpha 128 and full red,
    // stored in R, G, B, A order as 255, 0, 0, 128.
    volume->ClearUnorderedAccessView(0x80FF0000u);
    const std::vector<uint8_t> red = Read(volume->GetTexture(), 0);
    ASSERT_EQ(red.size(), 8u * 8u * 4u * 4u);
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[3], 128);
    // The last texel, number 255, lies in the last slice, so equality with the first shows that
    // the clear went through the depth.
    EXPECT_EQ(Word(red, red.size() / 4 - 1), Word(red, 0));

    // A single level gets no separate level targets, so callers must expect a count of 0 here.
    Ref<VolumeTexture> single(new VolumeTexture());
    ASSERT_TRUE(single->CreateWithRenderTargets(8, 8, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN));
    EXPECT_EQ(single->GetLevelRenderTargetCount(), 0u);
}

// Each level's target writes its own level: a half-size volume drawn into
// level 1 lands there and leaves level 0 as it was.
TEST_F(VolumeTextureGpuTest, EachLevelTargetClearsItsOwnLevel)
{
    Ref<VolumeTexture> volume(new VolumeTexture());
    ASSERT_TRUE(volume->CreateWithRenderTargets(8, 8, 8, 3, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN));
    ASSERT_EQ(volume->GetLevelRenderTargetCount(), 3u);
    const uint32_t colours[3] = {0xFF102030u, 0xFF405060u, 0xFF708090u};
    // All levels are cleared before any is read, so a clear landing on the wrong level would
    // overwrite or miss a colour checked below.
    for (uint32_t level = 0; level < 3; ++level) volume->GetLevelRenderTarget(level)->Clear(colours[level]);
    const uint32_t sides[3] = {8, 4, 2};
    for (uint32_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        const std::vector<uint8_t> texels = Read(volume->GetTexture(), level);
        ASSERT_EQ(texels.size(), size_t(sides[level]) * sides[level] * sides[level] * 4);
        EXPECT_TRUE(AllWords(texels, Word(texels, 0)));
        // ARGB 0xFF102030 as R8G8B8A8 bytes: 0x10, 0x20, 0x30, 0xFF.
        EXPECT_EQ(texels[0], (colours[level] >> 16) & 0xFF);
        EXPECT_EQ(texels[1], (colours[level] >> 8) & 0xFF);
        EXPECT_EQ(texels[2], colours[level] & 0xFF);
    }

    // Drawn as the deep shadows draw: one triangle per slice, the geometry
    // stage picking the slice, into level 1 alone.
    const std::string fx = ReadTestEffect("volume-slices.fx");
    std::vector<uint8_t> blob;
    std::string errors;
    ASSERT_EQ(Gpu::CompileEffectFromMemory(fx.c_str(), fx.size(), "volume-slices.fx", nullptr, nullptr, "fx_5_0", 0, &blob,
                                           &errors),
              Gpu::S_OK)
        << errors;
    Ref<Gpu::Effect> effect;
    ASSERT_EQ(Gpu::CreateEffectFromMemory(blob.data(), blob.size(), 0, GpuDevice(), effect.Put()), Gpu::S_OK);
    Gpu::Context* gpu = GpuContext();
    Gpu::RenderTargetView* level1 = volume->GetLevelRenderTarget(1)->GetView();
    gpu->OMSetRenderTargets(1, &level1, nullptr);
    // The viewport is level 1's own 4x4. It can't be taken from the level target's volume
    // description, which carries the full size of 8.
    const Gpu::Viewport viewport{0, 0, 4, 4, 0, 1};
    gpu->RSSetViewports(1, &viewport);
    gpu->IASetInputLayout(nullptr);
    gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    ASSERT_EQ(effect->GetTechniqueByName("Slices")->GetPassByIndex(0)->Apply(0, gpu), Gpu::S_OK);
    // Three vertices and four instances: one triangle for each of the four slices of level 1.
    gpu->DrawInstanced(3, 4, 0, 0);
    gpu->OMSetRenderTargets(0, nullptr, nullptr);
    const std::vector<uint8_t> drawn = Read(volume->GetTexture(), 1);
    ASSERT_EQ(drawn.size(), 4u * 4 * 4 * 4);
    for (uint32_t slice = 0; slice < 4; ++slice) {
        SCOPED_TRACE(slice);
        // Byte offset of the slice: 16 texels of 4 bytes, so slice 2 starts at 128. Word below
        // counts in texels instead, hence slice * 16 there.
        const size_t first = slice * 16 * 4;
        // Red rises with the slice, about 32, 64, 96 and 128, so a triangle sent to the wrong
        // slice is noticed. The tolerance of 1 allows for rounding to 8 bits.
        EXPECT_NEAR(drawn[first], (slice + 1) * 255.0 / 8, 1.0);
        EXPECT_EQ(drawn[first + 1], 255);
        EXPECT_TRUE(AllWords(std::vector<uint8_t>(drawn.begin() + first, drawn.begin() + first + 64), Word(drawn, slice * 16)));
    }
    // Uniform texels together with the first clear's red byte show that the draw did not reach
    // level 0.
    EXPECT_TRUE(AllWords(Read(volume->GetTexture(), 0), Word(Read(volume->GetTexture(), 0), 0)));
    EXPECT_EQ(Read(volume->GetTexture(), 0)[0], 0x10) << "level 0 is left as it was";
}

TEST_F(VolumeTextureGpuTest, LeakedDeviceReferencesAreReported)
{
    // Declared outside the block because this reference is held until the log capture has ended.
    Gpu::Texture3D* kept = nullptr;
    {
        LogCapture log(true);
        // Raw pointers let the test choose the moment of the last Release, which is when a leak is
        // reported.
        auto* volume = new VolumeTexture();
        ASSERT_TRUE(volume->Create(4, 4, 4, 1, Gpu::FORMAT_R8_UNORM, 0, nullptr, 0, Gpu::FORMAT_UNKNOWN, false));
        volume->Release();
        // This has to come before the leaking case, since the log is not cleared between them.
        EXPECT_FALSE(HasRecord(log, "VolumeTexture", 2, "numRefs == 0", "Texture.MemoryLeak"));

        volume = new VolumeTexture();
        ASSERT_TRUE(volume->Create(4, 4, 4, 1, Gpu::FORMAT_R8_UNORM, 0, nullptr, 0, Gpu::FORMAT_UNKNOWN, false));
        kept = volume->GetTexture();
        // The extra reference keeps the device texture alive past its owner, so the count is not 0
        // when the volume lets go.
        kept->AddRef();
        volume->Release();
        EXPECT_TRUE(HasRecord(log, "VolumeTexture", 2, "numRefs == 0", "Texture.MemoryLeak"));

        auto* array = new TextureArray();
        ASSERT_TRUE(array->Create(4, 4, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN, false, false, 0, 0));
        // Fetched before the array is released, as the array can't be asked for it afterwards.
        Gpu::Texture2D* arrayTexture = array->GetTexture();
        arrayTexture->AddRef();
        array->Release();
        EXPECT_TRUE(HasRecord(log, "TextureArray", 2, "numRefs == 0", "Texture.MemoryLeak"));
        arrayTexture->Release();
    }
    kept->Release();
}
