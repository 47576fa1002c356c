// Baking the tracks of "Track Points": each bake step reads the tracked
// points back, normalised by the kept frame's size, and keys them at the
// step's time, one X and one Y track per point; clearing starts over. The
// visualise job is queued every frame and draws the seeds and the baked
// paths with the device's draw context.
#include "FwdTestSupport.h"

#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/video/VideoSourceChain.h"
#include "fwd/video/VideoTrackPointsNode.h"
#include "scenegraph/editor/Region2DNode.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TessTest;

namespace {

constexpr uint32_t kBakeSide = 32;

class VideoTrackPointsBakeGpuTest : public FwdGpuFixture {
protected:
    // A borrowed frame: black with a textured 16 x 16 square at (left, top).
    D3D11::RenderTarget* Square(int32_t left, int32_t top)
    {
        std::vector<uint8_t> bytes(kBakeSide * kBakeSide * 4, 0);
        for (uint32_t y = 0; y < kBakeSide; ++y) {
            for (uint32_t x = 0; x < kBakeSide; ++x) {
                const int32_t u = int32_t(x) - left, v = int32_t(y) - top;
                uint8_t* p = &bytes[(y * kBakeSide + x) * 4];
                p[3] = 255;
                if (u >= 0 && v >= 0 && u < 16 && v < 16) p[0] = p[1] = p[2] = uint8_t(60 + (u * 37 + v * 91 + u * v * 13) % 180);
            }
        }
        D3D11::RenderTarget* target =
                m_device->GetRenderTargetCache()->GetRenderTarget(kBakeSide, kBakeSide, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        Context()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, bytes.data(), kBakeSide * 4, 0);
        return target;
    }

    void Process(Fwd::VideoTrackPointsNode& node, int32_t shift)
    {
        D3D11::RenderTarget* frame = Square(4 + shift, 4 + shift);
        D3D11::RenderTarget* output = nullptr;
        node.ProcessImage(m_context.get(), output, frame);
        Fwd::ReturnVideoTarget(output);
        m_device->GetRenderTargetCache()->UnlockRenderTarget(frame);
    }
};

TEST_F(VideoTrackPointsBakeGpuTest, KeysTheTrackedPointsPerStep)
{
    Tessarine::Scenegraph::Region2DNode region;
    region.AddPoint(-0.375f, 0.375f); // pixel (10, 10), on the square
    for (int i = 0; i < 4; ++i) region.m_pointEnvelopes[i].Evaluate(0.0f);
    Fwd::VideoTrackPointsNode node;
    node.m_pointSources.AddLink(&region);
    node.m_maxError.Evaluate(0.0f);
    node.m_maxMove.Evaluate(0.0f);

    // Nothing to read before the first tracked frame.
    node.BakeStep(0.0f);
    EXPECT_TRUE(node.GetBakedTracks().empty());

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "second bake" : "first bake");
        node.ReleaseFrameResources();
        node.ClearBakedTracks();
        Process(node, 0); // seeds
        const int32_t steps = 4;
        for (int32_t k = 0; k < steps; ++k) {
            Process(node, 2 * (k + 1));
            node.BakeStep(0.04f * float(k));
        }
        ASSERT_EQ(node.GetBakedTracks().size(), 1u);
        const auto& pair = *node.GetBakedTracks()[0];
        ASSERT_EQ(pair.x->GetNumKeys(), uint32_t(steps));
        ASSERT_EQ(pair.y->GetNumKeys(), uint32_t(steps));
        for (int32_t k = 0; k < steps; ++k) {
            const Tessarine::Core::KeyframeKey* x = pair.x->GetKey(uint32_t(k));
            const Tessarine::Core::KeyframeKey* y = pair.y->GetKey(uint32_t(k));
            ASSERT_TRUE(x && y);
            EXPECT_FLOAT_EQ(x->GetFTime(), 0.04f * float(k));
            // Pixel 10 + 2 (k + 1) of 32, normalised.
            const float pixel = 10.0f + 2.0f * float(k + 1);
            EXPECT_NEAR(x->m_values[0], 2.0f * pixel / kBakeSide - 1.0f, 2.0f / kBakeSide);
            EXPECT_NEAR(y->m_values[0], 1.0f - 2.0f * pixel / kBakeSide, 2.0f / kBakeSide);
        }
        ASSERT_EQ(node.GetReadBack().size(), 1u);
    }
}

TEST_F(VideoTrackPointsBakeGpuTest, TheJobDrawsSeedsAndPaths)
{
    D3D11::RenderTarget* target =
            m_device->GetRenderTargetCache()->GetRenderTarget(64, 64, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_NE(target, nullptr);
    Tessarine::Scenegraph::Region2DNode region;
    region.AddPoint(-0.515625f, 0.515625f); // the centre of pixel (15, 15) of the 64 x 64 target
    for (int i = 0; i < 4; ++i) region.m_pointEnvelopes[i].Evaluate(0.0f);
    Fwd::VideoTrackPointsNode node;
    node.m_pointSources.AddLink(&region);
    node.m_maxError.Evaluate(0.0f);
    node.m_maxMove.Evaluate(0.0f);
    Process(node, 0);
    for (int32_t k = 1; k <= 3; ++k) {
        Process(node, 2 * k);
        node.BakeStep(0.04f * float(k));
    }
    ASSERT_NE(node.GetVisualiseJob(), nullptr);
    EXPECT_EQ(node.GetVisualiseJob()->GetPriority(), 5000);
    target->Clear(0, 0, 0, 1);
    ASSERT_TRUE(m_device->PushRenderTargets(&target, 1, nullptr, false));
    node.GetVisualiseJob()->Execute(m_context.get(), nullptr);
    m_device->PopRenderTargets();
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
    ASSERT_EQ(bytes.size(), 64u * 64u * 4u);
    // The seed's small rectangle covers its pixel, in orange.
    const uint8_t* seed = &bytes[(15 * 64 + 15) * 4];
    EXPECT_GT(seed[0], 100);
    EXPECT_GT(seed[0], seed[2]);
    // The path's white pixels lie along the diagonal below and right of the seed.
    int white = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const uint8_t* p = &bytes[(y * 64 + x) * 4];
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                ++white;
                EXPECT_NEAR(int(x), int(y), 3);
                EXPECT_GE(x, 15u);
            }
        }
    EXPECT_GT(white, 0);
    m_device->GetRenderTargetCache()->UnlockRenderTarget(target);
}

} // namespace
