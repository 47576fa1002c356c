// Texture arrays on a headless device: view kinds, slice and level render
// targets, depth stencils, unordered access and solid cubes.

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/TextureArray.h"
#include "support/LogCapture.h"

#include "TextureTestSupport.h"

using namespace TessTest;
using Tessarine::D3D11::TextureArray;

namespace {

using TextureArrayGpuTest = TextureGpuFixture;

} // namespace

// Each row builds a fresh array and checks three things against it: the view over the whole array,
// the view of its one level, and the per-slice render targets.
TEST_F(TextureArrayGpuTest, WholeViewKindFollowsCubesAndSliceCount)
{
    struct Case {
        uint32_t slices;
        bool cube;
        Gpu::SrvDimension dimension;
        uint32_t arraySize; // cubes for a cube array
    };
    // The cube flag and the slice count choose the view together: 12 flagged slices are two sets
    // of six faces and give a cube array, 6 flagged slices are one cube, and 5 unflagged slices
    // stay a plain 2D array.
    const Case cases[] = {
        {12, true, Gpu::SRV_DIMENSION_TEXTURECUBEARRAY, 2},
        {6, true, Gpu::SRV_DIMENSION_TEXTURECUBE, 6},
        {5, false, Gpu::SRV_DIMENSION_TEXTURE2DARRAY, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slices);
        Ref<TextureArray> array(new TextureArray());
        // The capture has to exist before Create, because the creation record checked below is
        // written during that call.
        LogCapture log(true);
        ASSERT_TRUE(array->Create(16, 16, c.slices, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN, c.cube, false,
                                  0, 0));
        // 28 is the numeric value of FORMAT_R8G8B8A8_UNORM, so the record shows the format as a
        // number and not by name.
        EXPECT_TRUE(HasRecord(log, "TextureArray", 0, "", "Texture.Create 16x16, fmt: 28"));
        EXPECT_EQ(array->GetDesc().ArraySize, c.slices);
        // Only the cube bit is masked out and compared, so other misc flags would not fail this
        // line.
        EXPECT_EQ((array->GetDesc().MiscFlags & Gpu::RESOURCE_MISC_TEXTURECUBE) != 0, c.cube);
        ASSERT_NE(array->GetShaderResourceView(), nullptr);
        const Gpu::ShaderResourceViewDesc& desc = array->GetShaderResourceViewDesc();
        EXPECT_EQ(desc.ViewDimension, c.dimension);
        // The view counts whole cubes here while the texture's own ArraySize counts faces: 12
        // slices make 12 / 6 = 2.
        if (c.dimension == Gpu::SRV_DIMENSION_TEXTURECUBEARRAY) {
            EXPECT_EQ(desc.ArraySize, c.arraySize);
        }
        EXPECT_EQ(desc.Format, Gpu::FORMAT_R8G8B8A8_UNORM);
        // A single level still gets one pair of level views.
        ASSERT_EQ(array->GetLevelShaderViewCount(), 1u);
        ASSERT_EQ(array->GetLevelArrayShaderViewCount(), 1u);
        // One desc is filled twice. The level view keeps the kind of the whole view, while the
        // level array view shows the same level as flat slices, even for a cube.
        Gpu::ShaderResourceViewDesc level;
        array->GetLevelShaderView(0)->GetDesc(&level);
        EXPECT_EQ(level.ViewDimension, c.dimension);
        array->GetLevelArrayShaderView(0)->GetDesc(&level);
        EXPECT_EQ(level.ViewDimension, Gpu::SRV_DIMENSION_TEXTURE2DARRAY);
        // Cube faces count as slices, so the 12-slice cube array has 12 slice targets, not 2.
        EXPECT_EQ(array->GetSliceRenderTargetCount(), c.slices);
    }
}

// Covers the three sorts of colour target an array makes (whole, per slice, per level), then the
// sizes of level targets when one side runs out before the other.
TEST_F(TextureArrayGpuTest, SliceAndLevelRenderTargets)
{
    Ref<TextureArray> array(new TextureArray());
    ASSERT_TRUE(array->Create(256, 256, 4, 3, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN, false, false, 0, 0));
    // Compared for equality, not by mask: an extra bind flag, such as unordered access, would fail
    // here.
    EXPECT_EQ(array->GetDesc().BindFlags, uint32_t(Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET));
    ASSERT_NE(array->GetRenderTarget(), nullptr);
    EXPECT_EQ(array->GetRenderTargetViewDesc().ArraySize, 4u);
    ASSERT_EQ(array->GetSliceRenderTargetCount(), 4u);
    ASSERT_EQ(array->GetLevelRenderTargetCount(), 3u);
    EXPECT_EQ(array->GetLevelShaderViewCount(), 3u);
    // Level 2 halves 256 twice: 256, 128, 64.
    EXPECT_EQ(array->GetLevelRenderTarget(2)->GetWidth(), 64u);
    EXPECT_EQ(array->GetLevelRenderTarget(2)->GetHeight(), 64u);

    // A slice target draws into its own slice.
    array->GetSliceRenderTarget(2)->Clear(0.0f, 0.0f, 1.0f, 1.0f);
    // Subresources are numbered level + slice * levels, so with 3 levels the top of slice 2 is 2 *
    // 3 = 6. Opaque blue is the bytes 0, 0, 255, 255, which read as a little-endian word give
    // 0xFFFF0000.
    EXPECT_TRUE(AllWords(Read(array->GetTexture(), 2 * 3), 0xFFFF0000u));
    EXPECT_FALSE(AllWords(Read(array->GetTexture(), 1 * 3), 0xFFFF0000u));

    // Level targets of a narrow array never report a size of 0.
    Ref<TextureArray> narrow(new TextureArray());
    ASSERT_TRUE(narrow->Create(2, 8, 2, 4, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN, false, false, 0, 0));
    ASSERT_EQ(narrow->GetLevelRenderTargetCount(), 4u);
    // Each side halves on its own and stops at 1. The width goes 2, 1, 1, 1 while the height goes
    // 8, 4, 2, 1; a plain shift would make the width 2 >> 2 = 0 at level 2.
    const uint32_t sizes[4][2] = {{2, 8}, {1, 4}, {1, 2}, {1, 1}};
    for (uint32_t level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(narrow->GetLevelRenderTarget(level)->GetWidth(), sizes[level][0]);
        EXPECT_EQ(narrow->GetLevelRenderTarget(level)->GetHeight(), sizes[level][1]);
    }
}

