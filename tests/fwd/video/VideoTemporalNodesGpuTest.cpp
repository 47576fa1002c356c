// The run-time nodes that work across time on the headless device: Frame
// Difference's history and weights, Temporal Filter's ring, Retime's
// captures and held images, and Video Motion Blur without velocities.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/video/VideoTemporalNodes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace TessTest;

namespace {

// A video node whose output is a flat colour, linked as the flow source.
class TemporalFlowSourceNode : public Fwd::VideoProcessingBaseNode {
public:
    TemporalFlowSourceNode()
    {
        m_endTime = 1000;
        m_outputRequested = 1;
    }
    void ProcessImage(Fwd::RenderContext*, D3D11::RenderTarget*& out, D3D11::RenderTarget*) override
    {
        out = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache()->GetRenderTarget(
                8, 4, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        out->Clear(m_flow[0], m_flow[1], 0.0f, 0.0f);
    }
    std::array<float, 2> m_flow = {0.0f, 0.0f};
};

class VideoTemporalNodesGpuTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    D3D11::RenderTarget* Flat(float r, float g, float b)
    {
        D3D11::RenderTarget* target = Cache().GetRenderTarget(8, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        target->Clear(r, g, b, 1.0f);
        return target;
    }
    // The node's envelopes evaluated, then one frame at the time.
    D3D11::RenderTarget* Run(Fwd::VideoProcessingBaseNode& node, D3D11::RenderTarget* input, float time = 0.0f)
    {
        Tessarine::Scenegraph::EnvelopeList envelopes;
        node.GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
        m_context->m_time = time;
        D3D11::RenderTarget* out = nullptr;
        node.ProcessImage(m_context.get(), out, input);
        return out;
    }
    Rgba First(D3D11::RenderTarget* target) { return ReadPixels(target)[0]; }
    void Produce(TemporalFlowSourceNode& source)
    {
        D3D11::RenderTarget* colour = nullptr;
        D3D11::RenderTarget* second = nullptr;
        source.SetRootSource(&source);
        source.Process(m_context.get(), colour, second, nullptr, nullptr);
        if (colour) Cache().UnlockRenderTarget(colour);
    }
};

TEST_F(VideoTemporalNodesGpuTest, FrameDifferenceWeighsOlderFramesAndRestartsAfterARelease)
{
    const int lent = CountLent(Cache());
    {
        Fwd::VideoFrameDifferenceNode node;
        node.m_historyDepth = 7; // works as 4
        const float reds[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f};
        D3D11::RenderTarget* out = nullptr;
        for (int frame = 0; frame < 5; ++frame) {
            D3D11::RenderTarget* input = Flat(reds[frame], 0, 0);
            out = Run(node, input);
            Cache().UnlockRenderTarget(input);
            if (frame == 0) {
                EXPECT_EQ(out, nullptr) << "no history on the first frame";
            }
            if (frame == 1) {
                ASSERT_NE(out, nullptr);
                EXPECT_NEAR(First(out).r, 26, 1) << "the plain difference with the previous frame";
            }
            if (out && frame < 4) Cache().UnlockRenderTarget(out);
        }
        EXPECT_EQ(node.m_historyDepth, 4);
        // 0.1 + 0.6 x 0.2 + 0.42 x 0.3 + 0.294 x 0.4 = 0.4636.
        ASSERT_NE(out, nullptr);
        EXPECT_NEAR(First(out).r, 118, 2);
        Cache().UnlockRenderTarget(out);

        // "Use Absolute Difference" off keeps only what grew brighter.
        node.ReleaseFrameResources();
        node.m_absolute = 0;
        node.m_historyDepth = 0; // works as 1
        for (const float red : {0.6f, 0.2f}) {
            D3D11::RenderTarget* input = Flat(red, 0, 0);
            out = Run(node, input);
            Cache().UnlockRenderTarget(input);
        }
        EXPECT_EQ(node.m_historyDepth, 1);
        ASSERT_NE(out, nullptr) << "the history restarted after the release";
        EXPECT_EQ(First(out).r, 0);
        Cache().UnlockRenderTarget(out);
    }
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(VideoTemporalNodesGpuTest, TemporalFilterPassesTheMaximumOfTheLastFramesAndEmptiesOnRelease)
{
    const int lent = CountLent(Cache());
    {
        Fwd::VideoTemporalFilterNode node;
        node.m_filterMode = 1;
        const float greens[] = {0.8f, 0.2f, 0.3f, 0.1f, 0.4f, 0.2f};
        const int expected[] = {204, 204, 204, 204, 204, 102};
        for (int frame = 0; frame < 6; ++frame) {
            D3D11::RenderTarget* input = Flat(0, greens[frame], 0);
            D3D11::RenderTarget* out = Run(node, input);
            ASSERT_NE(out, nullptr);
            EXPECT_NEAR(First(out).g, expected[frame], 1) << "frame " << frame;
            Cache().UnlockRenderTarget(out);
            Cache().UnlockRenderTarget(input);
        }
        // Disabled for a frame: the 0.8 is forgotten.
        node.ReleaseFrameResources();
        D3D11::RenderTarget* input = Flat(0, 0.1f, 0);
        D3D11::RenderTarget* out = Run(node, input);
        EXPECT_NEAR(First(out).g, 26, 1);
        Cache().UnlockRenderTarget(out);
        Cache().UnlockRenderTarget(input);
    }
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(VideoTemporalNodesGpuTest, RetimeHoldsFramesAtItsRateAndKeepsAStillSceneWhereItIs)
{
    const int lent = CountLent(Cache());
    {
        Fwd::VideoRetimeNode node;
        node.m_frameRate.SetDefault(10.0f);
        // Without a linked flow node nothing is held to warp: no output.
        D3D11::RenderTarget* first = Flat(1, 0, 0);
        EXPECT_EQ(Run(node, first, 0.0f), nullptr);
        EXPECT_NE(node.m_heldFrame, nullptr);
        EXPECT_EQ(node.m_heldFlow, nullptr);

        TemporalFlowSourceNode flow;
        Produce(flow);
        node.m_opticalFlowNode.AddLink(&flow);
        struct Step {
            float time;
            float red; // of this frame's input
            bool captures;
        };
        // At 10 frames per second a capture is due when more than 0.1 s passed.
        const Step steps[] = {{0.2f, 0.0f, true}, {0.25f, 1.0f, false}, {0.29f, 1.0f, false}, {0.35f, 1.0f, true}};
        for (const Step& s : steps) {
            D3D11::RenderTarget* input = Flat(s.red, 1, 0);
            D3D11::RenderTarget* out = Run(node, input, s.time);
            ASSERT_NE(out, nullptr) << s.time;
            EXPECT_FLOAT_EQ(node.m_lastCaptureTime, s.captures ? s.time : 0.2f) << s.time;
            // A still scene (zero flow) shows the held frame unmoved: the
            // frame captured at 0.2 s (red 0) until the next capture.
            EXPECT_EQ(First(out).r, s.captures ? int(s.red * 255) : 0) << s.time;
            EXPECT_EQ(First(out).g, 255) << s.time;
            Cache().UnlockRenderTarget(out);
            Cache().UnlockRenderTarget(input);
        }
        // A release gives the held images back; the next frame captures.
        node.ReleaseFrameResources();
        EXPECT_EQ(node.m_heldFrame, nullptr);
        EXPECT_EQ(node.m_heldFlow, nullptr);
        Cache().UnlockRenderTarget(first);
        flow.ReleaseFrameResources();
    }
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(VideoTemporalNodesGpuTest, MotionBlurWithoutVelocitiesPassesTheImageOn)
{
    Fwd::VideoMotionBlurNode node;
    D3D11::RenderTarget* input = Flat(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(Run(node, input), nullptr);
    // With a still velocity field the image keeps its colour (the taps'
    // weights sum to one).
    TemporalFlowSourceNode flow;
    Produce(flow);
    node.m_opticalFlowNode.AddLink(&flow);
    D3D11::RenderTarget* out = Run(node, input);
    ASSERT_NE(out, nullptr);
    EXPECT_NEAR(First(out).r, 128, 2);
    Cache().UnlockRenderTarget(out);
    Cache().UnlockRenderTarget(input);
    flow.ReleaseFrameResources();
}

} // namespace
