// The look-at trigger's hit-point markers on a headless device: the gaze's
// hit point queued as one quad of the marker effect, drawn flat in the
// marker's colour at the point, a fixed size on the screen; none without
// "Show Hit Points" or with no alpha.
#include "FwdTestSupport.h"

#include "fwd/input/VRLookatTriggerNode.h"
#include "fwd/render/BaseShader.h"

#include <gtest/gtest.h>

using namespace TessTest;
using Tessarine::Fwd::VRLookatTriggerNode;

namespace {

class VRLookatMarkerGpuTest : public FwdGpuFixture {
protected:
    // One frame with the trigger looked at from the fixture's camera.
    void DrawTrigger(VRLookatTriggerNode& trigger, float alpha = 1.0f)
    {
        const float black[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, black);
        // In front of the camera's near plane: its near face at z = 4.
        trigger.m_worldMatrix.SetTranslation(0, 0, 5);
        trigger.EvaluateEnvelopes(m_context.get(), 0.0f, false);
        trigger.m_hitPointSize.SetValue(0.25f);
        trigger.m_hitPointAlpha.SetValue(alpha);
        trigger.SetRendered(true);
        trigger.EvaluateTrigger(m_context.get(), nullptr);
        trigger.Render(m_context.get(), m_manager);
        RunFrame();
    }
};

TEST_F(VRLookatMarkerGpuTest, TheGazeHitIsMarkedByAQuadOfTheMarkersColour)
{
    VRLookatTriggerNode trigger;
    ASSERT_NE(trigger.GetShader(), nullptr) << "the marker effect compiles";
    EXPECT_NE(trigger.GetShader()->GetTechnique("RenderFlatQuad"), nullptr);
    EXPECT_NE(trigger.GetShader()->GetTechnique("RenderTexturedQuad"), nullptr);
    trigger.m_showHitPoints = 1;
    const float green[4] = {0, 1, 0, 1};
    std::copy(green, green + 4, trigger.m_hitPointColour);
    DrawTrigger(trigger);
    ASSERT_EQ(trigger.GetQueuedHitPointCount(), 1);
    const VRLookatTriggerNode::QuadDraw& quad = trigger.GetQueuedQuad(0);
    EXPECT_FLOAT_EQ(quad.m_size[0], 0.25f); // a square frame: aspect 1
    EXPECT_FLOAT_EQ(quad.m_position[2], -1.0f);
    EXPECT_EQ(quad.m_texture, nullptr);

    // The point is the middle of the frame; the quad spans a quarter of
    // the half-width each way: 8 pixels of 64.
    const std::vector<Rgba> pixels = ReadPixels();
    EXPECT_PRED2(Near, Pixel(pixels, 32, 32), Rgba({0, 255, 0, 255})) << Pixel(pixels, 32, 32);
    EXPECT_PRED2(Near, Pixel(pixels, 26, 37), Rgba({0, 255, 0, 255})) << Pixel(pixels, 26, 37);
    EXPECT_PRED2(Near, Pixel(pixels, 20, 32), Rgba({0, 0, 0, 255})) << Pixel(pixels, 20, 32);
    EXPECT_PRED2(Near, Pixel(pixels, 32, 44), Rgba({0, 0, 0, 255})) << Pixel(pixels, 32, 44);
    EXPECT_EQ(CountNear(pixels, Rgba({0, 255, 0, 255}), 0, 0, kSize, kSize), 16u * 16u);
}

TEST_F(VRLookatMarkerGpuTest, NoMarkersUnlessShownAndVisible)
{
    const struct {
        const char* what;
        int32_t show;
        float alpha, colourAlpha;
        int32_t queued;
    } cases[] = {
            {"not shown", 0, 1, 1, 0},
            {"no alpha", 1, 0, 1, 0},
            {"shown, nothing of the colour's alpha", 1, 1, 0, 1},
    };
    for (const auto& c : cases) {
        VRLookatTriggerNode trigger;
        trigger.m_showHitPoints = c.show;
        trigger.m_hitPointColour[3] = c.colourAlpha;
        DrawTrigger(trigger, c.alpha);
        EXPECT_TRUE(trigger.WasRendered()) << c.what;
        EXPECT_EQ(trigger.GetQueuedHitPointCount(), c.queued) << c.what;
        const std::vector<Rgba> pixels = ReadPixels();
        EXPECT_EQ(CountNear(pixels, Rgba({0, 0, 0, 255}), 0, 0, kSize, kSize), size_t(kSize) * kSize) << c.what;
    }
}

} // namespace