TEST_F(TextureArrayGpuTest, UnorderedAccessArraysHaveNoTargets)
{
    Ref<TextureArray> array(new TextureArray());
    // The storage is typeless because one texture carries views of two formats, R32_UINT for
    // unordered access and R8G8B8A8_UNORM for shaders. Direct3D 11 does not allow the R32_UINT
    // view on a fully typed UNORM texture.
    ASSERT_TRUE(array->Create(8, 8, 3, 1, Gpu::FORMAT_R8G8B8A8_TYPELESS, Gpu::FORMAT_R8G8B8A8_UNORM, false, true, 0,
                              0));
    EXPECT_EQ(array->GetDesc().BindFlags, uint32_t(Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_UNORDERED_ACCESS));
    ASSERT_NE(array->GetUnorderedAccessView(), nullptr);
    Gpu::UnorderedAccessViewDesc desc;
    array->GetUnorderedAccessView()->GetDesc(&desc);
    EXPECT_EQ(desc.Format, Gpu::FORMAT_R32_UINT);
    EXPECT_EQ(desc.ViewDimension, Gpu::UAV_DIMENSION_TEXTURE2DARRAY);
    EXPECT_EQ(array->GetShaderResourceViewDesc().Format, Gpu::FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(array->GetRenderTarget(), nullptr);
    EXPECT_EQ(array->GetSliceRenderTargetCount(), 0u);
    // The view is one 32-bit integer per texel, so the clear value lands in memory as it stands,
    // without colour conversion. With a single level, the slice number is also the subresource
    // number.
    EXPECT_TRUE(array->ClearUnorderedAccessView(0xFF00FF00u));
    for (uint32_t slice = 0; slice < 3; ++slice) EXPECT_TRUE(AllWords(Read(array->GetTexture(), slice), 0xFF00FF00u));

    Ref<TextureArray> targets(new TextureArray());
    ASSERT_TRUE(targets->Create(8, 8, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN, false, false, 0, 0));
    // An array made without unordered access has no such view to clear, and the call reports that
    // by returning false.
    EXPECT_FALSE(targets->ClearUnorderedAccessView(1));
}

// Sizes and formats are passed as 0 or unknown throughout, so the 1x1, six-face result comes from
// CreateSolidCube itself. Only the colour pointer differs between the two cubes.
TEST_F(TextureArrayGpuTest, SolidCubeHasOneColourOnEveryFace)
{
    const uint8_t colour[4] = {10, 200, 30, 255};
    Ref<TextureArray> cube(new TextureArray());
    ASSERT_TRUE(cube->CreateSolidCube(0, 0, 0, 0, Gpu::FORMAT_UNKNOWN, 0, colour, 0, Gpu::FORMAT_UNKNOWN, 0));
    const Gpu::Texture2DDesc& desc = cube->GetDesc();
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.ArraySize, 6u);
    // An immutable texture must receive its texels when it is created, which the given colour
    // makes possible.
    EXPECT_EQ(desc.Usage, Gpu::USAGE_IMMUTABLE);
    EXPECT_EQ(desc.MiscFlags, uint32_t(Gpu::RESOURCE_MISC_TEXTURECUBE));
    EXPECT_EQ(cube->GetShaderResourceViewDesc().ViewDimension, Gpu::SRV_DIMENSION_TEXTURECUBE);
    // One level per face, so the face number serves as the subresource index.
    for (uint32_t face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        EXPECT_EQ(Read(cube->GetTexture(), face), std::vector<uint8_t>(colour, colour + 4));
    }
    Ref<TextureArray> blank(new TextureArray());
    ASSERT_TRUE(blank->CreateSolidCube(0, 0, 0, 0, Gpu::FORMAT_UNKNOWN, 0, nullptr, 0, Gpu::FORMAT_UNKNOWN, 0));
    // With a null colour there are no initial texels, and Direct3D refuses an immutable texture
    // without them; the cube is therefore created with default usage and can be filled later.
    EXPECT_EQ(blank->GetDesc().Usage, Gpu::USAGE_DEFAULT);

    LogCapture log(true);
    // The first cube still holds its texture, so a second creation on the same object is refused.
    // The capture starts just before it, which keeps records of the successful calls out of the
    // check.
    EXPECT_FALSE(cube->CreateSolidCube(0, 0, 0, 0, Gpu::FORMAT_UNKNOWN, 0, colour, 0, Gpu::FORMAT_UNKNOWN, 0));
    EXPECT_TRUE(HasRecord(log, "TextureArray", 2, "m_texture == 0", "texture already created"));
}

