// The unordered-access format of every texture kind (2D textures, arrays,
// volumes) from one table: each typeless format writes through the unsigned
// integer format of its texel size, and a clear reaches the texture's bits.

#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"

#include "TextureTestSupport.h"

using namespace TessTest;
using Tessarine::D3D11::Texture;
using Tessarine::D3D11::TextureArray;
using Tessarine::D3D11::VolumeTexture;

namespace {

using TextureUnorderedAccessGpuTest = TextureGpuFixture;

struct FormatCase {
    Gpu::Format texture;
    Gpu::Format view;    // the unordered-access view's format
    uint32_t texelBytes; // of the view format
};

// The typeless formats a texture of any kind is made with for unordered
// access. The copies in the array and volume classes each knew only some of
// them (arrays lacked R10G10B10A2 and R16G16, volumes R16), and a view left
// typeless (which Direct3D refuses) did not write the cleared bits.
const FormatCase kTypeless[] = {
    {Gpu::FORMAT_R10G10B10A2_TYPELESS, Gpu::FORMAT_R32_UINT, 4},
    {Gpu::FORMAT_R8G8B8A8_TYPELESS, Gpu::FORMAT_R32_UINT, 4},
    {Gpu::FORMAT_R16G16_TYPELESS, Gpu::FORMAT_R32_UINT, 4},
    {Gpu::FORMAT_R32_TYPELESS, Gpu::FORMAT_R32_UINT, 4},
    {Gpu::FORMAT_R16_TYPELESS, Gpu::FORMAT_R16_UINT, 2},
    {Gpu::FORMAT_R16G16B16A16_TYPELESS, Gpu::FORMAT_R32G32_UINT, 8},
};

// Every texel holds the cleared value in each of its integer components.
bool Cleared(const std::vector<uint8_t>& bytes, uint32_t texelBytes, uint32_t value)
{
    if (bytes.empty()) return false;
    if (texelBytes == 2) {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            if (uint32_t(bytes[i] | bytes[i + 1] << 8) != (value & 0xFFFFu)) return false;
        return true;
    }
    return AllWords(bytes, value);
}

} // namespace

TEST_F(TextureUnorderedAccessGpuTest, TypelessFormatsWriteThroughTheirIntegerFormatInEveryKind)
{
    const uint32_t value = 0x12345678u;
    for (const FormatCase& c : kTypeless) {
        SCOPED_TRACE(unsigned(c.texture));
        Gpu::UnorderedAccessViewDesc desc;

        Ref<Texture> plain(new Texture());
        ASSERT_TRUE(plain->Create(8, 8, 1, c.texture, false, nullptr, 0, Gpu::FORMAT_UNKNOWN, true,
                                  Gpu::FORMAT_UNKNOWN));
        ASSERT_NE(plain->GetUnorderedAccessView(), nullptr);
        plain->GetUnorderedAccessView()->GetDesc(&desc);
        EXPECT_EQ(desc.Format, c.view);
        EXPECT_TRUE(plain->ClearUnorderedAccessView(value));
        EXPECT_TRUE(Cleared(Read(plain->GetTexture()), c.texelBytes, value));

        Ref<TextureArray> array(new TextureArray());
        ASSERT_TRUE(array->Create(8, 8, 2, 1, c.texture, c.view, false, true, 0, 0));
        ASSERT_NE(array->GetUnorderedAccessView(), nullptr);
        array->GetUnorderedAccessView()->GetDesc(&desc);
        EXPECT_EQ(desc.Format, c.view);
        EXPECT_TRUE(array->ClearUnorderedAccessView(value));
        EXPECT_TRUE(Cleared(Read(array->GetTexture(), 1), c.texelBytes, value));

        Ref<VolumeTexture> volume(new VolumeTexture());
        ASSERT_TRUE(volume->Create(8, 8, 4, 1, c.texture, 0, nullptr, 0, c.view, true));
        ASSERT_NE(volume->GetUnorderedAccessView(), nullptr);
        volume->GetUnorderedAccessView()->GetDesc(&desc);
        EXPECT_EQ(desc.Format, c.view);
        volume->ClearUnorderedAccessView(value);
        EXPECT_TRUE(Cleared(Read(volume->GetTexture()), c.texelBytes, value));
    }
}

TEST_F(TextureUnorderedAccessGpuTest, TypedFormatsKeepTheirOwnAndBc1WritesWholeBlocks)
{
    const FormatCase cases[] = {
        {Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, 4},
        {Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R8G8B8A8_UNORM, 4},
        {Gpu::FORMAT_BC1_UNORM, Gpu::FORMAT_R32G32_UINT, 8},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(unsigned(c.texture));
        Ref<Texture> plain(new Texture());
        ASSERT_TRUE(plain->Create(16, 16, 1, c.texture, false, nullptr, 0, Gpu::FORMAT_UNKNOWN, true, Gpu::FORMAT_UNKNOWN));
        ASSERT_NE(plain->GetUnorderedAccessView(), nullptr);
        Gpu::UnorderedAccessViewDesc desc;
        plain->GetUnorderedAccessView()->GetDesc(&desc);
        EXPECT_EQ(desc.Format, c.view);
    }
}
