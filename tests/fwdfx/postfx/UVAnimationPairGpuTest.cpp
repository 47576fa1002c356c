// "Compress UV Animation" then "Decompress UV Animation" with the same
// "Mode" give the texture coordinates back (blue 0, alpha 1): half floats
// within half-float precision, 12-bit fixed point within a step, whether
// the coordinates rise or fall across a block; "Flip V" turns v into 1 - v
// at every pixel, block origins included; a "Quantisation" step rounds the
// residuals, so the coordinates come back within half a step.
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/device/EngineRenderDevice.h"
#include "fwd/render/RenderContext.h"
#include "fwdfx/postfx/FwdUVAnimationProcessNodes.h"
#include "fxbase/application/ResourceHelpers.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "support/gpu/ReadBack.h"
#include "support/gpu/RenderDeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

// The size keeps the coordinates of UVAt inside 0 to 1. Rising, the last pixel (23, 15) has u =
// 0.1 + 0.69 + 0.03 = 0.82; falling, it has u = 0.9 - 0.69 - 0.03 = 0.18. A larger image needs
// smaller slopes.
constexpr uint32_t kUVWidth = 24, kUVHeight = 16;

// Nodes are given up through Release, so the unique_ptr needs this in place of its default delete.
struct UVPairRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};

// Coordinates rising across and down the image, as an unwrapped mesh's do,
// or falling, as a mirrored one's do.
float UVAt(uint32_t x, uint32_t y, int c, bool falling)
{
    if (falling)
        return c == 0 ? 0.9f - 0.03f * float(x) - 0.002f * float(y) : 0.85f - 0.035f * float(y) - 0.001f * float(x);
    return c == 0 ? 0.1f + 0.03f * float(x) + 0.002f * float(y) : 0.2f + 0.035f * float(y) + 0.001f * float(x);
}

using UVAnimationPairGpuTest = TessTest::RenderDeviceFixtureOf<Fwd::RenderDevice>;

TEST_F(UVAnimationPairGpuTest, ThePairGivesTheCoordinatesBackInEachMode)
{
    // The first three fields are property texts, handed to the nodes as they stand. The tolerance
    // is that of the mode, 1e-3 for "0" and one 12-bit step for "1", plus half the quantisation
    // step: 0.05 adds 0.025.
    struct Case {
        const char* mode;
        const char* flip;
        const char* quantisation;
        bool falling;
        float tolerance;
    } cases[] = {
        {"0", "0", "0", false, 1e-3f},
        {"1", "0", "0", false, 1.0f / 4095.0f},
        {"0", "1", "0", false, 1e-3f},
        {"1", "1", "0", false, 1.0f / 4095.0f},
        {"0", "0", "0.05", false, 0.025f + 1e-3f},
        {"0", "0", "0", true, 1e-3f},
        {"1", "0", "0", true, 1.0f / 4095.0f},
        {"0", "1", "0", true, 1e-3f},
        {"1", "1", "0", true, 1.0f / 4095.0f},
        {"1", "0", "0.05", true, 0.025f + 1.0f / 4095.0f},
    };
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    Fwd::RenderContext context;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + " flip " + c.flip + " quantisation " + c.quantisation +
                     (c.falling ? " falling" : " rising"));
        std::vector<float> uvs(size_t(kUVWidth) * kUVHeight * 4);
        for (uint32_t y = 0; y < kUVHeight; ++y)
            for (uint32_t x = 0; x < kUVWidth; ++x) {
                // Pixels are stored row by row with four floats each, so pixel (2, 1) starts at
                // (24 + 2) * 4 = 104.
                float* p = &uvs[(size_t(y) * kUVWidth + x) * 4];
                // Blue goes in as 0.5 but must come back as 0, so an image that passed through
                // untouched would fail.
                p[0] = UVAt(x, y, 0, c.falling), p[1] = UVAt(x, y, 1, c.falling), p[2] = 0.5f, p[3] = 1.0f;
            }
        std::unique_ptr<FwdFX::FwdCompressUVAnimationProcessNode, UVPairRelease> pack(
            new FwdFX::FwdCompressUVAnimationProcessNode());
        std::unique_ptr<FwdFX::FwdDecompressUVAnimationProcessNode, UVPairRelease> unpack(
            new FwdFX::FwdDecompressUVAnimationProcessNode());
        for (const auto& [name, text] : {std::pair{"Mode", c.mode}, {"Flip V", c.flip}, {"Quantisation", c.quantisation}})
            ASSERT_TRUE(FXBase::SetNodePropertyText(pack.get(), "Attributes", name, text));
        // The unpacking node is told the mode and nothing else. Flip and quantisation must already
        // be contained in the packed pixels.
        ASSERT_TRUE(FXBase::SetNodePropertyText(unpack.get(), "Attributes", "Mode", c.mode));
        pack->Activate();
        unpack->Activate();
        pack->GetPostProcess().m_quantisation.Evaluate(0.0f);

        D3D11::RenderTarget* image = cache->GetRenderTarget(kUVWidth, kUVHeight, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        ASSERT_NE(image, nullptr);
        // A row is 24 pixels of four 4-byte floats, 384 bytes in all, which is the pitch passed
        // here.
        GpuContext()->UpdateSubresource(image->GetTexture()->GetTexture(), 0, nullptr, uvs.data(), kUVWidth * 16, 0);
        pack->GetPostProcess().ProcessColourBuffer(image, &context);
        EXPECT_EQ(image->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM) << "the packed form";
        // The packing pass changed the format that image reports, so its texture is fetched anew
        // after this call and never kept from before.
        unpack->GetPostProcess().ProcessColourBuffer(image, &context);
        const std::vector<uint8_t> bytes = TessTest::ReadTexture(m_gpu, GpuContext(), image->GetTexture()->GetTexture());
        // The pixels are read back before the target is returned, because the next case asks the
        // same cache for a target.
        cache->UnlockRenderTarget(image);
        // This guards the memcpy and also proves the unpacked format: 384 pixels at 16 bytes give
        // 6144 bytes, where an image still packed at 4 bytes a pixel would give 1536.
        ASSERT_EQ(bytes.size(), uvs.size() * 4);
        std::vector<float> out(uvs.size());
        std::memcpy(out.data(), bytes.data(), bytes.size());
        float worst = 0.0f;
        int wrongBlueAlpha = 0;
        for (uint32_t y = 0; y < kUVHeight; ++y)
            for (uint32_t x = 0; x < kUVWidth; ++x) {
                const float* p = &out[(size_t(y) * kUVWidth + x) * 4];
                const float u = UVAt(x, y, 0, c.falling);
                // The flip is not undone by unpacking, so it belongs in the expected value: at
                // pixel (0, 0) of the rising image v is 0.2 and 0.8 is expected.
                const float v = *c.flip == '1' ? 1.0f - UVAt(x, y, 1, c.falling) : UVAt(x, y, 1, c.falling);
                // Keeping the largest error gives one result per case instead of up to 384
                // failures.
                worst = std::max({worst, std::fabs(p[0] - u), std::fabs(p[1] - v)});
                // Blue and alpha are compared exactly. A pixel with both wrong counts once.
                wrongBlueAlpha += p[2] != 0.0f || p[3] != 1.0f;
            }
        EXPECT_LE(worst, c.tolerance);
        EXPECT_EQ(wrongBlueAlpha, 0);
    }
}

} // namespace
