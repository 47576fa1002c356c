// The block compressors as post effects. "DXT Compression" shows the image
// as its BC1 blocks decode: the blocks, written as a DDS file by the
// engine's image writer and decoded by ImageMagick, give the node's output;
// any image size works (the block texture is the size rounded up to 4).
// "QDT Compression" shows the first two channels as the CPU decodes the
// stored corners and codes. A custom effect without the coding passes, an
// "Active" below 0.1 or a node switched off leave the image untouched, and
// a compressor refuses to code with such an effect.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/DXTCompressionPostProcess.h"
#include "fwd/postfx/QDTCompressionPostProcess.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"
#include "platform/gpu/image/TextureFile.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Core::Ref;

namespace {

// Colour running smoothly over the image, a hard edge at a third of the
// width and alpha 1: blocks of both kinds.
std::vector<uint8_t> CompressionPicture(uint32_t width, uint32_t height)
{
    // The casts to size_t come first so that the products are formed in size_t rather than in 32
    // bits.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Rows are stored without padding, so pixel (x, y) starts at byte (y * width + x) * 4.
            // Upload is given the same row length, width * 4.
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            const bool left = x < width / 3;
            // The ramps have to stay within a byte: 30 + 2x holds up to x = 112 and 40 + 3y up to
            // y = 71, so a larger picture would wrap and gain extra edges. At width 100 the hard
            // edge lies at x = 33, inside the 4-pixel block column 32 to 35; at width 36 it lies
            // at x = 12, on a block boundary.
            p[0] = uint8_t(left ? 230 : 30 + 2 * x);
            p[1] = uint8_t(40 + 3 * y);
            p[2] = uint8_t(left ? 20 : 250 - x);
            p[3] = 255;
        }
    return rgba;
}

// Fixture for both compressors. Render targets come from the device's cache and are only lent, so
// a test hands each one back with UnlockRenderTarget; staging textures and effects are owned
// through Ref instead.
class CompressionPostEffectGpuPeerTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // Borrows a single target and fills it from tightly packed rows. pixelBytes must be the pixel
    // size of the format, 4 for the 8-bit RGBA pictures and 16 for the float ones, because it sets
    // the row pitch. The caller returns the target to the cache.
    D3D11::RenderTarget* Upload(const void* data, uint32_t width, uint32_t height, Gpu::Format format,
                                uint32_t pixelBytes)
    {
        D3D11::RenderTarget* target = Cache().GetRenderTarget(int32_t(width), int32_t(height), format, 1);
        // A fatal ASSERT needs a function returning void, so the failure is only recorded here and
        // the copy below is guarded against null separately.
        EXPECT_NE(target, nullptr);
        if (target) Context()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, data, width * pixelBytes, 0);
        return target;
    }
    std::vector<uint8_t> Texels(D3D11::Texture* texture)
    {
        return ReadTexture(m_device->GetDevice(), Context(), texture->GetTexture());
    }
    // Takes the size of the image, not a count of blocks, also for BC1. The Ref keeps the texture
    // alive for the caller.
    Ref<D3D11::Texture> Staging(uint32_t width, uint32_t height, Gpu::Format format)
    {
        Ref<D3D11::Texture> texture(new D3D11::Texture());
        EXPECT_TRUE(texture->CreateStaging(width, height, format));
        return texture;
    }
    Ref<Fwd::BaseShader> CopyOnlyEffect()
    {
        const std::string source = ReadTestData("fwd/block-compress-copy-only.fx");
        // The include handler is a local, so it serves only the compile call below.
        Fwd::ShaderInclude include;
        Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
        EXPECT_TRUE(effect->CreateFromSource("block-compress-copy-only.fx", source.c_str(), source.size(), &include,
                                             nullptr, 0));
        return effect;
    }

    // Holds the DDS file that is passed to ImageMagick. Both image sizes use the same file name,
    // which works because one file is decoded before the next is written.
    TempFolder m_folder;
};

