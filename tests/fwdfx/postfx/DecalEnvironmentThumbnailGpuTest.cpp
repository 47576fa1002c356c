// The thumbnails of "Deferred Decal" and "Environment Map": their image
// fitted into the rectangle (a 2:1 image in a square: full width, centred
// in height) over a dark fill of the whole rectangle; nothing outside it.
#include "core/system/Ref.h"
#include "d3d11/DrawTestSupport.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/postfx/FwdDeferredDecalPostProcessNode.h"
#include "fwdfx/postfx/FwdEnvironmentMapNodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace TessTest;

namespace {

class DecalEnvironmentThumbnailGpuTest : public DrawGpuFixture {
protected:
    // Draws through `draw` into the test target as the device's current one.
    std::vector<Rgba> Drawn(const std::function<bool()>& draw)
    {
        m_target->Clear(0, 0, 0, 0);
        D3D11::RenderTarget* output = m_target;
        m_device->PushRenderTargets(&output, 1, nullptr, false);
        EXPECT_TRUE(draw());
        m_device->PopRenderTargets();
        return ReadPixels(m_target);
    }
};

TEST_F(DecalEnvironmentThumbnailGpuTest, TheImageFillsTheWidthOverADarkFill)
{
    std::vector<uint8_t> red(8 * 4 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    Tessarine::Core::Ref<D3D11::Texture> image(new D3D11::Texture());
    ASSERT_TRUE(image->Create(8, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, red.data(), 8 * 4, Gpu::FORMAT_UNKNOWN, false,
                              Gpu::FORMAT_UNKNOWN));
    // The rectangle (8, 8) to (40, 40): the image covers rows 16 to 32.
    const int32_t rect[4] = {8, 8, 40, 40};
    Tessarine::FwdFX::FwdDeferredDecalPostProcessNode decal;
    decal.GetDecalNode().SetDecalTexture(image.Get());
    Tessarine::FwdFX::FwdEnvmapPostProcessNode envmap;
    envmap.GetEnvironmentMapNode().SetSourceTexture(image.Get());
    const std::vector<std::function<bool()>> draws = {[&] { return decal.DrawThumbnail(rect); },
                                                      [&] { return envmap.DrawThumbnail(rect); }};
    for (size_t k = 0; k < draws.size(); ++k) {
        const std::vector<Rgba> pixels = Drawn(draws[k]);
        EXPECT_TRUE(NearBy(Pixel(pixels, 24, 24), Rgba{255, 0, 0, 255}, 2)) << k << " " << Pixel(pixels, 24, 24);
        EXPECT_TRUE(NearBy(Pixel(pixels, 10, 18), Rgba{255, 0, 0, 255}, 2)) << k << " " << Pixel(pixels, 10, 18);
        for (const auto& [x, y] : {std::pair{24, 10}, std::pair{24, 37}})
            EXPECT_TRUE(NearBy(Pixel(pixels, x, y), Rgba{26, 26, 26, 255}, 2)) << k << " " << Pixel(pixels, x, y);
        for (const auto& [x, y] : {std::pair{4, 24}, std::pair{44, 24}, std::pair{24, 4}, std::pair{24, 44}})
            EXPECT_TRUE(NearBy(Pixel(pixels, x, y), Rgba{0, 0, 0, 0}, 0)) << k << " " << Pixel(pixels, x, y);
    }
    envmap.GetEnvironmentMapNode().SetSourceTexture(nullptr);
}

} // namespace
