// Render targets and depth stencils on a headless device: creation from a
// size and around existing objects, refusals, listener registration and
// clears read back from the GPU.
#include "TextureTestSupport.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace TessTest;
using Tessarine::D3D11::DepthStencil;
using Tessarine::D3D11::RenderTarget;
using Tessarine::D3D11::Texture;

namespace {

// The search compares addresses in the list of the one device instance, so a device must exist
// when this is called. Taking the listener base lets one helper serve both RenderTarget and
// DepthStencil.
bool IsListening(Tessarine::Core::RenderDeviceListener* listener)
{
    const auto& listeners = Tessarine::D3D11::RenderDevice::GetInstance()->GetListeners();
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

} // namespace

TEST(RenderTargetTest, PackedColourUnpacksAsAARRGGBB)
{
    float colour[4];
    // The top byte is alpha but lands last: 0x80FF0000 has alpha 0x80 and red 0xFF, giving {1, 0,
    // 0, 128 * 0.003921569}. The factor is about 1/255.
    Tessarine::D3D11::ColourFromARGB(0x80FF0000u, colour);
    // Compared exactly, because full red has to land on 1.0 itself and not merely near it.
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 0.0f);
    EXPECT_FLOAT_EQ(colour[3], 128.0f * 0.003921569f);
    // Four different bytes expose any swapped pair of channels, which the first colour cannot do
    // with green and blue both zero. Here alpha is 1, red 2, green 3 and blue 4.
    Tessarine::D3D11::ColourFromARGB(0x01020304u, colour);
    EXPECT_FLOAT_EQ(colour[0], 2.0f * 0.003921569f);
    EXPECT_FLOAT_EQ(colour[1], 3.0f * 0.003921569f);
    EXPECT_FLOAT_EQ(colour[2], 4.0f * 0.003921569f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f * 0.003921569f);
}

using RenderTargetGpuTest = TextureGpuFixture;