// Two independent routes from the same pixels must agree: the node's own displayed result, and the
// blocks it hands out through CompressDXT1, saved and decoded outside the engine.
TEST_F(CompressionPostEffectGpuPeerTest, DxtOutputIsTheImageMagickDecodeOfTheEnginesDdsBlocks)
{
    // 100 x 60 and 36 x 20: neither a multiple of 16 (1080 rows are not either).
    for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{100, 60}, {36, 20}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const std::vector<uint8_t> rgba = CompressionPicture(width, height);
        Fwd::DXTCompressionPostProcess node;
        D3D11::RenderTarget* buffer = Upload(rgba.data(), width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 4);
        // ProcessColourBuffer may exchange the pointer it is given, so the old one is kept to tell
        // whether the node really produced a new target.
        D3D11::RenderTarget* const input = buffer;
        node.ProcessColourBuffer(buffer, m_context.get());
        ASSERT_NE(buffer, input);
        ASSERT_EQ(buffer->GetWidth(), width);
        const std::vector<uint8_t> shown = Texels(buffer->GetTexture());

        // The same blocks through the engine's DDS writer and ImageMagick.
        Ref<D3D11::Texture> blocks = Staging(width, height, Gpu::FORMAT_BC1_UNORM);
        // After the exchange buffer names the result, so the picture is uploaded a second time to
        // serve as the source of the blocks.
        D3D11::RenderTarget* source = Upload(rgba.data(), width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 4);
        ASSERT_TRUE(node.CompressDXT1(blocks, source->GetTexture(), m_context.get(), false));
        const std::string dds = m_folder.Disk("blocks.dds");
        ASSERT_TRUE(Gpu::SUCCEEDED(Gpu::SaveTextureToFile(Context(), blocks->GetTexture(), Gpu::IFF_DDS, dds.c_str())));
        // Raw RGBA at 8 bits has no header and four bytes per pixel, which lets the output be
        // compared with the readback index by index.
        const std::string decoded = ShellOutput("convert " + ShellQuote(dds) + " -depth 8 rgba:-");
        // Must be fatal: the loop below indexes both by the same i, and a failed conversion would
        // typically leave less output.
        ASSERT_EQ(decoded.size(), shown.size());
        int worst = 0, worstFromPicture = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (i % 4 == 3) continue;
            // The string holds plain char, which may be signed; without the cast to uint8_t a byte
            // of 200 could read as -56 and give a false difference of 256.
            worst = std::max(worst, std::abs(int(uint8_t(decoded[i])) - int(shown[i])));
            worstFromPicture = std::max(worstFromPicture, std::abs(int(rgba[i]) - int(shown[i])));
        }
        // BC1 derives its middle colours by interpolating two 5:6:5 end colours, and decoders may
        // round that differently, hence one step of slack.
        EXPECT_LE(worst, 1);
        EXPECT_GT(worstFromPicture, 0) << "the output is the coded image, not a copy";
        EXPECT_LE(worstFromPicture, 40);
        // Sizes rounded to 16 are not the block texture's.
        Ref<D3D11::Texture> padded = Staging((width + 15) / 16 * 16, (height + 15) / 16 * 16, Gpu::FORMAT_BC1_UNORM);
        // 100 x 60 would become 112 x 64 and 36 x 20 would become 48 x 32. Both must be refused,
        // although they are large enough to hold the blocks.
        EXPECT_FALSE(node.CompressDXT1(padded, source->GetTexture(), m_context.get(), false));
        Cache().UnlockRenderTarget(source);
        Cache().UnlockRenderTarget(buffer);
    }
}

