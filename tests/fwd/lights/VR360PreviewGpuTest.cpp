// The headset's 360 preview drawn into a target holding a panorama (red
// sky over green ground): the image comes back as a sky around the
// preview's headset camera, upright only with the flip flag (the default
// source scale turns the panorama upside down).
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/lights/VR360Preview.h"
#include "fwd/lights/SkyboxNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

class VR360PreviewGpuTest : public FwdGpuFixture {
protected:
    // Red above the middle row, green below, into the fixture's target.
    void FillPanorama()
    {
        std::vector<uint32_t> texels(kSize * kSize);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) texels[y * kSize + x] = y < kSize / 2 ? 0xFF0000FFu : 0xFF00FF00u;
        Core::Ref<D3D11::Texture> panorama(new D3D11::Texture());
        ASSERT_TRUE(panorama->Create(kSize, kSize, 1, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(),
                                     kSize * 4, Platform::Gpu::Format(0), false, Platform::Gpu::Format(0)));
        Context()->CopyResource(m_target->GetTexture()->GetTexture(), panorama->GetTexture());
    }
};

TEST_F(VR360PreviewGpuTest, ThePanoramaComesBackAsTheSkyUprightWithTheFlipFlag)
{
    Fwd::VR360Preview preview;
    EXPECT_EQ(preview.GetSkybox().m_resolution, 2048);
    EXPECT_EQ(preview.GetSkybox().m_dynamic, 1);
    preview.GetSkybox().m_resolution = 32; // small enough for the software rasteriser
    for (bool flip : {true, false}) {
        SCOPED_TRACE(flip ? "flip" : "no flip");
        FillPanorama();
        ASSERT_TRUE(preview.RenderInto(m_target, false, false, flip));
        EXPECT_EQ(preview.GetSkybox().m_sourceMapping, Fwd::SkyboxNode::kEquirectangular);
        const std::vector<Rgba> pixels = ReadPixels();
        ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
        // Rows well above and below the horizon, at the first eye's centre.
        for (uint32_t x : {kSize / 4}) {
            const Rgba top = pixels[4 * kSize + x], bottom = pixels[(kSize - 5) * kSize + x];
            const Rgba& red = flip ? top : bottom;
            const Rgba& green = flip ? bottom : top;
            EXPECT_GT(red.r, 200) << x;
            EXPECT_LT(red.g, 40) << x;
            EXPECT_GT(green.g, 200) << x;
            EXPECT_LT(green.r, 40) << x;
        }
    }
    // Where the sky is not drawn (the second eye's cell, which a camera
    // without a headset leaves to the first) the clear colour shows.
    const std::vector<Rgba> pixels = ReadPixels();
    EXPECT_EQ(pixels[4 * kSize + 3 * kSize / 4].r, 255);
    EXPECT_EQ(pixels[4 * kSize + 3 * kSize / 4].g, 0);
    // Between renders the sky box holds no image.
    EXPECT_EQ(preview.GetSkybox().GetSourceTexture(), nullptr);
}

} // namespace
