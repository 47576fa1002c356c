// The "Track Points" run-time node over a few frames: it seeds from its
// linked region on the first frame (no output yet), tracks and draws from
// the next (green marks on a transparent image), and after its frame
// resources are released it seeds again.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/video/VideoSourceChain.h"
#include "fwd/video/VideoTrackPointsNode.h"
#include "scenegraph/editor/Region2DNode.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
        // This is about seeding, not tracking: no point may move, so the
        // marks stand on the seeds.
        node.m_maxError.SetValue(0.0f);
        node.m_maxMove.SetValue(0.0f);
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
                // Points on a flat frame stay put: their marks are small
                // opaque green quads at (8, 8) and (20, 20), on transparent
                // black (not over the frame's grey).
                const std::vector<uint8_t> bytes =
                        ReadTexture(m_device->GetDevice(), Context(), output->GetTexture()->GetTexture());
                ASSERT_EQ(bytes.size(), 32u * 32u * 4u);
                int marks[2] = {0, 0}, stray = 0;
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 32; ++x) {
                        const uint8_t* p = &bytes[size_t(y * 32 + x) * 4];
                        if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0) continue;
                        const bool green = p[0] == 0 && p[1] == 255 && p[2] == 0 && p[3] == 255;
                        const int point = std::abs(x - 8) <= 1 && std::abs(y - 8) <= 1     ? 0
                                          : std::abs(x - 20) <= 1 && std::abs(y - 20) <= 1 ? 1
                                                                                           : -1;
                        if (green && point >= 0) ++marks[point];
                        else ++stray;
                    }
                EXPECT_GT(marks[0], 0);
                EXPECT_GT(marks[1], 0);
                EXPECT_EQ(stray, 0);
                Fwd::ReturnVideoTarget(output);
            }
        }
    }
    cache.UnlockRenderTarget(frame);
}

} // namespace