TEST_F(CompressionPostEffectGpuPeerTest, QdtOutputIsTheCpuDecodeOfTheStoredCornersAndCodes)
{
    // In 8 x 8 blocks this is 5 across and 2.5 down, so the bottom row of blocks is only half
    // covered by the image.
    constexpr uint32_t width = 40, height = 20;
    std::vector<float> pixels(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            float* p = &pixels[(size_t(y) * width + x) * 4];
            // The ramp alone would be met by interpolating between corners. The bump at (17, 9),
            // from 0.44 to 0.74, puts one pixel off it, inside block (2, 1).
            p[0] = 0.1f + 0.02f * float(x) + (x == 17 && y == 9 ? 0.3f : 0.0f);
            p[1] = 0.9f - 0.03f * float(y);
            // Blue and alpha differ from the 0 and 1 expected in the output, so a plain copy of
            // the input cannot pass.
            p[2] = 0.7f;
            p[3] = 0.5f;
        }
    Fwd::QDTCompressionPostProcess node;
    D3D11::RenderTarget* buffer = Upload(pixels.data(), width, height, Gpu::FORMAT_R32G32B32A32_FLOAT, 16);
    D3D11::RenderTarget* source = Upload(pixels.data(), width, height, Gpu::FORMAT_R32G32B32A32_FLOAT, 16);
    node.ProcessColourBuffer(buffer, m_context.get());
    ASSERT_EQ(buffer->GetFormat(), Gpu::FORMAT_R32G32B32A32_FLOAT);
    std::vector<float> shown(size_t(width) * height * 4);
    const std::vector<uint8_t> bytes = Texels(buffer->GetTexture());
    // Checked before the memcpy, which would otherwise read past the end of a shorter readback.
    ASSERT_EQ(bytes.size(), shown.size() * 4);
    std::memcpy(shown.data(), bytes.data(), bytes.size());

    Ref<D3D11::Texture> corners;
    Ref<D3D11::StructuredBuffer> blocks;
    ASSERT_TRUE(node.CompressToStaging(corners, blocks, source->GetTexture(), m_context.get()));
    const uint32_t across = corners->GetWidth(), down = corners->GetHeight();
    // Each block needs a corner on its far side too: 5 blocks give 6 corners across, and 2.5
    // rounded up to 3 gives 4 down.
    ASSERT_EQ(across, 6u);
    ASSERT_EQ(down, 4u);
    std::vector<float> corner(size_t(across) * down * 2);
    void* mapped = nullptr;
    uint32_t pitch = 0;
    ASSERT_TRUE(corners->LockRead(0, &mapped, &pitch, true));
    for (uint32_t y = 0; y < down; ++y)
        for (uint32_t x = 0; x < across * 2; ++x) {
            // A corner is two 16-bit floats, so a row holds across * 2 of them. Rows are stepped
            // by the mapped pitch, which may be larger than the data, and memcpy avoids reading
            // through a cast pointer.
            uint16_t half;
            std::memcpy(&half, static_cast<uint8_t*>(mapped) + y * pitch + x * 2, 2);
            corner[y * across * 2 + x] = Tessarine::Core::HalfToFloat(half);
        }
    corners->Unlock(0);
    // One byte per pixel, 64 per block. The buffer is laid out over the corner grid, 6 x 4 entries
    // rather than 5 x 3, so the block index below multiplies by across.
    std::vector<uint8_t> codes(size_t(across) * down * 64);
    const void* blockData = blocks->LockRead(true);
    ASSERT_NE(blockData, nullptr);
    std::memcpy(codes.data(), blockData, codes.size());
    blocks->Unlock();

    // Decoding: v' = p + (n / 8 - 1) r, corners beyond the grid 0.
    auto at = [&](uint32_t bx, uint32_t by, int c) {
        return bx >= across || by >= down ? 0.0f : corner[(by * across + bx) * 2 + uint32_t(c)];
    };
    int wrong = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Pixel (17, 9) is in block (2, 1) at k = 1 * 8 + 1 = 9, so its code is byte (1 * 6 +
            // 2) * 64 + 9 = 521.
            const uint32_t bx = x / 8, by = y / 8, k = (y % 8) * 8 + x % 8;
            const uint8_t byte = codes[(by * across + bx) * 64 + k];
            const float* got = &shown[(size_t(y) * width + x) * 4];
            for (int c = 0; c < 2; ++c) {
                const float c00 = at(bx, by, c), c10 = at(bx + 1, by, c), c01 = at(bx, by + 1, c),
                            c11 = at(bx + 1, by + 1, c);
                // The fractions run from 0 to 7/8: a block's first pixel sits exactly on its own
                // corner, and the far corner belongs to the next block.
                const float fx = float(x % 8) / 8.0f, fy = float(y % 8) / 8.0f;
                const float top = c00 + (c10 - c00) * fx, bottom = c01 + (c11 - c01) * fx;
                const float p = top + (bottom - top) * fy;
                // The step size comes from the four corners alone. Where they are equal r is 0 and
                // the code has no effect on the result.
                const float r = std::max({c00, c10, c01, c11}) - std::min({c00, c10, c01, c11});
                // The low four bits belong to the first channel, the high four to the second. Byte
                // 0xC8 gives n = 8, no offset, for the first and n = 12, plus half of r, for the
                // second.
                const float n = float((byte >> (4 * c)) & 15);
                wrong += std::fabs(got[c] - (p + (n / 8.0f - 1.0f) * r)) > 1e-4f;
            }
            wrong += got[2] != 0.0f || got[3] != 1.0f;
        }
    EXPECT_EQ(wrong, 0);
    Cache().UnlockRenderTarget(source);
    Cache().UnlockRenderTarget(buffer);
}