TEST_F(TextureArrayGpuTest, DepthArraysHaveDepthStencilsPerSlice)
{
    Ref<TextureArray> array(new TextureArray());
    // Typeless storage lets the same bits be seen as D32_FLOAT by the depth view and as R32_FLOAT
    // by shaders. Both formats are checked through the views that follow.
    ASSERT_TRUE(array->CreateDepth(32, 32, 4, 0, Gpu::FORMAT_R32_TYPELESS, Gpu::FORMAT_D32_FLOAT,
                                   Gpu::FORMAT_R32_FLOAT, false, 1));
    EXPECT_EQ(array->GetDesc().BindFlags, uint32_t(Gpu::BIND_DEPTH_STENCIL | Gpu::BIND_SHADER_RESOURCE));
    ASSERT_NE(array->GetDepthStencilView(), nullptr);
    EXPECT_EQ(array->GetDepthStencilViewDesc().ViewDimension, Gpu::DSV_DIMENSION_TEXTURE2DARRAY);
    EXPECT_EQ(array->GetDepthStencilViewDesc().ArraySize, 4u);
    ASSERT_NE(array->GetDepthStencil(), nullptr);
    EXPECT_EQ(array->GetSliceDepthStencilCount(), 4u);
    EXPECT_EQ(array->GetSliceRenderTargetCount(), 0u);
    EXPECT_EQ(array->GetShaderResourceViewDesc().ViewDimension, Gpu::SRV_DIMENSION_TEXTURE2DARRAY);
    EXPECT_EQ(array->GetShaderResourceViewDesc().Format, Gpu::FORMAT_R32_FLOAT);
    EXPECT_NE(array->GetShaderResourceView(), nullptr);

    // A slice's depth stencil clears that slice only.
    array->GetSliceDepthStencil(1)->Clear(0.25f);
    const std::vector<uint8_t> slice = Read(array->GetTexture(), 1);
    // One 4-byte float per texel. This is an ASSERT because the memcpy below reads from the start
    // of the buffer and needs at least 4 bytes there.
    ASSERT_EQ(slice.size(), 32u * 32u * 4u);
    float depth = 0.0f;
    std::memcpy(&depth, slice.data(), 4);
    EXPECT_FLOAT_EQ(depth, 0.25f);

    // Without a shader-resource format the array is not readable by shaders.
    Ref<TextureArray> hidden(new TextureArray());
    // The storage is a typed depth format here, and the last argument is 4 instead of 1, which
    // turns the depth view into the multisampled array kind. Slices still get a depth stencil
    // each.
    ASSERT_TRUE(hidden->CreateDepth(16, 16, 2, 0, Gpu::FORMAT_D32_FLOAT, Gpu::FORMAT_D32_FLOAT, Gpu::FORMAT_UNKNOWN,
                                    false, 4));
    EXPECT_EQ(hidden->GetShaderResourceView(), nullptr);
    EXPECT_EQ(hidden->GetDepthStencilViewDesc().ViewDimension, Gpu::DSV_DIMENSION_TEXTURE2DMSARRAY);
    EXPECT_EQ(hidden->GetSliceDepthStencilCount(), 2u);
}

// The desc is otherwise an ordinary 4x4 texture with texels supplied, so the zero slice count is
// what gets it refused.
TEST_F(TextureArrayGpuTest, AnEmptyArrayIsReportedAndRefused)
{
    Gpu::Texture2DDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    desc.ArraySize = 0;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    const uint8_t texel[4] = {1, 2, 3, 4};
    LogCapture log(true);
    Ref<TextureArray> array(new TextureArray());
    EXPECT_FALSE(array->CreateFromDesc(desc, texel, 4, Gpu::FORMAT_UNKNOWN));
    // Two records are expected from one call: the check on the slice count, then the general
    // failure with the size and format that were asked for.
    EXPECT_TRUE(HasRecord(log, "TextureArray", 2, "desc.ArraySize > 0", ""));
    EXPECT_TRUE(HasRecord(log, "TextureArray", 2, "false", "unable to create texture 4x4, fmt: 28"));
    EXPECT_EQ(array->GetTexture(), nullptr);
    // After the refusal the object holds no texture, and asking it for a view must also fail by
    // its return value.
    EXPECT_FALSE(array->CreateShaderResourceView(Gpu::FORMAT_UNKNOWN));
}
