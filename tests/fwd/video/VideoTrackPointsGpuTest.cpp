// The "Track Points" run-time node over a few frames: it seeds from its
// linked region on the first frame (no output yet), tracks and draws from
// the next, and after its frame resources are released it seeds again.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/video/VideoSourceChain.h"
#include "fwd/video/VideoTrackPointsNode.h"
#include "scenegraph/editor/Region2DNode.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TessTest;

namespace {

class VideoTrackPointsGpuTest : public FwdGpuFixture {};

TEST_F(VideoTrackPointsGpuTest, SeedsTracksAndSeedsAgainAfterRelease)
{
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    D3D11::RenderTarget* frame = cache.GetRenderTarget(32, 32, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_NE(frame, nullptr);
    frame->Clear(0.3f, 0.3f, 0.3f, 1.0f);
    Tessarine::Scenegraph::Region2DNode region;
    region.AddPoint(-0.5f, 0.5f);
    region.AddPoint(0.25f, -0.25f);
    for (int i = 0; i < 4; ++i) region.m_pointEnvelopes[i].Evaluate(0.0f); // as the scene would
    {
        Fwd::VideoTrackPointsNode node;
        node.m_pointSources.AddLink(&region);
        const struct {
            bool release, expectOutput;
        } steps[] = {{false, false}, {false, true}, {false, true}, {true, false}, {false, true}};
        int step = 0;
        for (const auto& s : steps) {
            SCOPED_TRACE(step++);
            if (s.release) {
                node.ReleaseFrameResources();
                EXPECT_TRUE(node.GetSeeds().empty());
                EXPECT_EQ(node.GetCurrentPoints(), nullptr);
            }
            D3D11::RenderTarget* output = nullptr;
            node.ProcessImage(m_context.get(), output, frame);
            ASSERT_EQ(node.GetSeeds().size(), 2u);
            EXPECT_FLOAT_EQ(node.GetSeeds()[1][0], 0.25f);
            EXPECT_EQ(output != nullptr, s.expectOutput);
            if (output) {
                // A point on a flat frame stays put: its mark is at (8, 8).
                const std::vector<uint8_t> bytes =
                        ReadTexture(m_device->GetDevice(), Context(), output->GetTexture()->GetTexture());
                ASSERT_EQ(bytes.size(), 32u * 32u * 4u);
                const uint8_t* mark = &bytes[(8 * 32 + 8) * 4];
                EXPECT_EQ(mark[0], 0);
                EXPECT_EQ(mark[1], 255);
                EXPECT_EQ(bytes[(20 * 32 + 20) * 4 + 1], 255); // the second point
                EXPECT_NEAR(bytes[(28 * 32 + 4) * 4], 77, 2);  // the frame's grey elsewhere
                Fwd::ReturnVideoTarget(output);
            }
        }
    }
    cache.UnlockRenderTarget(frame);
}

} // namespace