// Covers both ways in: the coding calls must report failure without touching their outputs, and
// the effect node must hand back the very same target.
TEST_F(CompressionPostEffectGpuPeerTest, WithoutTheCodingPassesOrWhileOffTheImageIsLeftAlone)
{
    constexpr uint32_t width = 24, height = 16;
    const std::vector<uint8_t> rgba = CompressionPicture(width, height);
    Ref<Fwd::BaseShader> copyOnly = CopyOnlyEffect();
    Fwd::DXTCompressionPostProcess dxt;
    Fwd::QDTCompressionPostProcess qdt;
    // Taken before anything is borrowed, so that the comparison at the end shows that neither the
    // test nor the nodes kept a target.
    const int lentBefore = CountLent(Cache());

    // Blocks coded with the built-in effect stay as they are when a
    // compressor with the copy-only effect is asked to code another image.
    D3D11::RenderTarget* picture = Upload(rgba.data(), width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 4);
    Ref<D3D11::Texture> blocks = Staging(width, height, Gpu::FORMAT_BC1_UNORM);
    ASSERT_TRUE(dxt.CompressDXT1(blocks, picture->GetTexture(), m_context.get(), false));
    const std::vector<uint8_t> coded = Texels(blocks);
    dxt.SetShader(copyOnly);
    qdt.SetShader(copyOnly);
    // The picture has to change here: coding the old one again would give the same blocks and hide
    // a write that should not happen.
    picture->Clear(1.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FALSE(dxt.CompressDXT1(blocks, picture->GetTexture(), m_context.get(), false));
    EXPECT_EQ(Texels(blocks), coded);
    // Started as null so that the checks show a refused call lends nothing that would have to be
    // returned.
    D3D11::RenderTarget* corners = nullptr;
    D3D11::StructuredBuffer* buffer = nullptr;
    EXPECT_FALSE(qdt.CompressQDTBlocks(corners, buffer, picture->GetTexture(), m_context.get()));
    EXPECT_EQ(corners, nullptr);
    EXPECT_EQ(buffer, nullptr);
    Cache().UnlockRenderTarget(picture);

    // The last two cases pass a null effect, replacing the copy-only one set above, so that only
    // the activity value or the switch is being tested.
    struct Case {
        const char* name;
        Fwd::BaseShader* effect;
        float active;
        bool enabled;
    } cases[] = {
        {"copy-only effect", copyOnly, 1.0f, true},
        {"active below 0.1", nullptr, 0.09f, true},
        {"switched off", nullptr, 1.0f, false},
    };
    for (const Case& c : cases)
        for (Fwd::BasePostProcessNode* node : {static_cast<Fwd::BasePostProcessNode*>(&dxt),
                                              static_cast<Fwd::BasePostProcessNode*>(&qdt)}) {
            SCOPED_TRACE(c.name);
            // Both nodes are reused across the cases, so all three settings are written each time
            // and none carries over.
            node->SetShader(c.effect);
            node->m_active.SetValue(c.active);
            node->m_enabled = c.enabled;
            D3D11::RenderTarget* image = Upload(rgba.data(), width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 4);
            D3D11::RenderTarget* const input = image;
            node->ProcessColourBuffer(image, m_context.get());
            // The same pointer alone would not exclude drawing into the target, so the pixels are
            // compared as well.
            EXPECT_EQ(image, input);
            EXPECT_EQ(Texels(image->GetTexture()), rgba);
            Cache().UnlockRenderTarget(image);
        }
    EXPECT_EQ(CountLent(Cache()), lentBefore);
}

} // namespace