TEST_F(RenderTargetGpuTest, EmptySizeBecomesOneByOne)
{
    LogCapture log;
    Ref<RenderTarget> target(new RenderTarget());
    // A zero width or height is raised to 1 instead of being refused. The record checked below
    // reports the size after that step, 1x1, and gives the format by its number, 28.
    ASSERT_TRUE(target->Create(0, 0, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    EXPECT_EQ(target->GetWidth(), 1u);
    EXPECT_EQ(target->GetHeight(), 1u);
    ASSERT_NE(target->GetTexture(), nullptr);
    EXPECT_EQ(target->GetTexture()->GetWidth(), 1u);
    EXPECT_TRUE(log.Contains("RenderTarget.Create 1x1, fmt: 28, multisample: 1"));
}

TEST_F(RenderTargetGpuTest, ViewDimensionFollowsTheSampleCount)
{
    struct Case {
        uint32_t samples;
        Gpu::RtvDimension dimension;
    };
    // One and four samples take the two sides of the choice between a plain and a multisampled
    // view.
    for (const Case& c : {Case{1, Gpu::RTV_DIMENSION_TEXTURE2D}, Case{4, Gpu::RTV_DIMENSION_TEXTURE2DMS}}) {
        SCOPED_TRACE(c.samples);
        Ref<RenderTarget> target(new RenderTarget());
        ASSERT_TRUE(target->Create(32, 16, Gpu::FORMAT_R16G16B16A16_FLOAT, c.samples));
        EXPECT_EQ(target->GetViewDesc().ViewDimension, c.dimension);
        ASSERT_NE(target->GetView(), nullptr);
        // The description is also read back from the view itself, so the test fails if the target
        // stores the right dimension but makes its view with another.
        Gpu::RenderTargetViewDesc viewDesc;
        target->GetView()->GetDesc(&viewDesc);
        EXPECT_EQ(viewDesc.ViewDimension, c.dimension);
        EXPECT_EQ(target->GetSampleCount(), c.samples);
        EXPECT_EQ(target->GetFormat(), Gpu::FORMAT_R16G16B16A16_FLOAT);
        EXPECT_EQ(target->GetDesc().BindFlags, uint32_t(Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET));
        // A single-sample target can be sampled as a whole.
        EXPECT_EQ(target->GetTexture()->GetShaderResourceView() != nullptr, c.samples == 1);
    }
}

TEST_F(RenderTargetGpuTest, ZeroSamplesAreRefusedWithoutRecord)
{
    LogCapture log;
    Ref<RenderTarget> target(new RenderTarget());
    // This refusal is silent, unlike that of a second Create, and leaves neither a view nor a
    // texture behind.
    EXPECT_FALSE(target->Create(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 0));
    EXPECT_EQ(target->GetView(), nullptr);
    EXPECT_EQ(target->GetTexture(), nullptr);
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(RenderTargetGpuTest, SecondCreateIsRefusedAndKeepsTheFirst)
{
    Ref<RenderTarget> target(new RenderTarget());
    ASSERT_TRUE(target->Create(8, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    Gpu::RenderTargetView* view = target->GetView();
    Texture* texture = target->GetTexture();
    // Capturing starts after the first Create, which writes a record of its own; otherwise the
    // count of two below would be wrong.
    LogCapture log;
    EXPECT_FALSE(target->Create(16, 16, Gpu::FORMAT_R32_FLOAT, 1));
    // The texture offered here is the target's own and no reference is added for the call, so a
    // refusal must not use one up. Both overloads share the same guard message, hence two equal
    // records.
    EXPECT_FALSE(target->Create(texture->GetTexture()));
    ASSERT_EQ(log.Records().size(), 2u);
    for (const LogRecord& record : log.Records()) {
        EXPECT_EQ(record.level, 2);
        EXPECT_EQ(record.file, "RenderTarget");
        EXPECT_EQ(record.condition, "false");
        EXPECT_EQ(record.message, "RenderTarget.Create: already created");
    }
    // The same pointers as before show that the first view and texture were kept, not remade with
    // equal values.
    EXPECT_EQ(target->GetView(), view);
    EXPECT_EQ(target->GetTexture(), texture);
    EXPECT_EQ(target->GetWidth(), 8u);
}

TEST_F(RenderTargetGpuTest, FollowsTheDeviceWhileItLives)
{
    // Plain pointers instead of Ref let the test choose the moment each object dies. Neither is
    // ever given a size or a texture, so registration has to happen on construction.
    auto* target = new RenderTarget();
    auto* depth = new DepthStencil();
    EXPECT_TRUE(IsListening(target));
    EXPECT_TRUE(IsListening(depth));
    // Both device callbacks must succeed on a target that holds nothing yet.
    EXPECT_TRUE(target->OnLostDevice());
    EXPECT_TRUE(target->OnResetDevice());
    // Counted while both objects are registered. The Release calls drop their last references, and
    // the drop of exactly two shows that destruction takes each out of the list.
    const size_t listening = m_device->GetListeners().size();
    target->Release();
    depth->Release();
    EXPECT_EQ(m_device->GetListeners().size(), listening - 2);
}

TEST_F(RenderTargetGpuTest, PackedClearReachesThePixels)
{
    Ref<RenderTarget> target(new RenderTarget());
    ASSERT_TRUE(target->Create(4, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    // Alpha 0x80 becomes 128 * 0.003921569, about 0.502, and the 8-bit format stores that as 128
    // again, so the packed value survives the trip through floats.
    target->Clear(0x80FF0000u);
    std::vector<uint8_t> pixels = Read(target->GetTexture()->GetTexture());
    // 64 bytes means the rows come back without padding, which the i * 4 indexing below relies on.
    ASSERT_EQ(pixels.size(), 4u * 4u * 4u);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(pixels[i * 4 + 0], 255);
        EXPECT_EQ(pixels[i * 4 + 1], 0);
        EXPECT_EQ(pixels[i * 4 + 2], 0);
        EXPECT_EQ(pixels[i * 4 + 3], 128);
    }
    target->Clear(0.0f, 1.0f, 0.0f, 1.0f);
    pixels = Read(target->GetTexture()->GetTexture());
    // Word 5 is the pixel at x 1, y 1 of the 4 wide target. Its bytes 0, 255, 0, 255 read lowest
    // first give 0xFF00FF00.
    EXPECT_EQ(Word(pixels, 5), 0xFF00FF00u);
}

TEST_F(RenderTargetGpuTest, AdoptsATextureTakingOverItsReference)
{
    Gpu::Texture2DDesc desc;
    desc.Width = 12;
    desc.Height = 6;
    desc.Format = Gpu::FORMAT_B8G8R8A8_UNORM;
    desc.BindFlags = Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE;
    Gpu::Texture2D* texture = nullptr;
    ASSERT_EQ(m_gpu->CreateTexture2D(&desc, nullptr, &texture), Gpu::S_OK);
    // The count is now two. Create takes one over without adding its own, and the target drops it
    // at the end of the block, so the last Release returns 0. If Create added a reference, that
    // Release would return 1.
    texture->AddRef(); // ours, beside the one handed over
    {
        LogCapture log;
        Ref<RenderTarget> target(new RenderTarget());
        ASSERT_TRUE(target->Create(texture));
        // Adopting a texture writes no record, while creating one from a size does.
        EXPECT_TRUE(log.Records().empty());
        EXPECT_EQ(target->GetTexture()->GetTexture(), texture);
        EXPECT_EQ(target->GetWidth(), 12u);
        EXPECT_EQ(target->GetFormat(), Gpu::FORMAT_B8G8R8A8_UNORM);
        EXPECT_EQ(target->GetViewDesc().ViewDimension, Gpu::RTV_DIMENSION_TEXTURE2D);
        ASSERT_NE(target->GetView(), nullptr);
        target->Clear(0xFF0000FFu);
        EXPECT_EQ(Word(Read(texture), 0), 0xFF0000FFu); // bytes B, G, R, A: blue first
    }
    EXPECT_EQ(texture->Release(), 0u); // the target gave back the reference it took over
}

TEST_F(RenderTargetGpuTest, AdoptsViewsOfTexturesAndVolumes)
{
    Gpu::Texture2DDesc desc;
    desc.Width = 8;
    desc.Height = 8;
    desc.ArraySize = 2;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = Gpu::BIND_RENDER_TARGET;
    Gpu::Texture2D* array = nullptr;
    ASSERT_EQ(m_gpu->CreateTexture2D(&desc, nullptr, &array), Gpu::S_OK);
    Gpu::RenderTargetViewDesc sliceDesc;
    sliceDesc.Format = desc.Format;
    sliceDesc.ViewDimension = Gpu::RTV_DIMENSION_TEXTURE2DARRAY;
    // Slice 1 is not the first slice, so finding it in the target's view description below shows
    // that the values came from this view and not from defaults.
    sliceDesc.FirstArraySlice = 1;
    sliceDesc.ArraySize = 1;
    Gpu::RenderTargetView* slice = nullptr;
    ASSERT_EQ(m_gpu->CreateRenderTargetView(array, &sliceDesc, &slice), Gpu::S_OK);
    {
        Ref<RenderTarget> target(new RenderTarget());
        // The view tells the target which slice it draws to, while the description passed beside
        // it describes the whole texture. That is why GetDesc reports 2 slices although the view
        // covers one.
        ASSERT_TRUE(target->Create(slice, desc));
        EXPECT_EQ(target->GetView(), slice);
        EXPECT_EQ(target->GetViewDesc().FirstArraySlice, 1u);
        ASSERT_NE(target->GetTexture(), nullptr);
        EXPECT_EQ(target->GetTexture()->GetTexture(), array);
        EXPECT_EQ(target->GetDesc().ArraySize, 2u);
    }
    // Unlike the adopted texture, a view passed to Create stays the caller's: no extra reference
    // was added beforehand, yet the test still holds one to release. The view goes before the
    // array, so nothing made from the array remains when its count is checked.
    EXPECT_EQ(slice->Release(), 0u);
    EXPECT_EQ(array->Release(), 0u);

    Gpu::Texture3DDesc volumeDesc;
    volumeDesc.Width = 4;
    volumeDesc.Height = 2;
    volumeDesc.Depth = 3;
    volumeDesc.Format = Gpu::FORMAT_R16G16B16A16_FLOAT;
    volumeDesc.BindFlags = Gpu::BIND_RENDER_TARGET;
    Gpu::Texture3D* volume = nullptr;
    ASSERT_EQ(m_gpu->CreateTexture3D(&volumeDesc, nullptr, &volume), Gpu::S_OK);
    Gpu::RenderTargetView* volumeView = nullptr;
    // A null description asks for the default view of the resource.
    ASSERT_EQ(m_gpu->CreateRenderTargetView(volume, nullptr, &volumeView), Gpu::S_OK);
    {
        Ref<RenderTarget> target(new RenderTarget());
        ASSERT_TRUE(target->Create(volumeView, volumeDesc));
        // A volume has no 2D texture to wrap, so callers must expect null here even after a
        // successful Create. Width, height and format are still available through the common
        // getters.
        EXPECT_EQ(target->GetTexture(), nullptr);
        EXPECT_EQ(target->GetVolumeDesc().Depth, 3u);
        EXPECT_EQ(target->GetWidth(), 4u);
        EXPECT_EQ(target->GetHeight(), 2u);
        EXPECT_EQ(target->GetFormat(), Gpu::FORMAT_R16G16B16A16_FLOAT);
        EXPECT_EQ(target->GetDesc().MipLevels, 0u); // the rest stays zero
        // A volume target reports 0 samples, not 1, so code that compares or divides by the count
        // has to allow for it.
        EXPECT_EQ(target->GetSampleCount(), 0u);
    }
    EXPECT_EQ(volumeView->Release(), 0u);
    EXPECT_EQ(volume->Release(), 0u);
}

using DepthStencilGpuTest = TextureGpuFixture;

TEST_F(DepthStencilGpuTest, FormatsOfTextureViewsAndCache)
{
    struct Case {
        Gpu::Format depth, texture, shader;
    };
    // Direct3D does not let a shader read a texture through a depth format. The texture is
    // therefore typeless, and the depth view and the shader view each give it their own format:
    // D32_FLOAT becomes R32_TYPELESS, read as R32_FLOAT.
    for (const Case& c : {Case{Gpu::FORMAT_D24_UNORM_S8_UINT, Gpu::FORMAT_R24G8_TYPELESS, Gpu::FORMAT_R24_UNORM_X8_TYPELESS},
                          Case{Gpu::FORMAT_D32_FLOAT, Gpu::FORMAT_R32_TYPELESS, Gpu::FORMAT_R32_FLOAT}}) {
        SCOPED_TRACE(unsigned(c.depth));
        LogCapture log;
        Ref<DepthStencil> depth(new DepthStencil());
        ASSERT_TRUE(depth->Create(16, 8, c.depth, 1));
        EXPECT_EQ(depth->GetDesc().Format, c.texture);
        EXPECT_EQ(depth->GetTexture()->GetFormat(), c.texture);
        EXPECT_EQ(depth->GetTexture()->GetViewFormat(), c.shader);
        ASSERT_NE(depth->GetTexture()->GetShaderResourceView(), nullptr);
        EXPECT_EQ(depth->GetFormat(), c.depth); // what the cache matches on
        Gpu::DepthStencilViewDesc viewDesc, readOnlyDesc;
        depth->GetView()->GetDesc(&viewDesc);
        depth->GetReadOnlyView()->GetDesc(&readOnlyDesc);
        EXPECT_EQ(viewDesc.Format, c.depth);
        EXPECT_EQ(viewDesc.Flags, 0u);
        EXPECT_EQ(viewDesc.ViewDimension, Gpu::DSV_DIMENSION_TEXTURE2D);
        // The flags are compared whole, so the read-only view carries the depth flag alone, even
        // for the format that has stencil bits.
        EXPECT_EQ(readOnlyDesc.Flags, uint32_t(Gpu::DSV_READ_ONLY_DEPTH));
        // The record names the depth format that was asked for, not the typeless one of the
        // texture.
        EXPECT_TRUE(log.Contains("DepthStencil.Create 16x8, fmt: " + std::to_string(unsigned(c.depth)) +
                                 ", multisample: 1"));
    }
}

TEST_F(DepthStencilGpuTest, MultisampledDepthGetsMultisampleViews)
{
    Ref<DepthStencil> depth(new DepthStencil());
    ASSERT_TRUE(depth->Create(16, 16, Gpu::FORMAT_D32_FLOAT, 4));
    EXPECT_EQ(depth->GetViewDesc().ViewDimension, Gpu::DSV_DIMENSION_TEXTURE2DMS);
    EXPECT_EQ(depth->GetSampleCount(), 4u);
}

TEST_F(DepthStencilGpuTest, SecondCreateIsRefusedAndKeepsTheFirst)
{
    Ref<DepthStencil> depth(new DepthStencil());
    ASSERT_TRUE(depth->Create(8, 8, Gpu::FORMAT_D24_UNORM_S8_UINT, 1));
    Gpu::DepthStencilView* view = depth->GetView();
    LogCapture log;
    // Size and format both differ from the first call, so any part taken over from the refused one
    // would show.
    EXPECT_FALSE(depth->Create(4, 4, Gpu::FORMAT_D32_FLOAT, 1));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 2);
    EXPECT_EQ(log.Records()[0].file, "DepthStencil");
    EXPECT_EQ(log.Records()[0].condition, "false");
    EXPECT_EQ(log.Records()[0].message, "DepthStencil.Create: already created");
    EXPECT_EQ(depth->GetView(), view);
    EXPECT_EQ(depth->GetFormat(), Gpu::FORMAT_D24_UNORM_S8_UINT);
}

TEST_F(DepthStencilGpuTest, ClearWritesDepthThatShadersRead)
{
    Ref<DepthStencil> depth(new DepthStencil());
    ASSERT_TRUE(depth->Create(4, 4, Gpu::FORMAT_D32_FLOAT, 1));
    // 0.25 is exact in binary, so the value read back can be compared without a tolerance.
    depth->Clear(0.25f);
    std::vector<uint8_t> texels = Read(depth->GetTexture()->GetTexture());
    ASSERT_EQ(texels.size(), 4u * 4u * 4u);
    float value = 0.0f;
    // Byte 20 is texel 5, at x 1, y 1, with four bytes each. Copying the bytes avoids reading a
    // float through a byte pointer.
    std::memcpy(&value, &texels[20], 4);
    EXPECT_EQ(value, 0.25f);
}

TEST_F(DepthStencilGpuTest, AdoptsAViewWithoutTexture)
{
    Gpu::Texture2DDesc desc;
    desc.Width = 8;
    desc.Height = 8;
    desc.ArraySize = 3;
    desc.Format = Gpu::FORMAT_R32_TYPELESS;
    desc.BindFlags = Gpu::BIND_DEPTH_STENCIL | Gpu::BIND_SHADER_RESOURCE;
    Gpu::Texture2D* array = nullptr;
    ASSERT_EQ(m_gpu->CreateTexture2D(&desc, nullptr, &array), Gpu::S_OK);
    Gpu::DepthStencilViewDesc viewDesc;
    viewDesc.Format = Gpu::FORMAT_D32_FLOAT;
    viewDesc.ViewDimension = Gpu::DSV_DIMENSION_TEXTURE2DARRAY;
    Gpu::DepthStencilView* view = nullptr;
    ASSERT_EQ(m_gpu->CreateDepthStencilView(array, &viewDesc, &view), Gpu::S_OK);
    {
        Ref<DepthStencil> depth(new DepthStencil());
        // Only the given view is kept: no read-only view is made and no texture is wrapped,
        // although RenderTarget does wrap the texture behind a 2D view.
        EXPECT_TRUE(depth->Create(view, desc));
        EXPECT_EQ(depth->GetView(), view);
        EXPECT_EQ(depth->GetReadOnlyView(), nullptr);
        EXPECT_EQ(depth->GetTexture(), nullptr);
        // The format comes from the view. The description passed beside it says R32_TYPELESS,
        // which is not a depth format.
        EXPECT_EQ(depth->GetFormat(), Gpu::FORMAT_D32_FLOAT);
        EXPECT_EQ(depth->GetDesc().ArraySize, 3u);
    }
    // As with render targets, the caller's references to view and texture are left untouched.
    EXPECT_EQ(view->Release(), 0u);
    EXPECT_EQ(array->Release(), 0u);
}
