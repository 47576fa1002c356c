// The run-time stereo nodes on the headless device: which image "Depth From
// Stereo Pair" outputs for each flag and at what size, that everything else
// it borrowed goes back to the cache, and what "Stereo Image Rectification"
// makes of a pair with identity settings and with the lineup shown.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/video/VideoStereoNodes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TessTest;

namespace {

class VideoStereoNodesGpuTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // Lent targets, buffers and texture arrays.
    int Lent()
    {
        int n = CountLent(Cache());
        for (auto* entry : Cache().GetTextureArrayList()) n += entry->IsLocked();
        return n;
    }
    // A 32 x 8 pair: the left half red and green columns, the right half blue.
    D3D11::RenderTarget* Pair()
    {
        std::vector<uint8_t> rgba(32 * 8 * 4, 255);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) {
                uint8_t* p = &rgba[size_t(y * 32 + x) * 4];
                p[0] = x < 16 && x % 2 == 0 ? 255 : 0;
                p[1] = x < 16 && x % 2 == 1 ? 255 : 0;
                p[2] = x >= 16 ? 255 : 0;
            }
        m_pairTexture = MakeTexture(32, 8, rgba);
        D3D11::RenderTarget* target = Cache().GetRenderTarget(32, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        Context()->CopyResource(target->GetTexture()->GetTexture(), m_pairTexture->GetTexture());
        return target;
    }
    D3D11::RenderTarget* Run(Fwd::VideoProcessingBaseNode& node, D3D11::RenderTarget* input)
    {
        // The envelopes at their defaults, as the chain evaluates them.
        Tessarine::Scenegraph::EnvelopeList envelopes;
        node.GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
        D3D11::RenderTarget* out = nullptr;
        node.ProcessImage(m_context.get(), out, input);
        return out;
    }

    Ref<D3D11::Texture> m_pairTexture;
};

TEST_F(VideoStereoNodesGpuTest, DepthFromStereoOutputsTheImageItsFlagsChooseAndGivesBackTheRest)
{
    D3D11::RenderTarget* input = Pair();
    const int lent = Lent();
    struct Case {
        const char* what;
        uint8_t showLuma, visualise, outputMask, rightEye;
        uint32_t width, height;
    };
    const Case cases[] = {
            {"left disparity", 0, 0, 0, 0, 16, 8},
            {"right disparity", 0, 0, 0, 1, 16, 8},
            {"mask", 0, 0, 1, 0, 16, 8},
            {"luma mask before the grid", 1, 1, 1, 0, 16, 8},
            {"grid before the mask", 0, 1, 1, 1, 1920, 1080},
    };
    for (const Case& c : cases) {
        Fwd::VideoDepthFromStereoNode node;
        node.m_showLumaMask = c.showLuma;
        node.m_visualiseDisparities = c.visualise;
        node.m_outputMask = c.outputMask;
        node.m_showRightEye = c.rightEye;
        D3D11::RenderTarget* out = Run(node, input);
        ASSERT_NE(out, nullptr) << c.what;
        EXPECT_EQ(out->GetWidth(), c.width) << c.what;
        EXPECT_EQ(out->GetHeight(), c.height) << c.what;
        if (c.showLuma) {
            // The luminance mask of the left half: coloured columns, not blue.
            EXPECT_GT(ReadPixels(out)[3].r, 0) << c.what;
        }
        Cache().UnlockRenderTarget(out);
        EXPECT_EQ(Lent(), lent) << c.what;
    }
    // "Apply Luma Mask" without "Output Mask" computes the luminance mask and
    // drops it: the disparity image comes out.
    Fwd::VideoDepthFromStereoNode node;
    node.m_applyLumaMask = 1;
    D3D11::RenderTarget* out = Run(node, input);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ReadPixels(out)[0].a, 255);
    Cache().UnlockRenderTarget(out);
    node.m_outputMask = 1;
    out = Run(node, input);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetWidth(), 16u);
    Cache().UnlockRenderTarget(out);
    EXPECT_EQ(Lent(), lent);
    Cache().UnlockRenderTarget(input);
}

TEST_F(VideoStereoNodesGpuTest, RectificationKeepsAnIdentityPairAndShowsTheLineupDifference)
{
    D3D11::RenderTarget* input = Pair();
    const int lent = Lent();
    Fwd::VideoStereoRectificationNode node;
    D3D11::RenderTarget* same = Run(node, input);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->GetWidth(), 32u);
    const std::vector<Rgba> expected = ReadPixels(input), actual = ReadPixels(same);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_PRED2(Near, actual[i], expected[i]) << "texel " << i << " " << actual[i];
    Cache().UnlockRenderTarget(same);

    // Lineup: ten times the positive difference of the left view and the
    // right one: red and green columns stay, the blue is gone.
    node.m_showLineup = 1;
    D3D11::RenderTarget* lineup = Run(node, input);
    ASSERT_NE(lineup, nullptr);
    EXPECT_EQ(lineup->GetWidth(), 16u);
    const std::vector<Rgba> pixels = ReadPixels(lineup);
    EXPECT_PRED2(Near, Pixel(pixels, 0, 3, 16), (Rgba{255, 0, 0, 255})) << Pixel(pixels, 0, 3, 16);
    EXPECT_PRED2(Near, Pixel(pixels, 1, 3, 16), (Rgba{0, 255, 0, 255})) << Pixel(pixels, 1, 3, 16);
    Cache().UnlockRenderTarget(lineup);
    EXPECT_EQ(Lent(), lent);
    Cache().UnlockRenderTarget(input);
}

} // namespace
