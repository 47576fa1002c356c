// The velocity image an image input answers for video nodes: an optical
// flow node's published flow field, a refine-mask node's refined
// velocities (kept even without a flow source), the last link's answer,
// none for a disabled link or a node of another kind.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/video/VideoOpticalFlowNode.h"
#include "fwd/video/VideoRefineMaskSegmentationNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace TessTest;

namespace {

class VideoVelocityInputGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        m_flow.reset();
        m_refine.reset();
        FwdGpuFixture::TearDown();
    }

    // One processed frame of the node: a 16 x 16 grey square of the given
    // left edge over black.
    void Process(Fwd::VideoProcessingBaseNode& node, uint32_t left)
    {
        std::vector<uint8_t> rgba(16 * 16 * 4, 255);
        for (uint32_t i = 0; i < 16 * 16; ++i)
            for (int c = 0; c < 3; ++c) rgba[i * 4 + size_t(c)] = (i % 16) >= left && (i % 16) < left + 6 ? 200 : 0;
        Tessarine::Core::Ref<D3D11::Texture> picture = MakeTexture(16, 16, rgba);
        D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
        D3D11::RenderTarget* input = cache->GetRenderTarget(16, 16, picture->GetFormat(), 1);
        Context()->CopyResource(input->GetTexture()->GetTexture(), picture->GetTexture());
        D3D11::RenderTarget* out = nullptr;
        node.ProcessImage(m_context.get(), out, input);
        cache->UnlockRenderTarget(input);
        if (out) cache->UnlockRenderTarget(out);
    }

    std::unique_ptr<Fwd::VideoOpticalFlowNode> m_flow = std::make_unique<Fwd::VideoOpticalFlowNode>();
    std::unique_ptr<Fwd::VideoRefineMaskSegmentationNode> m_refine =
            std::make_unique<Fwd::VideoRefineMaskSegmentationNode>();
};

TEST_F(VideoVelocityInputGpuTest, FlowAndRefineNodesAnswerWithTheirVelocitiesAndTheLastLinkWins)
{
    for (Tessarine::Scenegraph::BaseNode* node : {static_cast<Tessarine::Scenegraph::BaseNode*>(m_flow.get()),
                                                  static_cast<Tessarine::Scenegraph::BaseNode*>(m_refine.get())})
        node->SetEndTime(100000);
    m_context->m_time = 1.0f;
    Process(*m_flow, 4);
    Process(*m_flow, 6);
    Process(*m_refine, 4);
    ASSERT_NE(m_flow->GetFlowField(), nullptr);
    ASSERT_NE(m_refine->GetRefinedVelocity(), nullptr) << "kept without a flow source";

    Fwd::ImageNodeInput input("Velocity Image");
    input.AddLink(m_flow.get());
    EXPECT_EQ(input.GetMotionTexture(m_context.get()), m_flow->GetFlowField()->GetTexture());
    input.AddLink(m_refine.get());
    EXPECT_EQ(input.GetMotionTexture(m_context.get()), m_refine->GetRefinedVelocity()->GetTexture());
    m_refine->m_enabled = 0;
    EXPECT_EQ(input.GetMotionTexture(m_context.get()), nullptr) << "the last link is disabled";
    m_refine->m_enabled = 1;
    m_context->m_time = 2000.0f;
    EXPECT_EQ(input.GetMotionTexture(m_context.get()), nullptr) << "out of its time range";
}

} // namespace
